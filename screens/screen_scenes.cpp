/*
 * Registers the navigation screens by name, each with a lambda that calls that screen's
 * createScene.
 */
#include "app/scene_registry.h"
#include "screens/LevelScreen.h"
#include "screens/Loading_Screen.h"
#include "screens/MainScreen.h"

// The navigation screens; one line per screen.
void Register_Screen_Scenes() {
  // The name is a plain string, so the compiler cannot catch a mismatch with the class.
  Register_Scene("Loading_Screen", [] { return Loading_Screen::createScene(); });
  Register_Scene("MainScreen", [] { return MainScreen::createScene(); });
  Register_Scene("LevelScreen", [] { return LevelScreen::createScene(); });
}
