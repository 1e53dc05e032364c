/*
 * Binds the names of the two school scenes to the functions that create them.
 */
#include "app/scene_registry.h"
#include "levels/school/ClassRoom_View.h"
#include "levels/school/School_View.h"

void Register_School_Scenes() {
  Register_Scene("School_View", [] { return School_View::createScene(); });
  Register_Scene("ClassRoom_View", [] { return ClassRoom_View::createScene(); });
}
