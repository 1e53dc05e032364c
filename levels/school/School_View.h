#pragma once
// Arriving at school: the school building under drifting clouds. An arrow bounces over the gate;
// one tap on it opens the way into the classroom.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

class School_View : public Activity_Scene {
 public:
  School_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<School_View>(); }
  static std::unique_ptr<School_View> create() { return Create_Of<School_View>(); }

  void Enter_Effect() override;
  void Tool_Entry_Exit() override;
  void View_Done() override;

  const char* kind() const override { return "School_View"; }

  std::array<eng::Sprite*, 4> Cloud_Sprites{};
  eng::Sprite* School_Front = nullptr;
  eng::Sprite* School_Gate = nullptr;

 protected:
  bool Build_Scene() override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
};
