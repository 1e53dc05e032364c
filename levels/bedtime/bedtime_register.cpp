/*
 * Registers a factory for the bedtime scene under its kind name.
 */
#include "app/scene_registry.h"
#include "levels/bedtime/Sleeping_View.h"

void Register_Bedtime_Scenes() {
  Register_Scene("Sleeping_View", [] { return Sleeping_View::createScene(); });
}
