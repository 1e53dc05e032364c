#pragma once
// The toast, pushed over the breakfast table: two slices of bread go from the plate into the
// toaster, toast by themselves and pop up; the child takes them back to the plate (the front one
// first) and spreads cheese on both with a spoon. Then the scene pops itself back to the table.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

class Tost_Making_View : public Activity_Scene {
 public:
  // Steps; 1 and 3 run by themselves.
  static constexpr int kBread_In = 0, kToasting = 1, kToasts_Out = 2, kToaster_Away = 3, kSpreading = 4,
                       kDone = 5;
  // Where the held slice, toast and spoon work (layer coordinates).
  static constexpr eng::Rect Slots_Rect{31.0f, 612.0f, 308.0f, 100.0f};
  static constexpr eng::Rect Plate_Rect{295.0f, 219.0f, 224.0f, 137.0f};
  static constexpr std::array<eng::Rect, 2> Spread_Rects{
      {{100.0f, 255.0f, 98.0f, 92.0f}, {276.0f, 255.0f, 98.0f, 92.0f}}};

  Tost_Making_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Tost_Making_View>(); }
  static std::unique_ptr<Tost_Making_View> create() { return Create_Of<Tost_Making_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void Tap_Indication() override;
  void Tool_End() override;
  void View_Done() override;

  const char* kind() const override { return "Tost_Making_View"; }

  eng::Sprite* Toaster = nullptr;
  eng::Sprite* Toaster_Lever = nullptr;
  eng::Sprite* Toast_A = nullptr;  // the back slot
  eng::Sprite* Toast_B = nullptr;  // the front slot
  std::array<eng::Sprite*, 3> Toaster_Lights{};
  eng::Sprite* Toast_Plate = nullptr;
  std::array<eng::Sprite*, 2> Plate_Toasts{};
  std::array<eng::Sprite*, 2> Plate_Spreads{};
  eng::Sprite* Cheese_Box = nullptr;
  eng::Sprite* Cheese_Spoon = nullptr;
  int Held_Slice = 0;  // 1 or 2: the plate slice carried
  int Held_Toast = 0;  // 1 Toast_B, 2 Toast_A
  int Slices_In = 0;
  int Toasts_Out = 0;
  eng::Vec2 Return_Point;

 protected:
  bool Build_Scene() override;
  eng::Vec2 Cursor_Anchor(int step) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  void Tap_Hint(eng::Vec2 at);
  void Toast();
  void Slice_In();
  void Toast_Out();
  void Spread();
  // A praise and a small burst on `parent` at `at` (in its coordinates).
  void Praise(eng::Node* parent, eng::Vec2 at);
  // The cursor's working corner: from the middle of its left edge, 70 x 70.
  eng::Rect Cursor_Rect() const;
};
