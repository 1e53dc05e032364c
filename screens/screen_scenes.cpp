#include "app/scene_registry.h"
#include "screens/Loading_Screen.h"

// The navigation screens; one line per screen.
void Register_Screen_Scenes() {
  Register_Scene("Loading_Screen", [] { return Loading_Screen::createScene(); });
}
