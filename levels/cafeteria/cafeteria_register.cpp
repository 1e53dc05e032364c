/*
 * Registers the two cafeteria scenes by name, each with a callback that creates it.
 */
#include "app/scene_registry.h"
#include "levels/cafeteria/Cafeteria.h"
#include "levels/cafeteria/Juice_View.h"

void Register_Cafeteria_Scenes() {
  Register_Scene("Cafeteria", [] { return Cafeteria::createScene(); });
  Register_Scene("Juice_View", [] { return Juice_View::createScene(); });
}
