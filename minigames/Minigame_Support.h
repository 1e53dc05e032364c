#pragma once
// What the minigames share with the activity scenes without taking their step machine: the hint
// hand and the HUD over the game, the screen fitting, the app-wide input switch and the hint's
// four hide calls. The games reach their HUD and hand only through their <PFX>_STN / <PFX>_Hand
// handles, like every other scene.
#include "app/globals.h"
#include "engine/core/layer.h"
#include "engine/core/weak.h"

namespace minigame {

// Creates the hint hand, then the HUD (which reads Direction, so set it first), adds them to
// `layer` at the given z and stores them in the scene's pair. False when either cannot be built.
bool Add_Hand_And_Hud(eng::Layer* layer, eng::Weak<Setting_Panel>& stn, eng::Weak<Hand_Indication>& hand,
                      int hand_z, int hud_z);
// The game keeps its proportions on any screen; its HUD undoes that to lay out on the stretched screen.
void Fit_To_Screen(eng::Layer* layer, Setting_Panel* hud);
// HideHand, HideRound1, HideRound2 and HideArrow1 (nothing once the hand is gone).
void Hide_Hint(Hand_Indication* hand);
// The app-wide input switch (the HUD included).
void Set_Input(bool on);

}  // namespace minigame
