#pragma once
// The omelette, pushed over the breakfast table: switch the stove on, pour oil into the pan,
// crack an egg into it, watch it cook, switch the stove off; then the scene pops itself back to
// the table.
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Omlet_View : public Activity_Scene {
 public:
  // Steps.
  static constexpr int kStove_On = 0, kOil = 1, kEgg = 2, kStove_Off = 3, kDone = 4;
  // Where the bottle's spout has to be for the oil to pour (layer coordinates): over the pan,
  // from its left edge to its right, or a little above it; and where the held egg's middle has
  // to be for it to crack: anywhere over the inside of the pan, as the pan is drawn.
  static constexpr eng::Rect Oil_Spot{250.0f, 500.0f, 290.0f, 130.0f};
  static constexpr eng::Rect Egg_Spot{254.0f, 414.0f, 264.0f, 152.0f};

  Omlet_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Omlet_View>(); }
  static std::unique_ptr<Omlet_View> create() { return Create_Of<Omlet_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void Tool_End() override;
  void View_Done() override;

  // The drop tests of the bottle and the egg, on every drag move.
  void Oil_Action();
  void Egg_Action();

  const char* kind() const override { return "Omlet_View"; }

  eng::Sprite* Stove = nullptr;
  eng::Sprite* Stove_Flame = nullptr;
  eng::Sprite* Stove_Knob = nullptr;
  eng::Sprite* Pan = nullptr;
  eng::Sprite* Oil_Pool = nullptr;
  eng::Sprite* Raw_Egg = nullptr;
  eng::Sprite* Omelette = nullptr;
  eng::Sprite* Pan_Front = nullptr;
  eng::Sprite* Oil_Bottle = nullptr;
  eng::Sprite* Egg_Crack = nullptr;
  eng::Sprite* Egg_Bowl = nullptr;
  eng::Sprite* Bowl_Eggs[2] = {nullptr, nullptr};
  eng::Sprite* Oil_Pour = nullptr;
  eng::ParticleSystem* Fry_Particle = nullptr;

 protected:
  bool Build_Scene() override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  void Knob_Touched();
};
