#pragma once
// Bag packing, pushed over the ready room: a school bag on a table with six school things
// around it. The child opens the bag with a tap, drags the six things into its mouth one by one
// (they drop to the bottom with a turn), and closes it with another tap; then the scene pops
// back to the ready room.
#include <array>
#include <memory>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"

class BagPacking_View : public Activity_Scene {
 public:
  static constexpr int kItems = 6;
  // Steps: 0 open the bag, 1 pack, 2 close the bag, 3 finished.
  static constexpr int kOpen_Step = 0;
  static constexpr int kPack_Step = 1;
  static constexpr int kClose_Step = 2;
  static constexpr int kDone_Step = 3;
  // A carried thing that touches this rectangle (layer space) drops into the bag.
  static constexpr eng::Rect Bag_Opening{380.0f, 690.0f, 145.0f, 80.0f};
  // Where a thing inside the bag comes to rest, in the bag's coordinates.
  static constexpr eng::Vec2 Bag_Target{265.0f, 200.0f};

  BagPacking_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<BagPacking_View>(); }
  static std::unique_ptr<BagPacking_View> create() { return Create_Of<BagPacking_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tap_Indication() override;

  // One move of a carried thing: does it drop into the bag?
  void Dustbin_Action();

  const char* kind() const override { return "BagPacking_View"; }

  eng::Sprite* Pack_Table = nullptr;
  eng::Sprite* School_Bag = nullptr;
  std::array<eng::Sprite*, kItems> Bag_Contents{};
  eng::Sprite* Bag_Front = nullptr;
  eng::Sprite* Bag_Flap = nullptr;
  std::array<eng::Sprite*, kItems> Pack_Items{};
  int Item_Index = 0;  // 1..6: the thing being carried
  int Items_Packed = 0;

 protected:
  bool Build_Scene() override;
  eng::Sprite* Step_Tool(int step) override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  void Bag_Tap(int new_tag, bool flap_shown);
};
