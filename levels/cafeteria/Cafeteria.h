#pragma once
// The cafeteria counter: the hub of the cafeteria level. Children walk up to the counter one
// after another and a thought bubble shows what each wants; the player drags it from the counter
// onto the bubble. Two foods are taken straight from the counter, noodles are spooned onto the
// plate first, and a drink is made in the juice close-up, which is pushed over the counter and
// pops itself when the glass is full. After the fifth child has been served the HUD's done
// button is offered; children keep coming until the player presses it.
//
// There is no step machine here: the customers and their orders drive the scene.
#include <array>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"

class Cafeteria : public Activity_Scene {
 public:
  static constexpr int kCustomers = 6;
  static constexpr int kAreas = 4;
  // Item numbers: foods 1 and 2 from counter areas 1 and 2, noodles 3 on the plate, drinks 4..7.
  static constexpr int kNoodles = 3, kFirstDrink = 4, kLastDrink = 7;
  // What the finger carries besides the counter areas 1..4.
  static constexpr int kHeldPlate = 5;
  // The bubble's picture area: a carried item that touches it is offered to the customer.
  static constexpr eng::Rect Bubble_Rect{347.0f, 895.0f, 132.0f, 58.0f};
  static constexpr eng::Vec2 Bubble_Burst{412.0f, 923.0f};
  // Orders until the done button is offered.
  static constexpr int kOrdersToFinish = 5;

  Cafeteria();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Cafeteria>(); }
  static std::unique_ptr<Cafeteria> create() { return Create_Of<Cafeteria>(); }

  bool init() override;
  // The customers drive the counter; there are no tool steps.
  void Tool_Entry_Exit() override {}
  void Tool_Indication() override {}
  void Click_Common_Action(eng::Sprite* tool, const std::string& texture, eng::Vec2 at) override;
  void Tool_End() override;
  void View_Done() override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  void Character_Create();
  void Character_Entry();
  void Character_Exit();
  // Opens the bubble with a new order, or closes it (and then calls the next customer).
  void Thinking_Open_Close();
  void Tool_Hint(int item);
  void Item_Match();
  void Noodles_To_Plate();

  // "CA_Popup_Item_%d.png": what the bubble shows for an item and what the cursor carries.
  static std::string Item_Picture(int item);
  static eng::Vec2 Customer_Start(int customer);

  const char* kind() const override { return "Cafeteria"; }

  std::array<eng::Sprite*, kCustomers> Customers{};
  std::array<std::array<eng::Sprite*, 3>, kCustomers> Eye_Parts{};
  eng::Sprite* Counter_Front = nullptr;
  eng::Sprite* Order_Bubble = nullptr;
  eng::Sprite* Bubble_Slot_A = nullptr;
  eng::Sprite* Bubble_Slot_B = nullptr;
  eng::Sprite* Plate = nullptr;
  eng::Sprite* Plate_Food = nullptr;
  eng::Sprite* Juice_Glass = nullptr;
  eng::Sprite* Juice_Fill = nullptr;
  eng::Sprite* Juice_Glass_Front = nullptr;
  eng::Sprite* Noodle_Spoon = nullptr;
  std::array<eng::Sprite*, kAreas> Counter_Areas{};

  int Customer_Index = 0;
  int Last_Food = 1;
  int Order_Size = 1;
  int Order_Item_A = 0;
  int Order_Item_B = 0;
  int Served_Items = 0;
  int Customers_Served = 0;
  int Held_Kind = 0;
  int Hint_Item = 0;

 protected:
  bool Build_Scene() override;
  void Scene_Touch_Began(eng::Vec2 at) override;

 private:
  eng::Sprite* Customer(int index) const;
  eng::Sprite* Area(int number) const;
  // The counter comes back from the juice close-up: the made drink stands in the glass.
  void Juice_Return(const std::string& drink);
  void Glass_Touched();
  void Customer_Happy(int customer);
};
