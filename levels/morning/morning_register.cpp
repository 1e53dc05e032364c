#include "app/scene_registry.h"
#include "levels/morning/Bathroom_View.h"
#include "levels/morning/Toiletzoom_View.h"
#include "levels/morning/WakeUp_View.h"

void Register_Morning_Scenes() {
  Register_Scene("WakeUp_View", [] { return WakeUp_View::createScene(); });
  Register_Scene("Bathroom_View", [] { return Bathroom_View::createScene(); });
  Register_Scene("Toiletzoom_View", [] { return Toiletzoom_View::createScene(); });
}
