#pragma once
// The breakfast table: the hub of the breakfast level. The dressed child sits behind the table
// and a thought bubble shows the course it wants; tapping the bubble pushes that course's kitchen
// scene over the hub, which waits beneath it. When the kitchen scene pops itself the finished
// food stands on the table and the child is fed by dragging it to the mouth. Then the next
// course is offered, and after the last one the level-complete popup opens.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"
#include "kit/Dressed_Char.h"

class BreakFast_View : public Activity_Scene {
 public:
  // Courses: 1 cold drink, 2 sandwich, 3 omelette, 4 toast.
  static constexpr int kDrink = 1, kSandwich = 2, kOmelette = 3, kToast = 4;
  // Where the food has to touch: the mouth, in layer coordinates.
  static constexpr eng::Rect Mouth_Rect{295.0f, 665.0f, 75.0f, 37.0f};

  BreakFast_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<BreakFast_View>(); }
  static std::unique_ptr<BreakFast_View> create() { return Create_Of<BreakFast_View>(); }

  bool init() override;
  void Enter_Effect() override;
  // The hub has no tool steps: its courses are its steps.
  void Tool_Entry_Exit() override {}
  void Tool_Indication() override;
  void Tool_End() override;
  void View_Done() override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  // Offers the next course, or ends the level after the last one.
  void CallNextShape();
  // The mouth tests of the courses, on every drag move.
  void Drinking_Action();
  void Sandwich_Action();
  void Omlet_Action();
  void Toast_Action();
  void Eye_Rotation(const eng::Touch& touch);

  // The table item of a course (null outside 1..4), its picture on the cursor, its kitchen scene.
  eng::Sprite* Course_Item(int course) const;
  static std::string Course_Cursor_Picture(int course);
  static std::string Course_Scene(int course);

  const char* kind() const override { return "BreakFast_View"; }

  int Course_Index = 1;
  Dressed_Char Kid;
  eng::Sprite* Char_Body = nullptr;
  eng::Sprite* Char_Eye_Whites = nullptr;
  eng::Sprite* Char_Pupils = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  eng::Sprite* Char_Mouth = nullptr;
  eng::Sprite* Table_Front = nullptr;
  eng::Sprite* Thinking_Popup = nullptr;
  eng::Sprite* Table_Dish = nullptr;
  eng::Sprite* Drink_Glass = nullptr;
  eng::Sprite* Glass_Drink_Anim = nullptr;
  eng::Sprite* Sandwich_Item = nullptr;
  eng::Sprite* Omelette_Item = nullptr;
  eng::Sprite* Toast_Item = nullptr;
  eng::Sprite* Cursor_Drink_Anim = nullptr;

 protected:
  bool Build_Scene() override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  void Bubble_Tapped();
  void Back_From_Kitchen(int course);
  eng::Vec2 Hint_Start(int course) const;
  // The food reached the mouth: the child chews it (sandwich, omelette, toast) or drinks.
  void Eat(eng::Sprite* item);
  void Drink();
  void Chew();
};
