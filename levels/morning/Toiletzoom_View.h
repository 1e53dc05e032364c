#pragma once
// The toilet close-up, pushed by the bathroom hub. The child walks in and is dragged onto the
// toilet, two taps and it uses the toilet, it wipes with paper that goes into the bin, the
// chain is pulled to flush, a last tap and the child gets up and walks off; then it pops.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Toiletzoom_View : public Activity_Scene {
 public:
  // Steps: 100 -> 101 walk in -> -1 (seated) -> 0 use the toilet -> 1 paper -> 2 flush -> 3 done -> 4 leave.
  static constexpr int kWalkIn = 101;

  Toiletzoom_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Toiletzoom_View>(); }
  static std::unique_ptr<Toiletzoom_View> create() { return Create_Of<Toiletzoom_View>(); }

  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void Tap_Indication() override;
  void Tool_End() override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  // The dragged child reaches the toilet.
  void Charcter_Set_Action();
  // One paper move.
  void Paper_Action();
  void Eye_Rotation(const eng::Touch& touch);

  const char* kind() const override { return "Toiletzoom_View"; }

  eng::Sprite* Flush_Rope = nullptr;
  eng::Sprite* Paper_Roll = nullptr;
  eng::Sprite* Paper_Spot = nullptr;
  eng::Sprite* Toilet_Seat = nullptr;
  eng::Sprite* Dust_Bin = nullptr;
  std::array<eng::Sprite*, 3> Bin_Papers{};
  eng::Sprite* Bin_Front = nullptr;
  eng::ParticleSystem* Flush_Particle = nullptr;
  eng::ParticleSystem* Toilet_Particle = nullptr;
  eng::Sprite* Char_Seated = nullptr;
  eng::Sprite* Char_Pupils = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  eng::Sprite* Char_Mouth = nullptr;
  eng::Sprite* Char_Standing = nullptr;

  // Fixed areas in layer space: where the paper wipes, and the bin's mouth.
  static constexpr eng::Rect Wipe_Area{250, 370, 150, 60};
  static constexpr eng::Rect Bin_Opening{475, 120, 155, 70};

  int Seat_Taps = 0;
  bool Paper_Used = false;
  int Papers_Binned = 0;
  int Flush_Count = 0;

 protected:
  bool Build_Scene() override;
  eng::Vec2 Cursor_Anchor(int step) override;
  void Scene_Touch_Began(eng::Vec2 at) override;

 private:
  void Hop(eng::Sprite* s);
};
