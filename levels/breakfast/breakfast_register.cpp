/*
 * Enters the five breakfast scenes in the scene registry, each under its class name with a small
 * factory that builds a new scene when it is called, so others can open them by name.
 */
#include "app/scene_registry.h"
#include "levels/breakfast/BreakFast_View.h"
#include "levels/breakfast/Coldrink_View.h"
#include "levels/breakfast/Omlet_View.h"
#include "levels/breakfast/Sandwich_View.h"
#include "levels/breakfast/Tost_Making_View.h"

void Register_Breakfast_Scenes() {
  Register_Scene("BreakFast_View", [] { return BreakFast_View::createScene(); });
  Register_Scene("Sandwich_View", [] { return Sandwich_View::createScene(); });
  Register_Scene("Omlet_View", [] { return Omlet_View::createScene(); });
  Register_Scene("Tost_Making_View", [] { return Tost_Making_View::createScene(); });
  Register_Scene("Coldrink_View", [] { return Coldrink_View::createScene(); });
}
