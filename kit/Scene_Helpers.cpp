/*
 * Formats asset names, builds endless idle actions and handles rubbing and the end of a close-up
 * for activity scenes. The rub helpers keep their state in the scene and its sprites: the
 * background's running action, the last effect id, and the overlay's opacity and tag.
 */
#include "kit/Scene_Helpers.h"

#include <algorithm>
#include <cstdio>

#include "app/effects.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "kit/Activity_Scene.h"
#include "kit/Setting_Panel.h"

namespace act = eng::act;

namespace {

// printf into a string of whatever length the name needs.
template <typename... Args>
std::string Formatted(const char* format, Args... args) {
  // The first pass only measures, without the terminator: "BISCV_Dirt_3.png" gives 16. The second
  // is allowed one more for the terminator.
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return {};
  std::string name(static_cast<std::size_t>(length), '\0');
  std::snprintf(name.data(), name.size() + 1, format, args...);
  return name;
}

}  // namespace

std::string Numbered(const char* format, int n) { return Formatted(format, n); }

std::string Numbered_Pair(const char* format, int a, int b) { return Formatted(format, a, b); }

eng::ActionPtr Blink_Loop(float shut) {
  // The lids start out visible, so the shut time comes first and show() closes them again for the
  // next round.
  return act::forever(act::seq(act::delay(shut), act::hide(), act::delay(3.0f), act::show()));
}

eng::ActionPtr Pulse_Loop(float t, float a, float b) {
  return act::forever(act::seq(act::scale_to(t, a), act::scale_to(t, b)));
}

eng::ActionPtr Rock_Loop(float t, float a, float b) {
  return act::forever(act::seq(act::rotate_to(t, a), act::rotate_to(t, b)));
}

void Rub_Sound(Activity_Scene& scene, const char* sound, float gap) {
  // Any action on the background closes this gate, not just the delay started below.
  if (scene.Scene_Bg->is_running_action()) return;
  eng::Engine::get().audio().stop_effect(scene.Effect_ID);
  scene.Effect_ID = Play_Effect(sound);
  scene.Scene_Bg->run(act::delay(gap));
}

bool Rub_Overlay(Activity_Scene& scene, eng::Sprite* overlay, int by, float bar, int done_tag) {
  // Clamped as an int before narrowing: 250 + 10 becomes 255, where a plain cast of 260 would wrap
  // to 4.
  overlay->set_opacity(static_cast<std::uint8_t>(std::clamp(overlay->opacity() + by, 0, 255)));
  scene.Raise_Progress(bar, 0.01f);
  if (overlay->opacity() != (by > 0 ? 255 : 0)) return false;
  overlay->set_tag(done_tag);
  Particle(&scene, scene.Layer_Position(overlay), 0.1f, false, 2);
  return true;
}

void Burst_And_Pop(Activity_Scene& scene) {
  if (Setting_Panel* hud = scene.STN()) {
    hud->Hide_All_Btn();
    hud->Icon_Hide();
  }
  Particle(&scene, {320.0f, 568.0f}, 0.2f, true, scene.Config.Big_Burst_Z);
  Activity_Scene* s = &scene;
  // Touch comes back before the pop, while this scene is still on the stage.
  scene.schedule_once("Next_Scene", 2.0f, [s] {
    s->Touch_Enable();
    eng::Engine::get().stage().pop();
  });
}
