#pragma once
// Food collect: a shelf of ten foods above six food silhouettes. The shelf shuffles into one of
// two orders, then the child drags each food onto its own silhouette; a match fills the
// silhouette with the food's picture as soon as the food covers it. Four foods have no
// silhouette and always fly back. With all six filled, the level-complete popup follows.
//
// One step (Step_CNT 0), no progress bar. The scene never switches the app-wide input itself:
// the transition that brings it in leaves input on when it ends.
#include <array>
#include <memory>
#include <string>

#include "kit/Activity_Scene.h"

class FoodCollect_View : public Activity_Scene {
 public:
  FoodCollect_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<FoodCollect_View>(); }
  static std::unique_ptr<FoodCollect_View> create() { return Create_Of<FoodCollect_View>(); }

  void Enter_Effect() override;
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void View_Done() override;
  void Match_Foods_Action();

  const char* kind() const override { return "FoodCollect_View"; }

  // Index = food number (0 unused).
  static constexpr std::array<const char*, 11> Food_Names = {
      "", "Chips", "Banana", "Burger", "Meat", "Milk", "Frenki", "Carrot", "Kiwi", "WaterMelon", "Apple"};
  // The food each silhouette waits for (index = silhouette number).
  static constexpr std::array<int, 7> Silhouette_Food = {0, 2, 5, 7, 8, 9, 10};
  static constexpr std::array<eng::Vec2, 7> Silhouette_Positions = {
      {{0, 0}, {113, 334}, {319, 332}, {530, 335}, {109, 169}, {323, 164}, {530, 170}}};
  // Shelf slots (index = slot number): odd slots the upper row, even ones the lower.
  static constexpr std::array<eng::Vec2, 11> Slot_Positions = {{{0, 0},
                                                                {89, 583},
                                                                {92, 480},
                                                                {196, 584},
                                                                {207, 483},
                                                                {308, 587},
                                                                {328, 481},
                                                                {418, 588},
                                                                {449, 483},
                                                                {547, 583},
                                                                {557, 487}}};
  // The slot each food goes to, for the two shelf orders picked by a random bit (index = food
  // number).
  static constexpr std::array<int, 11> Order_Bit_Set = {0, 6, 5, 10, 9, 2, 1, 8, 7, 4, 3};
  static constexpr std::array<int, 11> Order_Bit_Clear = {0, 4, 3, 2, 1, 8, 7, 6, 5, 10, 9};

  eng::Sprite* Title_Panel = nullptr;
  eng::Sprite* Title_Text = nullptr;
  eng::Sprite* Food_Panel = nullptr;
  // Food_Thumbs[j] is food j; Food_Shadows[i] silhouette i (index 0 unused).
  std::array<eng::Sprite*, 11> Food_Thumbs{};
  std::array<eng::Sprite*, 7> Food_Shadows{};
  std::array<int, 11> Slot_Order{};
  int Picked_Food = 0;
  bool Food_Placed = false;

 protected:
  bool Build_Scene() override;
  eng::Sprite* Step_Tool(int step) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;
  float Fly_Back_Time(int /*step*/) override { return 0.2f; }
};
