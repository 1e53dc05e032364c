/*
 * Registers the five morning scenes by name, each with a small function that builds the scene when
 * called; "Bathroom_View" is the same name that WakeUp_View gives as its next scene.
 */
#include "app/scene_registry.h"
#include "levels/morning/Bathroom_View.h"
#include "levels/morning/Bathzoom_View.h"
#include "levels/morning/Toiletzoom_View.h"
#include "levels/morning/WakeUp_View.h"
#include "levels/morning/Washzoom_View.h"

void Register_Morning_Scenes() {
  Register_Scene("WakeUp_View", [] { return WakeUp_View::createScene(); });
  Register_Scene("Bathroom_View", [] { return Bathroom_View::createScene(); });
  Register_Scene("Washzoom_View", [] { return Washzoom_View::createScene(); });
  Register_Scene("Bathzoom_View", [] { return Bathzoom_View::createScene(); });
  Register_Scene("Toiletzoom_View", [] { return Toiletzoom_View::createScene(); });
}
