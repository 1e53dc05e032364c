#pragma once
// The title screen: the sky with drifting clouds, the title that drops in and bobs, the school
// bus that drives in and brakes, the boy who walks to it, and the bus that keeps passing by.
// Play leads to the level map; more games and the privacy page go to the host and the browser.
// Its HUD (MS_STN, layout 2) is there for the back key: the exit popup's yes ends the app.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/settings_keys.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace eng {
class ParticleSystem;
struct Touch;
}  // namespace eng

class MainScreen : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<MainScreen> create();
  bool init();

  // Timers.
  void Enter_Effect();
  void Enter_Move();
  void Boy_Action();
  void Bus_Action();

  // The screen's own touch listener (not the app-wide input).
  void Touch_Enable();
  void Touch_Disable();
  void Touch_Duration(float t);
  void Tap_Sound();
  void onTouchesBegan(const eng::Touch& touch);

  const char* kind() const override { return "MainScreen"; }

  eng::Sprite* Sky = nullptr;
  std::array<eng::Sprite*, 4> Cloud_Sprites{};
  eng::Sprite* Ground = nullptr;
  eng::Sprite* Title = nullptr;
  eng::Sprite* More_Games_Btn = nullptr;
  eng::Sprite* Title_Boy = nullptr;
  // Parts 2 to 13 of the boy; Boy_Parts[n - 2] is "Main_Char_<n>.png".
  std::array<eng::Sprite*, 12> Boy_Parts{};
  eng::Sprite* Boy_Eyelids = nullptr;  // part 4
  eng::Sprite* Title_Bus = nullptr;
  std::array<eng::Sprite*, 2> Bus_Tyres{};
  eng::Sprite* Play_Btn = nullptr;
  eng::ParticleSystem* Play_Particle = nullptr;
  eng::Sprite* Privacy_Btn = nullptr;

 private:
  void Bounce_Then(eng::Sprite* button, std::function<void()> then);
  void Open_Privacy_Page();
  void Keep_Tyres_Turning();

  eng::ListenerId Touch_Listener = 0;
};
