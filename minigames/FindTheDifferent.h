#pragma once
// Find the difference: the same picture twice, one above the other, with ten spots that differ.
// A tap on a spot (on either copy) circles it on both; three minutes count down and a wrong tap
// costs five seconds. All ten found opens the complete popup (menu, retry, next picture); time
// running out opens the failed popup (menu, retry). The hint button makes the first spot not
// yet found flash. Two pictures take turns through FTD_LEVEL_INDEX. HUD at z 14, the (never
// shown) hint hand at z 13.
#include <array>
#include <memory>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace eng {
class Label;
class ParticleSystem;
struct Touch;
}  // namespace eng

class FindTheDifferent : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<FindTheDifferent> create();
  bool init();

  static constexpr int kDifferences = 10;
  struct Spot {
    eng::Vec2 top;
    eng::Vec2 bottom;
  };
  // The ten spots of picture 1 or 2 (anything else reads as picture 1).
  static const std::array<Spot, kDifferences>& Spots(int picture);

  void Enter_Effects();
  void Tool_Entry_Exit();
  void TimerCall(float dt);
  void Score_Action();
  void Lvl_Complt();
  void Time_Over();
  void APPLY_ITEM_FUNCTION_CALL();
  void Tool_End();
  void Tap_Sound();
  void Touch_Enable();
  void Touch_Disable();
  void Touch_Duration(float t);
  bool onTouchesBegan(const eng::Touch& touch);
  void onTouchesMoved(const eng::Touch& touch);
  void onTouchesEnded(const eng::Touch& touch);

  // The countdown as shown: "03:00", "02:59", ... "00:00".
  static std::string Clock_Text(int minutes, int seconds);

  const char* kind() const override { return "FindTheDifferent"; }

  eng::Sprite* Scene_Bg = nullptr;
  eng::Sprite* Hint_Button = nullptr;
  eng::Sprite* Score_Display = nullptr;
  eng::Label* Found_Label = nullptr;
  eng::Label* Total_Label = nullptr;
  std::array<eng::Sprite*, 2> Button_Areas{};
  eng::Sprite* Time_Display = nullptr;
  eng::Label* Time_Label = nullptr;
  std::array<eng::Sprite*, kDifferences> Top_Circles{};
  std::array<eng::Sprite*, kDifferences> Bottom_Circles{};
  eng::Sprite* Popup_Shade = nullptr;
  eng::Sprite* Fail_Popup = nullptr;
  eng::Sprite* Fail_Menu = nullptr;
  eng::Sprite* Fail_Retry = nullptr;
  eng::Sprite* Complete_Popup = nullptr;
  eng::Sprite* Complete_Menu = nullptr;
  eng::Sprite* Complete_Retry = nullptr;
  eng::Sprite* Complete_Next = nullptr;
  eng::Sprite* Wrong_Mark = nullptr;
  eng::ParticleSystem* Hint_Particle = nullptr;

  // -1 being built, 0 playing, 1 complete popup, 2 failed popup.
  int Game_State = -1;
  int Minutes_Left = 2;
  int Seconds_Left = 60;
  int Found_Count = 0;
  int Score_Count = 0;
  int Hint_Target = 0;
  eng::Vec2 Touch_Point{0.0f, 0.0f};

 private:
  void Cover_Hud_Corner();
  void Open_Popup(eng::Sprite* popup);
  // Leaves through a popup button: the popup goes, and the menu or a new game follows.
  void Leave(eng::Sprite* popup, bool to_menu, float fade);
};
