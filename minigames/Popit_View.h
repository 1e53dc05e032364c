#pragma once
// The pop-it toy: a silicone shape with rows of coloured bubbles. Each tap pops one bubble (it
// vanishes, the toy shakes, the phone buzzes). When every bubble is popped the toy turns over
// and the bubbles stand up again; when the second side is popped too, the next shape comes in a
// fresh scene. There is no end: the child leaves through the HUD, whose next button also skips
// to the next shape. The shape number lives in Popit_Shape, so it carries on between visits.
#include <array>
#include <memory>
#include <vector>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Popit_View : public Activity_Scene {
 public:
  Popit_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Popit_View>(); }
  static std::unique_ptr<Popit_View> create() { return Create_Of<Popit_View>(); }

  bool init() override;

  // There are no steps: nothing to advance.
  void Tool_Entry_Exit() override {}
  void Dot_Position();
  void Replace_Scene();
  // Hides the hint parts and plays the pop.
  void Tap_Sound();

  bool onTouchesBegan(const eng::Touch& touch) override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  const char* kind() const override { return "Popit_View"; }

  // Bubbles per shape (index = shape number; 0 unused).
  static constexpr std::array<int, 6> Bubble_Counts = {0, 16, 18, 19, 17, 36};

  eng::ParticleSystem* Rising_Bubbles = nullptr;
  eng::ParticleSystem* Water_Effect = nullptr;
  eng::Sprite* Shape_Sprite = nullptr;
  // Popit_Bubbles[k] is bubble k + 1 (numbered from the top row down, left to right).
  std::vector<eng::Sprite*> Popit_Bubbles;
  eng::ParticleSystem* Completion_Burst = nullptr;
  int Popped_Count = 0;
  int Side_Count = 0;

 protected:
  bool Build_Scene() override;

 private:
  void Turn_Over();
};
