#pragma once
// The sandwich, pushed over the breakfast table: the child builds it on a dish layer by layer,
// dragging each piece from a tray that slides in from the right with the current layer's
// pieces (bread, the second layer, four cucumber slices, four tomato slices, a cabbage leaf,
// four onion rings, the top bread). Each piece has its own spot, which blinks while the piece is
// carried. When the top bread is on, the scene pops itself back to the table.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

class Sandwich_View : public Activity_Scene {
 public:
  // Steps (one per layer), and how many there are.
  static constexpr int kBottom_Bread = 0, kSecond_Layer = 1, kCucumber = 2, kTomato = 3, kCabbage = 4,
                       kOnion = 5, kTop_Bread = 6, kLayers = 7;
  static constexpr int kMax_Pieces = 4;

  struct Layer {
    int Pieces = 0;
    std::array<eng::Sprite*, kMax_Pieces> Targets{};      // the pieces as they lie on the sandwich
    std::array<eng::Sprite*, kMax_Pieces> Tray_Pieces{};  // what the child picks up
    int Held_Piece = 0;                                   // the piece of this layer last picked up (1..4)
    int Placed_Count = 0;                                 // pieces already on the sandwich
  };

  Sandwich_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Sandwich_View>(); }
  static std::unique_ptr<Sandwich_View> create() { return Create_Of<Sandwich_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void Tool_End() override;
  void View_Done() override;

  // The drop tests, one per layer, on every drag move.
  void SetItem_Action();
  void Cucmbr_Action();
  void Tometo_Action();
  void Cabage_Action();
  void Onion_Action();
  void Bred_Action();

  const char* kind() const override { return "Sandwich_View"; }

  eng::Sprite* Sandwich_Dish = nullptr;
  eng::Sprite* Ingredient_Tray = nullptr;
  std::array<Layer, kLayers> Layers{};
  // The bread steps share one choice: 1 bottom bread, 2 second layer.
  int Bread_Held = 0;

 protected:
  bool Build_Scene() override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  bool Bread_Step() const { return Step_CNT == kBottom_Bread || Step_CNT == kSecond_Layer; }
  // The layer and piece (1-based) the child holds or last held in this step; false when none.
  bool Held(int& layer, int& piece) const;
  void Pick_Up(int layer, int piece);
  // The held piece's drop test: its spot (and no other) takes it.
  void Drop_Test();
  void Placed(int layer, int piece);
  static void Blink(eng::Sprite* target);
  static void Stop_Blink(eng::Sprite* target, bool white);
};
