#pragma once
// The bath close-up, pushed over the bathroom: open the curtain, pour shampoo on the head, rub
// it into lather with the child's own hand, soap the body, and rinse it all off with the shower
// (water drops appear on the body as it rinses). Then the close-up pops itself and the bathroom
// shows the wet child for the towel.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Bathzoom_View : public Activity_Scene {
 public:
  // Steps.
  static constexpr int kCurtain = 0, kShampoo = 1, kLather = 2, kSoap = 3, kShower = 4, kDone = 5;
  static constexpr int kDrops = 14;
  // What one counted rub changes: 85 rubs take an overlay from 0 to 255 and the bar to 100 %.
  static constexpr int kFoamPerRub = 3;
  static constexpr float kBarPerRub = 1.1764705882f;
  // The shower is always held above the head.
  static constexpr float kShowerLowest = 850.0f;
  // The hair's states (Shampoo_Mask's tag).
  static constexpr int kHairPoured = 1, kHairLathered = 2, kHairRinsed = 3;

  Bathzoom_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Bathzoom_View>(); }
  static std::unique_ptr<Bathzoom_View> create() { return Create_Of<Bathzoom_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tap_Indication() override;
  void Tool_End() override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  // The bottle reaches the head; one lathering move; one soaping move; one rinsing move.
  void Shampoo_Action();
  void Mask_Action();
  void Soap_Action();
  void ShampooShower_Action();
  // The drops on the body appear (once).
  void Drop_Show();
  void Eye_Rotation(const eng::Touch& touch);

  // A node's box in this layer's space (the character sits in its own breathing layer).
  eng::Rect Layer_Box(const eng::Node* node) const;

  const char* kind() const override { return "Bathzoom_View"; }

  eng::Sprite* Tub_Back = nullptr;
  eng::Layer* Char_Layer = nullptr;
  eng::Sprite* Char_Body = nullptr;
  eng::Sprite* Char_Head = nullptr;
  eng::Sprite* Char_Eye_Whites = nullptr;
  eng::Sprite* Char_Pupils = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  eng::Sprite* Shampoo_Mask = nullptr;
  eng::Sprite* Soap_Mask = nullptr;
  eng::Sprite* Shampoo_Drop = nullptr;
  eng::Sprite* Bath_Hand = nullptr;
  std::array<eng::Sprite*, kDrops> Body_Drops{};
  eng::Sprite* Tub_Front = nullptr;
  eng::Sprite* Tool_Shelf = nullptr;
  eng::Sprite* Soap_Stand_Back = nullptr;
  eng::Sprite* Soap_Bar = nullptr;
  eng::Sprite* Soap_Stand_Front = nullptr;
  eng::Sprite* Shampoo_Bottle = nullptr;
  eng::Sprite* Shower_Head = nullptr;
  eng::Sprite* Bath_Curtain = nullptr;
  eng::ParticleSystem* Soap_Bubbles = nullptr;
  eng::ParticleSystem* Shower_Particle = nullptr;

 protected:
  bool Build_Scene() override;
  eng::Sprite* Step_Tool(int step) override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  eng::Vec2 Cursor_Anchor(int step) override;
  eng::Vec2 Carry_Point(eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;
  float Fly_Back_Time(int step) override;

 private:
  void Curtain_Touched();
  // First pick-up of a rubbing tool: the bar slides in and the child pulls a face.
  void First_Pick_Up(eng::Sprite* tool);
  void Slide(eng::Sprite* sprite, bool in);
  bool Cursor_On_Hair() const;
  // A rubbing step is done: praise, happy face, next step after `next_after`.
  void Rub_Done(float next_after);
};
