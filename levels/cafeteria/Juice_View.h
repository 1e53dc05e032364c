#pragma once
// Juice making, pushed over the cafeteria counter for the drink a customer ordered
// (Selected_Liquid 1..4): open the blender jug, drop in three fruits of the child's choice from
// eight plates, close the jug, run the blender and stop it, open the jug again, pour the juice
// into the glass and close the jug. Then the close-up pops itself and the counter shows the
// full glass.
//
// Steps (Step_CNT starts at 0 and moves on through Up_Sequence, not Tool_Entry_Exit):
//   0 open the jug, 1 add fruits, 2 close the jug, 3 blend, 4 open the jug, 5 pour,
//   6 close the jug, 7 done.
#include <array>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Juice_View : public Activity_Scene {
 public:
  static constexpr int kOpen = 0, kFruits = 1, kClose = 2, kBlend = 3, kReopen = 4, kPour = 5, kShut = 6,
                       kDone = 7;
  static constexpr int kPlates = 8;
  static constexpr int kFruitsNeeded = 3;
  // The jug's mouth: a carried fruit that touches it goes in.
  static constexpr eng::Rect Jug_Mouth{438.0f, 527.0f, 124.0f, 66.0f};
  // The pouring stream's colour for each drink (8-bit RGB, opaque).
  static constexpr std::array<eng::Color, 4> Liquid_Colours{
      {{253, 205, 205}, {205, 255, 85}, {255, 197, 230}, {255, 171, 0}}};

  Juice_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Juice_View>(); }
  static std::unique_ptr<Juice_View> create() { return Create_Of<Juice_View>(); }

  bool init() override;
  // The steps move on through Up_Sequence.
  void Tool_Entry_Exit() override {}
  void Tool_Indication() override;
  void Tool_End() override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  void Mixture_Create();
  void Up_Sequence();
  void Fruit_InterSect();
  void Fruit_Action();
  void Mixture_Action();
  void Juice_To_Glass();

  // The drink being made, kept within 1..4 (a stray value makes the first drink).
  static int Liquid();

  const char* kind() const override { return "Juice_View"; }

  std::array<eng::Sprite*, 3> Backgrounds{};
  eng::Sprite* Popup_Panel = nullptr;
  std::array<eng::Sprite*, kPlates> Fruit_Plates{};
  std::array<eng::Sprite*, kPlates> Plate_Fruits{};
  std::array<eng::Sprite*, kFruitsNeeded> Fruit_Slots{};
  eng::Sprite* Mixer_Base = nullptr;
  eng::Sprite* Mixer_Switch = nullptr;
  eng::Sprite* Mixer_Jug = nullptr;
  eng::Sprite* Jug_Liquid = nullptr;
  eng::Sprite* Jug_Cap = nullptr;
  std::array<std::array<eng::Sprite*, 3>, kFruitsNeeded> Jug_Pieces{};
  eng::ParticleSystem* Jug_Particle = nullptr;
  eng::Sprite* Jug_Front = nullptr;
  eng::Sprite* Loose_Cap = nullptr;
  eng::Sprite* Pour_Glass = nullptr;
  eng::Sprite* Glass_Fill = nullptr;
  eng::ParticleSystem* Stream_Particle = nullptr;
  eng::Sprite* Glass_Front = nullptr;
  int Held_Fruit = 0;
  int Added_Count = 1;

 protected:
  bool Build_Scene() override;
  void Scene_Touch_Began(eng::Vec2 at) override;

 private:
  void Cap_Touched();
  void Switch_Touched();
  // Where the cap's burst goes: the cap's position on the layer.
  void Cap_Burst();
};
