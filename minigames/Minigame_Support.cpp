/*
 * Gives the minigames free functions that put the hint hand and HUD over a game, scale it to the
 * screen, hide the hint and switch input.
 */
#include "minigames/Minigame_Support.h"

#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"

namespace minigame {

bool Add_Hand_And_Hud(eng::Layer* layer, eng::Weak<Setting_Panel>& stn, eng::Weak<Hand_Indication>& hand,
                      int hand_z, int hud_z) {
  std::unique_ptr<Hand_Indication> new_hand = Hand_Indication::create();
  if (!new_hand) return false;
  hand = layer->add(std::move(new_hand), hand_z);
  std::unique_ptr<Setting_Panel> hud = Setting_Panel::create();
  // On this failure the hand is already in the layer and in its handle.
  if (!hud) return false;
  stn = layer->add(std::move(hud), hud_z);
  return true;
}

void Fit_To_Screen(eng::Layer* layer, Setting_Panel* hud) {
  layer->set_scale(Max_ScaleX, Max_ScaleY);
  // The factors cancel out: 1.25 on the layer and 0.8 on the HUD give 1.
  if (hud) hud->set_scale(1.0f / Max_ScaleX, 1.0f / Max_ScaleY);
}

void Hide_Hint(Hand_Indication* hand) {
  if (!hand) return;
  hand->HideHand();
  hand->HideRound1();
  hand->HideRound2();
  hand->HideArrow1();
}

void Set_Input(bool on) { eng::Engine::get().input().set_enabled(on); }

}  // namespace minigame
