/*
 * Pairs each scene name with a function that makes a fresh scene when called, so registering
 * builds no scene by itself.
 */
#include "app/scene_registry.h"
#include "minigames/Dot_Connect.h"
#include "minigames/FindTheDifferent.h"
#include "minigames/FoodCollect_View.h"
#include "minigames/MatchPuzzle_View.h"
#include "minigames/Minigame_LevelScreen.h"
#include "minigames/PaintSelection_View.h"
#include "minigames/PaintView.h"
#include "minigames/Popit_View.h"

// The minigame menu and its games; one line per scene.
void Register_Minigame_Scenes() {
  // The names are plain strings spelled like their classes, so renaming a class does not change
  // its key, and whoever asks for a scene by name must use this spelling.
  Register_Scene("Minigame_LevelScreen", [] { return Minigame_LevelScreen::createScene(); });
  Register_Scene("Popit_View", [] { return Popit_View::createScene(); });
  Register_Scene("FoodCollect_View", [] { return FoodCollect_View::createScene(); });
  Register_Scene("PaintSelection_View", [] { return PaintSelection_View::createScene(); });
  Register_Scene("PaintView", [] { return PaintView::createScene(); });
  Register_Scene("MatchPuzzle_View", [] { return MatchPuzzle_View::createScene(); });
  Register_Scene("FindTheDifferent", [] { return FindTheDifferent::createScene(); });
  Register_Scene("Dot_Connect", [] { return Dot_Connect::createScene(); });
}
