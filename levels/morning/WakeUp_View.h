#pragma once
// The wake-up scene: the child sleeps while the alarm clock rings. Four taps in turn: the clock
// (the alarm stops), the blanket (five taps fold it away), the sleeping child (wakes up) and the
// awake child (stretches and jumps out of bed). Then the bathroom.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class WakeUp_View : public Activity_Scene {
 public:
  WakeUp_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<WakeUp_View>(); }
  static std::unique_ptr<WakeUp_View> create() { return Create_Of<WakeUp_View>(); }

  void Enter_Effect() override;

  const char* kind() const override { return "WakeUp_View"; }

  eng::Sprite* Sleeping_Child = nullptr;
  std::array<eng::Sprite*, 4> Sleeping_Parts{};
  eng::Sprite* Child_Eyelids = nullptr;
  eng::Sprite* Awake_Child = nullptr;
  std::array<eng::Sprite*, 4> Awake_Parts{};
  eng::Sprite* Stretching_Child = nullptr;
  std::array<eng::Sprite*, 4> Stretching_Parts{};
  eng::Sprite* Blanket = nullptr;
  int Blanket_Count = 1;
  eng::Sprite* Alarm_Clock = nullptr;
  eng::Sprite* Clock_Lamp = nullptr;
  eng::Sprite* Hour_Hand = nullptr;
  eng::Sprite* Minute_Hand = nullptr;
  eng::Sprite* Second_Hand = nullptr;
  eng::ParticleSystem* Sleep_Particle = nullptr;

 protected:
  bool Build_Scene() override;
  void On_Step_Entry(int step) override;
  eng::Node* Step_Target(int step) override;
  void Scene_Touch_Began(eng::Vec2 at) override;

 private:
  // The body sprite of a pose and its four parts (eye whites, pupils, eyelids, mouth).
  eng::Sprite* Build_Pose(const std::string& body, const std::string& part_format, eng::Vec2 at, float scale,
                          std::array<eng::Sprite*, 4>& parts, const std::array<eng::Vec2, 4>& part_at);
};
