#include "app/scene_registry.h"
#include "minigames/Minigame_LevelScreen.h"

// The minigame menu and its games; one line per scene.
void Register_Minigame_Scenes() {
  Register_Scene("Minigame_LevelScreen", [] { return Minigame_LevelScreen::createScene(); });
}
