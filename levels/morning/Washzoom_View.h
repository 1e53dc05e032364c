#pragma once
// The wash basin close-up, pushed over the bathroom: soap the hands until the foam covers them,
// turn the tap on (the foam rinses away) and off again, brush the teeth until the mouth is full
// of foam, and drink from the glass to rinse. Then the happy child, and the close-up pops itself.
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Washzoom_View : public Activity_Scene {
 public:
  // Steps.
  static constexpr int kSoap = 0, kTap = 1, kBrush = 2, kGlass = 3, kDone = 4;
  // What one counted rub adds: 85 rubs fill the foam (255) and the bar (100 %) together.
  static constexpr int kFoamPerRub = 3;
  static constexpr float kBarPerRub = 1.1764705882f;

  Washzoom_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Washzoom_View>(); }
  static std::unique_ptr<Washzoom_View> create() { return Create_Of<Washzoom_View>(); }

  bool init() override;
  void Enter_Effect() override;
  void Tool_Entry_Exit() override;
  void Tap_Indication() override;
  void Tool_End() override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  // One soaping move on the hands, one brushing move on the mouth, the glass at the mouth.
  void Soap_Action();
  void Brush_Action();
  void Glass_Action();
  void Eye_Rotation(const eng::Touch& touch);

  const char* kind() const override { return "Washzoom_View"; }

  eng::Sprite* Char_Body = nullptr;
  eng::Sprite* Char_Head = nullptr;
  eng::Sprite* Char_Eye_Whites = nullptr;
  eng::Sprite* Char_Pupils = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  eng::Sprite* Char_Hand_Left = nullptr;
  eng::Sprite* Char_Hand_Right = nullptr;
  eng::Sprite* Basin_Back = nullptr;
  eng::Sprite* Hand_Foam = nullptr;
  eng::Sprite* Mouth_Foam = nullptr;
  eng::ParticleSystem* Water_Particle = nullptr;
  eng::Sprite* Basin_Front = nullptr;
  eng::Sprite* Basin_Faucet = nullptr;
  eng::Sprite* Tap_Handle = nullptr;
  eng::Sprite* Rinse_Glass = nullptr;
  eng::Sprite* Tooth_Brush = nullptr;
  eng::Sprite* Brush_Paste = nullptr;
  eng::Sprite* Soap_Stand_Back = nullptr;
  eng::Sprite* Soap_Bar = nullptr;
  eng::Sprite* Soap_Stand_Front = nullptr;
  eng::ParticleSystem* Soap_Bubbles = nullptr;
  int Tap_Count = 0;

 protected:
  bool Build_Scene() override;
  void On_Step_Entry(int step) override;
  eng::Sprite* Step_Tool(int step) override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  eng::Vec2 Cursor_Anchor(int step) override;
  eng::Vec2 Carry_Point(eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;
  void On_Tool_Returned(int step) override;

 private:
  void Tap_Handle_Touched();
  void Start_Bubbles();
};
