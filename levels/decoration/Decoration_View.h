#pragma once
// Room decoration: a bar of four category buttons slides up from the bottom edge (the room, the
// wall picture, the furniture, the ceiling lamp); choosing one slides in a side panel with a
// scrolling column of five thumbnails, and a tap on a thumbnail puts that item into the room at
// once. When every category has had a choice a done button is offered, and pressing it ends the
// level with the level-complete popup. There are no tools and no hints here.
#include <array>
#include <memory>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"

namespace eng {
class ImageButton;
class ScrollList;
enum class TouchPhase;
}  // namespace eng

class Decoration_View : public Activity_Scene {
 public:
  static constexpr int kCategories = 4;
  static constexpr int kItems = 5;
  // The room left of the side panel: a tap there closes the panel.
  static constexpr eng::Rect Room_Rect{-100.0f, 145.0f, 590.0f, 743.0f};
  // Where an applied item sparkles, per category.
  static constexpr std::array<eng::Vec2, kCategories> Burst_Points{
      {{320, 350}, {320, 815}, {320, 555}, {320, 1050}}};

  Decoration_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Decoration_View>(); }
  static std::unique_ptr<Decoration_View> create() { return Create_Of<Decoration_View>(); }

  void Enter_Effect() override;
  // No steps: input goes off and straight on again, and no hint is shown.
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void View_Done() override;

  void Panel_Entry_Exit();
  void Panel_Button_Click(eng::ImageButton* button, eng::TouchPhase phase);
  void APPLY_ITEM_FUNCTION_CALL();
  void Apply_Item();
  void Done_Btn_Enable();

  const char* kind() const override { return "Decoration_View"; }

  eng::Node* Apply_Timer = nullptr;
  std::array<eng::Sprite*, kCategories> Decor_Items{};
  eng::Sprite* Bench = nullptr;
  eng::Sprite* Bottom_Panel = nullptr;
  std::array<eng::Sprite*, kCategories> Category_Thumbs{};
  eng::Sprite* Side_Panel = nullptr;
  eng::ScrollList* Item_Scroll = nullptr;
  std::array<eng::ImageButton*, kItems> Item_Buttons{};
  eng::Sprite* Done_Button = nullptr;

  int Current_Category = 0;
  std::array<int, kCategories> Selected_Items{1, 1, 1, 1};
  std::array<bool, kCategories> Category_Chosen{};
  int Apply_Count = 0;

 protected:
  bool Build_Scene() override;
  void Scene_Touch_Began(eng::Vec2 at) override;

 private:
  void Category_Touched(int category);
  void Close_Panel();
  // The chosen item's button pulses while its category is open.
  static void Pulse(eng::Node* button);
};
