// The cafeteria counter: children walk up, the bubble shows what each wants, and the child serves
// it from the counter by the hint hand: foods straight from the counter, noodles spooned onto the
// plate first, a drink made in the juice close-up. After the fifth child the done button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/cafeteria/Cafeteria.h"
#include "support/driver.h"
#include "tests/game/cafeteria_play.h"

namespace {

using namespace cafeteria;

struct Counter : ::testing::Test {
  Driver d;
  Cafeteria* v = nullptr;

  void Open(int popup_item = 0) {
    Popup_Item = popup_item;
    d.start("Cafeteria");
    v = d.find<Cafeteria>();
    ASSERT_NE(v, nullptr);
  }
  void SetUp() override { Open(); }
  Vec2 On(const eng::Node* n) const { return Box_In(v, n).center(); }
  // Waits for the next customer's bubble to open and its hint to show.
  void Wait_For_Order() {
    for (int i = 0;
         i < 6 * 60 && !(v->Order_Bubble->name() == "OPEN" && !v->Order_Bubble->is_running_action()); ++i)
      d.step();
    ASSERT_EQ(v->Order_Bubble->name(), "OPEN");
  }
  ::testing::AssertionResult Serve() { return Serve_Customer(d, v); }
};

TEST_F(Counter, FiveChildrenAreServedByTheHintsThenTheDoneButtonEndsTheLevel) {
  EXPECT_EQ(Direction, 4);
  EXPECT_TRUE(d.host().calls_to("Screen_View_Name").empty());
  EXPECT_TRUE(v->Customers[0]->visible());
  EXPECT_EQ(v->Customers[0]->position(), Vec2(-250, 575));
  const int first_food = v->Last_Food % 3 + 1;

  struct Order {
    int customer;
    int size;
    const char* voice;
  };
  const Order orders[] = {{1, 1, "Girl_Happy.mp3"},
                          {2, 1, "Girl_Happy.mp3"},
                          {3, 1, "Girl_Happy.mp3"},
                          {4, 1, "Girl_Happy.mp3"},
                          {5, 2, "Boy_Happy.mp3"}};
  for (int n = 0; n < 5; ++n) {
    const Order& o = orders[n];
    SCOPED_TRACE("order " + std::to_string(n + 1));
    Wait_For_Order();
    EXPECT_EQ(v->Customer_Index, o.customer);
    eng::Sprite* kid = v->Customers[static_cast<std::size_t>(o.customer - 1)];
    EXPECT_NEAR(kid->x(), Cafeteria::Customer_Start(o.customer).x + 500.0f, 0.01f);
    EXPECT_EQ(Popup_Item, n + 1);
    EXPECT_EQ(v->Order_Size, o.size);
    // The foods come round in turn: 1, 2, noodles, 1, ...
    EXPECT_EQ(v->Order_Item_A, (first_food - 1 + n) % 3 + 1);
    EXPECT_EQ(v->Bubble_Slot_A->name(), Cafeteria::Item_Picture(v->Order_Item_A));
    EXPECT_EQ(v->Bubble_Slot_B->visible(), o.size == 2);
    EXPECT_FLOAT_EQ(v->Order_Bubble->scale(), Item_Scale);

    const std::size_t sounds = d.sounds().size();
    const std::size_t changes = d.scene_changes().size();
    ASSERT_TRUE(Serve());
    EXPECT_EQ(v->Customers_Served, n + 1);
    d.advance(1.1);
    const std::vector<std::string> played = d.sounds_since(sounds);
    EXPECT_TRUE(In_Order(
        played, {"Tap_Button.mp3", "Tool_Exit.mp3", "praise", "PanelOut.mp3", "tool_particle.mp3", o.voice}));
    EXPECT_EQ(Count(played, o.voice), o.size);
    if (o.size == 2) {
      // The drink was made in the juice close-up, pushed over the counter and popped again.
      std::vector<std::string> made;
      for (std::size_t i = changes; i < d.scene_changes().size(); ++i)
        made.push_back(std::string(eng::scene_op_name(d.scene_changes()[i].op)) + " " +
                       d.scene_changes()[i].class_name);
      EXPECT_EQ(made, (std::vector<std::string>{"push Juice_View", "pop Cafeteria"}));
      EXPECT_EQ(Selected_Liquid, v->Order_Item_B - 3);
      EXPECT_EQ(Direction, 4);
      EXPECT_FALSE(v->Juice_Fill->visible());
    }
    // The customer smiles, then leaves to the right and waits off-screen for its next turn.
    EXPECT_EQ(kid->picture(), "CA_Charcter_" + std::to_string(o.customer) + ".png");
    d.advance(7.0);
    EXPECT_FALSE(kid->visible());
    EXPECT_EQ(kid->position(), Cafeteria::Customer_Start(o.customer));
    EXPECT_EQ(CA_STN->Done_Btn->opacity(), n == 4 ? 255 : 0);
  }
  EXPECT_EQ(Count(d.sounds(), "Button_Scale.mp3"), 1);
  EXPECT_GE(Count(d.sounds(), "View_Done_Particle.mp3"), 1);

  // The children keep coming until the done button is pressed.
  EXPECT_EQ(v->Customer_Index, 6);
  EXPECT_EQ(v->Order_Bubble->name(), "OPEN");
  ASSERT_TRUE(Serve());
  EXPECT_EQ(Count(d.sounds(), "Button_Scale.mp3"), 1) << "the done button is offered only once";
  Setting_Panel* hud = CA_STN.get();
  d.tap(hud->Done_Btn);
  EXPECT_EQ(hud->Done_Btn->tag(), 0);
  d.advance(2.6);
  EXPECT_TRUE(hud->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
}

TEST_F(Counter, NoodlesAreSpoonedOntoThePlateAndThePlateIsCarriedToTheBubble) {
  v->Last_Food = 2;  // the first order asks for noodles
  Wait_For_Order();
  ASSERT_EQ(v->Order_Item_A, Cafeteria::kNoodles);
  EXPECT_FLOAT_EQ(v->Bubble_Slot_A->scale(), 0.9f);

  // The plate is empty: the hint leads from the pot to the plate, and the plate cannot be taken.
  Hint h = Counter_Hint(d);
  ASSERT_EQ(h.kind, Hint::Slide);
  EXPECT_LT(h.from.distance(v->Counter_Areas[2]->position()), 0.01f);
  EXPECT_LT(h.to.distance(v->Plate->position()), 0.01f);
  Finger f(d, v);
  f.Tap(v->Plate->position());
  EXPECT_FALSE(v->Tool_Active);

  const std::size_t sounds = d.sounds().size();
  f.Down(h.from);
  EXPECT_EQ(v->Held_Kind, Cafeteria::kNoodles);
  EXPECT_FALSE(v->Noodle_Spoon->visible());
  EXPECT_EQ(v->Tool_Cursor->picture(), "CA_Noodles_Spoon.png");
  f.Move_To(h.to);
  EXPECT_FALSE(v->Tool_Active);
  d.advance(0.7);
  EXPECT_FLOAT_EQ(v->Plate_Food->scale(), 1.0f);
  d.advance(0.3);
  f.Up();
  EXPECT_TRUE(v->Noodle_Spoon->visible());
  EXPECT_TRUE(In_Order(d.sounds_since(sounds), {"Tap_Button.mp3", "Noodles_Add.mp3", "praise",
                                                "tool_particle.mp3", "Tool_Exit.mp3"}));

  // The spoon on a full plate only looks for the bubble, and the bubble does not want a spoon.
  f.Down(v->Counter_Areas[2]->position());
  ASSERT_TRUE(v->Tool_Active);
  f.Move_To(v->Plate->position());
  f.Move_To(Cafeteria::Bubble_Rect.center() + Vec2(0, -40));
  EXPECT_TRUE(v->Tool_Active);
  f.Up();
  d.advance(0.5);
  EXPECT_FLOAT_EQ(v->Plate_Food->scale(), 1.0f);
  EXPECT_EQ(v->Served_Items, 0);

  // Now the hint leads from the full plate to the bubble.
  h = Counter_Hint(d);
  ASSERT_EQ(h.kind, Hint::Slide);
  EXPECT_LT(h.from.distance(v->Plate->position()), 0.01f);
  EXPECT_LT(h.to.distance(v->Order_Bubble->position() + Vec2(50, 50)), 0.01f);
  Follow(h, f);
  EXPECT_EQ(v->Customers_Served, 1);
  // A clean plate pops up in its place.
  d.advance(0.7);
  EXPECT_TRUE(v->Plate->visible());
  EXPECT_FLOAT_EQ(v->Plate->scale(), Item_Scale);
  EXPECT_FLOAT_EQ(v->Plate_Food->scale(), 0.0f);
}

TEST_F(Counter, ADrinkAndAFoodAreServedInEitherOrder) {
  struct Case {
    const char* name;
    bool drink_first;
    int last_food;  // the food is the one after it
    float slot_a_scale;
    Vec2 slot_b_at;
  };
  const Case cases[] = {{"food first", false, 3, 0.95f, {250, 162}},
                        {"drink first", true, 1, 0.95f, {250, 162}},
                        {"noodles and a drink", true, 2, 0.68f, {260, 172}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(4);
    v->Last_Food = c.last_food;
    Wait_For_Order();
    ASSERT_EQ(v->Order_Size, 2);
    EXPECT_GE(v->Order_Item_B, Cafeteria::kFirstDrink);
    EXPECT_LE(v->Order_Item_B, Cafeteria::kLastDrink);
    EXPECT_FLOAT_EQ(v->Bubble_Slot_A->scale(), c.slot_a_scale);
    EXPECT_EQ(v->Bubble_Slot_B->position(), c.slot_b_at);

    // The glass is tapped: the drink is made in the juice close-up.
    if (c.drink_first) {
      Finger(d, v).Tap(On(v->Counter_Areas[3]));
      EXPECT_FALSE(v->Tool_Active);
      d.advance(0.7);
      ASSERT_EQ(d.top_class(), "Juice_View");
      EXPECT_EQ(Selected_Liquid, v->Order_Item_B - 3);
      ASSERT_TRUE(Play_Juice(d));
      d.advance(0.1);
      EXPECT_TRUE(v->Juice_Fill->visible());
      EXPECT_EQ(v->Juice_Fill->picture(), Cafeteria::Item_Picture(v->Order_Item_B));
      d.advance(0.5);
      // The full glass goes to the bubble; the hint then points at the food.
      Finger f(d, v);
      f.Down(On(v->Counter_Areas[3]));
      ASSERT_TRUE(v->Tool_Active);
      EXPECT_EQ(v->Tool_Cursor->name(), Cafeteria::Item_Picture(v->Order_Item_B));
      f.Move_To(Cafeteria::Bubble_Rect.center());
      EXPECT_FALSE(v->Tool_Active);
      f.Up();
      EXPECT_EQ(v->Served_Items, 1);
      EXPECT_EQ(v->Bubble_Slot_B->name(), "");
      d.advance(0.7);
      EXPECT_FALSE(v->Juice_Fill->visible());
      EXPECT_TRUE(v->Juice_Glass->visible());
    }
    ASSERT_TRUE(Serve());
    EXPECT_EQ(v->Served_Items, 0);
    EXPECT_EQ(d.stage().depth(), 1u);
  }
}

// What must not serve anything, and what must not even be picked up.
TEST_F(Counter, WrongItemsAndBusyMomentsDoNothing) {
  v->Last_Food = 3;  // the first order asks for food 1
  Wait_For_Order();
  ASSERT_EQ(v->Order_Item_A, 1);

  struct Case {
    const char* name;
    int area;  // counter area picked up (1..4)
    const char* carried;
  };
  const Case cases[] = {{"the other food", 2, "CA_Popup_Item_2.png"},
                        {"the empty glass during a food order", 4, "CA_Juice_Glass_Move.png"},
                        {"the spoon", 3, "CA_Noodles_Spoon.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t sounds = d.sounds().size();
    Finger f(d, v);
    f.Down(On(v->Counter_Areas[static_cast<std::size_t>(c.area - 1)]));
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_EQ(v->Tool_Cursor->name(), c.carried);
    EXPECT_FALSE(CA_STN->Level_Btn->visible());
    f.Move_To(Cafeteria::Bubble_Rect.center(), 6.0f);
    EXPECT_TRUE(v->Tool_Active);
    f.Up();
    EXPECT_EQ(d.sounds_since(sounds).back(), "Tool_Exit.mp3");
    // Back on the counter in 0.2 s, with the hint for the wanted food again.
    d.advance(0.25);
    EXPECT_FALSE(v->Tool_Cursor->visible());
    EXPECT_EQ(v->Tool_Cursor->position(), v->Counter_Areas[static_cast<std::size_t>(c.area - 1)]->position());
    EXPECT_TRUE(v->Juice_Glass->visible());
    EXPECT_TRUE(v->Noodle_Spoon->visible());
    EXPECT_TRUE(CA_STN->Level_Btn->visible());
    const Hint h = Counter_Hint(d, 0.5);
    EXPECT_EQ(h.kind, Hint::Slide);
    EXPECT_LT(h.from.distance(v->Counter_Areas[0]->position()), 0.01f);
    EXPECT_EQ(v->Served_Items, 0);
    EXPECT_EQ(d.stage().depth(), 1u);
  }

  // Serving completes the order: for 0.2 s nothing is taken, then the bubble closes (still busy).
  Finger f(d, v);
  f.Down(On(v->Counter_Areas[0]));
  ASSERT_TRUE(Carry_Onto(f, v, [] { return Cafeteria::Bubble_Rect.center(); }));
  ASSERT_EQ(v->Customers_Served, 1);
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(0.15);
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(0.1);
  EXPECT_TRUE(d.engine().input().enabled());
  f.Up();
  EXPECT_TRUE(v->Order_Bubble->is_running_action());
  f.Tap(On(v->Counter_Areas[1]));
  EXPECT_FALSE(v->Tool_Active);
  // While the next child walks in, a pick-up works but shows no hint for the served order.
  d.advance(1.0);
  ASSERT_FALSE(v->Order_Bubble->is_running_action());
  f.Tap(On(v->Counter_Areas[1]));
  d.advance(0.5);
  EXPECT_FALSE(Hand_Shown(CA_Hand.get()));
  // While a popup is open the counter ignores touches.
  PopupOpen = true;
  f.Tap(On(v->Counter_Areas[1]));
  EXPECT_FALSE(v->Tool_Active);
  PopupOpen = false;
}

TEST_F(Counter, EveryFifthOrderSinceLaunchAsksForAFoodAndADrink) {
  // The order count goes on across visits to the counter.
  for (int before : {0, 3, 4, 9, 12}) {
    SCOPED_TRACE("orders before: " + std::to_string(before));
    Open(before);
    Wait_For_Order();
    EXPECT_EQ(Popup_Item, before + 1);
    EXPECT_EQ(v->Order_Size, (before + 1) % 5 == 0 ? 2 : 1);
  }
}

}  // namespace
