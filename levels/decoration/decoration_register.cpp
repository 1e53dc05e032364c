/*
 * Registers the decoration scene by name with its creating callback.
 */
#include "app/scene_registry.h"
#include "levels/decoration/Decoration_View.h"

void Register_Decoration_Scenes() {
  Register_Scene("Decoration_View", [] { return Decoration_View::createScene(); });
}
