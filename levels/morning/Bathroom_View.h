#pragma once
// The bathroom: the hub of the morning. The child visits the toilet, the wash basin and the
// bath in that order; each tap pushes a close-up scene over the hub, which waits beneath it and
// carries on when the close-up pops itself. After the bath the wet child is dried with a towel
// (18 drops), and the morning level is complete.
#include <array>
#include <functional>
#include <memory>

#include "kit/Activity_Scene.h"

class Bathroom_View : public Activity_Scene {
 public:
  static constexpr int kDrops = 18;

  Bathroom_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Bathroom_View>(); }
  static std::unique_ptr<Bathroom_View> create() { return Create_Of<Bathroom_View>(); }

  void Enter_Effect() override;
  void Tool_Entry_Exit() override;
  void Tap_Indication() override;
  void Click_Common_Action(eng::Sprite* tool, const std::string& texture, eng::Vec2 at) override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  // One towel move: wipes at most one drop.
  void Towel_Action();
  void Eye_Rotation(const eng::Touch& touch);

  const char* kind() const override { return "Bathroom_View"; }

  eng::Sprite* Bath_Station = nullptr;
  eng::Sprite* Toilet_Station = nullptr;
  eng::Sprite* Basin_Station = nullptr;
  eng::Sprite* Cupboard = nullptr;
  eng::Sprite* Cupboard_Door = nullptr;
  eng::Sprite* Char_Body = nullptr;
  eng::Sprite* Char_Head = nullptr;
  eng::Sprite* Char_Eye_Whites = nullptr;
  eng::Sprite* Char_Pupils = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  std::array<eng::Sprite*, kDrops> Water_Drops{};
  eng::Sprite* Towel_Hand = nullptr;
  eng::Sprite* Towel_Thumb = nullptr;
  int Drops_Wiped = 0;

 protected:
  bool Build_Scene() override;
  eng::Node* Step_Target(int step) override;
  eng::Sprite* Step_Tool(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  void Station_Visit(eng::Sprite* station, const std::string& close_up, std::function<void()> after_return);
  void Back_From_Station();
  void Back_From_Bath();
  void Towel_Slide(eng::Vec2 by);
};
