#pragma once
// The drawing picker: ten line drawings on two pages (six, then four), arrows to turn the page.
// Lifting the finger on a drawing keeps its number in SEL_DRAWING and opens the painting page
// on it. The back button and the back key return to the minigame menu. No HUD, no hint hand.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace eng {
class Menu;
class MenuItem;
class ParticleSystem;
struct Touch;
}  // namespace eng

class PaintSelection_View : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<PaintSelection_View> create();
  bool init();

  void Back_Button_Click(eng::MenuItem* sender);
  void onKeyReleased(int keyCode);
  void Replace_Scene();
  void Tap_Sound();
  // The app-wide input and the back button's menu.
  void Touch_Enable();
  void Touch_Disable();
  void Touch_Duration(float t);
  void update(float dt) override;

  bool onTouchesBegan(const eng::Touch& touch);
  void onTouchesMoved(const eng::Touch& touch);
  void onTouchesEnded(const eng::Touch& touch);

  const char* kind() const override { return "PaintSelection_View"; }

  // Where each drawing rests on its page (index = drawing number - 1); page 2 waits 1000 units
  // to the right.
  static constexpr std::array<eng::Vec2, 10> Thumb_Positions = {{{118, 617},
                                                                 {318, 617},
                                                                 {518, 617},
                                                                 {118, 339},
                                                                 {318, 339},
                                                                 {518, 339},
                                                                 {1118, 617},
                                                                 {1318, 617},
                                                                 {1518, 617},
                                                                 {1318, 339}}};
  static constexpr std::uint8_t kArrow_Active = 255;
  static constexpr std::uint8_t kArrow_Inactive = 150;

  eng::Sprite* Background = nullptr;
  eng::Sprite* Title = nullptr;
  // Drawing_Thumbs[k] shows drawing k + 1.
  std::array<eng::Sprite*, 10> Drawing_Thumbs{};
  eng::Sprite* Next_Arrow = nullptr;
  eng::Sprite* Prev_Arrow = nullptr;
  eng::Menu* Back_Menu = nullptr;
  eng::MenuItem* Back_Btn = nullptr;
  eng::ParticleSystem* Select_Particle = nullptr;
  eng::Node* Page_Lock = nullptr;
  eng::Vec2 Touch_Point{0.0f, 0.0f};

 private:
  void Turn_Page(bool to_next);
  void Go_To_Menu(float fade);
  eng::Sprite* Chosen = nullptr;
};
