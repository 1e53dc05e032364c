#pragma once
// A two-step activity scene for tests: pick up the soap and rub it on the hands until the bar is
// full, then the brush on the mouth. It states only its tools, targets and values; everything
// else is the activity scene base.
#include <memory>

#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "kit/Activity_Scene.h"

extern eng::Weak<Setting_Panel> DEMO_STN;
extern eng::Weak<Hand_Indication> DEMO_Hand;

class Demo_Activity : public Activity_Scene {
 public:
  Demo_Activity();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Demo_Activity>(); }
  static std::unique_ptr<Demo_Activity> create() { return Create_Of<Demo_Activity>(); }

  // Percent per counted rub; four rubs finish a step.
  static constexpr float kRub = 25.0f;

  eng::Sprite* Soap = nullptr;
  eng::Sprite* Brush = nullptr;
  eng::Sprite* Hands = nullptr;
  eng::Sprite* Mouth = nullptr;
  int Steps_Done = 0;

 protected:
  bool Build_Scene() override;
  eng::Sprite* Step_Tool(int step) override;
  eng::Node* Step_Target(int step) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  eng::Sprite* Step_Surface(int step);
};

// The same scene inside a level: after the last step it goes on to the level map.
class Demo_Activity_In_Level : public Demo_Activity {
 public:
  Demo_Activity_In_Level();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Demo_Activity_In_Level>(); }
  static std::unique_ptr<Demo_Activity_In_Level> create() { return Create_Of<Demo_Activity_In_Level>(); }
};
