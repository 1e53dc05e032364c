// The breakfast table: the bubble asks for a course, its kitchen scene is pushed over the hub,
// and when it pops the food is on the table and goes to the child's mouth by the hint's path.
// Here the kitchen scenes are closed the way they close themselves (a pop); they are played in
// their own tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/breakfast/BreakFast_View.h"
#include "support/driver.h"
#include "tests/game/breakfast_play.h"

namespace {

using namespace breakfast;

struct BreakfastTable : ::testing::Test {
  Driver d;
  BreakFast_View* v = nullptr;
  Vec2 Bubble_At;  // the middle of the bubble while it is shown

  void SetUp() override {
    Top_Indx = 3;  // whatever dress-up chose before, breakfast is eaten in outfit 1
    Tie_Indx = 0;
    d.start("BreakFast_View");
    v = d.find<BreakFast_View>();
    ASSERT_NE(v, nullptr);
    d.advance(1.0);
    Bubble_At = On(v->Thinking_Popup);
  }
  Hint Hand_Hint(double seconds = 3.0) {
    return Read_Hint(
        d, [] { return BRKFSTV_Hand.get(); }, seconds);
  }
  Vec2 On(const eng::Node* n) const { return Box_In(v, n).center(); }
  // Taps the bubble and lets the kitchen scene come over the hub.
  void Order() {
    Finger(d, v).Tap(On(v->Thinking_Popup));
    d.advance(0.8);
  }
  // The kitchen scene is done: it pops itself, and the food is put on the table.
  void Kitchen_Done() {
    ASSERT_EQ(d.stage().depth(), 2u);
    d.stage().pop();
    d.advance(0.7);
  }
  // Picks the food up where the hint starts and follows the hint's path up to the mouth.
  void Feed() {
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Slide);
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active) << "nothing picked up at the hint's start";
    f.Move_To(h.to, 6.0f);
    f.Up();
  }
};

TEST_F(BreakfastTable, TheChildOrdersTheSandwichAndTheOmeletteEatsThemAndTheLevelCompletes) {
  // Outfit 1, the dish on the table, the bubble asking for the sandwich.
  for (int* index : {&Top_Indx, &Bottom_Indx, &Socks_Indx, &Shoes_Indx, &Tie_Indx}) EXPECT_EQ(*index, 1);
  EXPECT_EQ(v->Kid.Cloth_Sprites[0]->picture(), "DRSPZV_Use_Item_1_1.png");
  EXPECT_EQ(v->Kid.Cloth_Sprites[0]->position(), Vec2(321, 504));
  EXPECT_EQ(v->Table_Dish->position(), Vec2(324, 352));
  EXPECT_EQ(v->Course_Index, BreakFast_View::kSandwich);
  EXPECT_TRUE(v->Thinking_Popup->visible());
  EXPECT_EQ(v->Thinking_Popup->picture(), "BTHRMV_Thinking_Popup_2.png");

  struct Course {
    int index;
    const char* kitchen;
    eng::Sprite* item;
    const char* next_bubble;
  };
  const Course courses[] = {
      {BreakFast_View::kSandwich, "Sandwich_View", v->Sandwich_Item, "BTHRMV_Thinking_Popup_3.png"},
      {BreakFast_View::kOmelette, "Omlet_View", v->Omelette_Item, nullptr}};
  for (const Course& c : courses) {
    SCOPED_TRACE(c.kitchen);
    const std::size_t sounds = d.sounds().size();
    Order();
    EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"BreakFast_View", c.kitchen}));
    EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Push);
    EXPECT_FALSE(v->Thinking_Popup->visible());
    // The hub stands still beneath, however long the kitchen takes.
    d.advance(10.0);
    EXPECT_FALSE(c.item->visible());
    Direction = 3;  // the kitchen's HUD layout
    Kitchen_Done();
    EXPECT_EQ(Direction, 1);
    EXPECT_TRUE(c.item->visible());
    EXPECT_EQ(c.item->tag(), -1);

    const Hint h = Hand_Hint();
    EXPECT_EQ(h.kind, Hint::Slide);
    EXPECT_LT(h.from.distance(c.item->position() + Vec2(0, -30)), 0.01f);
    EXPECT_NEAR(h.to.y, 708.0f, 0.01f);
    d.advance(0.5);
    Feed();
    EXPECT_FALSE(v->Tool_Active);
    EXPECT_EQ(c.item->tag(), 1);
    EXPECT_FALSE(d.engine().input().enabled());
    d.advance(2.6);
    EXPECT_EQ(v->Char_Mouth->picture(), "Main_Char_5.png");
    EXPECT_TRUE(!c.item->visible() || c.item->opacity() == 0) << "the food is still on the table";
    d.advance(1.0);
    EXPECT_TRUE(
        In_Order(d.sounds_since(sounds), {"Tap_Button.mp3", "tool_particle.mp3", "Eating.mp3", "Eating.mp3",
                                          "Eating.mp3", "praise", "tool_particle.mp3", "Baby_Happy_2.mp3"}));
    if (c.next_bubble) {
      EXPECT_TRUE(v->Thinking_Popup->visible());
      EXPECT_EQ(v->Thinking_Popup->picture(), c.next_bubble);
      EXPECT_TRUE(d.engine().input().enabled());
    }
  }
  // After the omelette: the big burst after 1 s and the level-complete popup 2 s later.
  EXPECT_FALSE(v->Thinking_Popup->visible());
  EXPECT_FALSE(BRKFSTV_STN->Complete_Shown);
  d.advance(3.2);
  EXPECT_TRUE(BRKFSTV_STN->Complete_Shown);
  EXPECT_EQ(Count(d.sounds(), "View_Done_Particle.mp3") >= 1, true);
  EXPECT_EQ(Vibrations(d), (std::vector<int>{25, 35, 25, 35}));
}

TEST_F(BreakfastTable, EveryCourseGoesFromTheTableToTheMouth) {
  // The level offers the sandwich and the omelette; the drink and the toast are eaten the same
  // way when they are asked for.
  struct Case {
    int course;
    const char* kitchen;
    const char* cursor_picture;
    float cursor_scale;
    const char* sound;
    int times;
    double until_next;  // from the first touch of the mouth to the next offer
  };
  const Case cases[] = {
      {BreakFast_View::kDrink, "Coldrink_View", "BRFST_Glass.png", Item_Scale, "DrinkSound.mp3", 2, 4.0},
      {BreakFast_View::kSandwich, "Sandwich_View", "BRFST_Sandwich.png", 1.0f, "Eating.mp3", 3, 3.5},
      {BreakFast_View::kOmelette, "Omlet_View", "OMLTV_OmletFinal.png", Item_Scale - 0.1f, "Eating.mp3", 3,
       3.5},
      {BreakFast_View::kToast, "Tost_Making_View", "OMLTV_ToastFinal.png", Item_Scale - 0.1f, "Eating.mp3", 3,
       3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kitchen);
    d.start("BreakFast_View");
    v = d.find<BreakFast_View>();
    d.advance(1.0);
    v->Course_Index = c.course;
    Order();
    EXPECT_EQ(d.top_class(), c.kitchen);
    Kitchen_Done();
    eng::Sprite* item = v->Course_Item(c.course);
    ASSERT_TRUE(item->visible());

    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Slide);
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_FALSE(item->visible());
    EXPECT_EQ(v->Tool_Cursor->picture(), c.cursor_picture);
    EXPECT_FLOAT_EQ(v->Tool_Cursor->scale(), c.cursor_scale);
    EXPECT_EQ(v->Tool_Cursor->anchor(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(v->Cursor_Drink_Anim->visible(), c.course == BreakFast_View::kDrink);
    EXPECT_FALSE(BRKFSTV_STN->Settings_Btn->visible());

    const std::size_t sounds = d.sounds().size();
    while (v->Tool_Active && f.at.y < h.to.y) f.Move(f.at + Vec2(0, 4));
    ASSERT_FALSE(v->Tool_Active) << "the food never reached the mouth";
    EXPECT_EQ(item->tag(), 1);
    // Once in the mouth, more moves and the release change nothing.
    f.Move(f.at + Vec2(0, -200));
    f.Up();
    EXPECT_EQ(v->Tool_Cursor->position().x, 330.0f);
    d.advance(c.until_next - 0.1);
    EXPECT_EQ(Count(d.sounds_since(sounds), c.sound), c.times);
    EXPECT_EQ(Praises(d.sounds_since(sounds)), 1);
    if (c.course == BreakFast_View::kDrink) {
      EXPECT_EQ(v->Cursor_Drink_Anim->picture(), "BRFST_DrinkAnim_7.png");
      EXPECT_EQ(v->Glass_Drink_Anim->opacity(), 0);
      EXPECT_EQ(v->Drink_Glass->position(), Vec2(1320, 405));
    }
    d.advance(0.2);
    // The next offer: after the drink the sandwich, after the toast the end of the level.
    EXPECT_EQ(v->Course_Index, c.course + 1);
    EXPECT_EQ(v->Thinking_Popup->visible(), c.course < BreakFast_View::kOmelette);
  }
}
TEST_F(BreakfastTable, TouchesThatDoNothing) {
  struct Case {
    const char* name;
    std::function<void(BreakfastTable&)> before;
    std::function<Vec2(BreakfastTable&)> where;
  };
  const std::vector<Case> cases = {
      {"the bubble under the settings popup",
       [](BreakfastTable& t) {
         BRKFSTV_STN->Open_Setting_Popup();
         t.d.advance(0.6);
       },
       [](BreakfastTable& t) { return t.On(t.v->Thinking_Popup); }},
      {"the table before the food is made", [](BreakfastTable&) {},
       [](BreakfastTable&) { return Vec2(320, 330); }},
      {"where the bubble was, once it has gone",
       [](BreakfastTable& t) {
         t.Order();
         t.Kitchen_Done();
         t.d.advance(1.0);
       },
       [](BreakfastTable& t) { return t.Bubble_At; }},
      {"the sandwich once eaten",
       [](BreakfastTable& t) {
         t.Order();
         t.Kitchen_Done();
         t.Feed();
         t.d.advance(4.0);
       },
       [](BreakfastTable&) { return Vec2(320, 330); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.before(*this);
    const std::size_t depth = d.stage().depth();
    const std::size_t sounds = d.sounds().size();
    Finger f(d, v);
    f.Down(c.where(*this));
    EXPECT_FALSE(v->Tool_Active);
    f.Move(f.at + Vec2(0, 40));
    f.Up();
    d.advance(0.8);
    EXPECT_EQ(d.stage().depth(), depth);
    EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
  }
}

TEST_F(BreakfastTable, FoodLetGoShortOfTheMouthGoesBackToTheTable) {
  Order();
  Kitchen_Done();
  const Hint h = Hand_Hint();
  ASSERT_EQ(h.kind, Hint::Slide);
  Finger f(d, v);
  f.Down(h.from);
  ASSERT_TRUE(v->Tool_Active);
  f.Move_To({520, 300});
  const std::size_t sounds = d.sounds().size();
  f.Up();
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tool_Exit.mp3"), 1);
  EXPECT_TRUE(BRKFSTV_STN->Settings_Btn->visible());
  d.advance(0.5);
  EXPECT_TRUE(v->Sandwich_Item->visible());
  EXPECT_EQ(v->Tool_Cursor->position(), v->Sandwich_Item->position());
  EXPECT_FALSE(v->Tool_Cursor->visible());
  EXPECT_EQ(v->Sandwich_Item->tag(), -1);
  EXPECT_EQ(Hand_Hint(0.5).kind, Hint::Slide);
  // Picked up again, it still goes to the mouth.
  Feed();
  EXPECT_EQ(v->Sandwich_Item->tag(), 1);
}

TEST_F(BreakfastTable, ThePupilsFollowTheFingerInTheirBoxAndComeBackWhenItLifts) {
  const Vec2 rest = v->Char_Pupils->position();
  EXPECT_EQ(rest, Eye_Boxes::Main_Char.Rest);
  Finger f(d, v);
  f.Down({500, 150});
  f.Move({504, 153});
  EXPECT_LT(v->Char_Pupils->position().distance(rest + Vec2(4, 3)), 0.01f);
  f.Move({700, -100});
  EXPECT_EQ(v->Char_Pupils->position(), Vec2(Eye_Boxes::Main_Char.X_Max, Eye_Boxes::Main_Char.Y_Min));
  f.Up();
  EXPECT_EQ(v->Char_Pupils->position(), rest);
}

TEST_F(BreakfastTable, AReplayStartsTheBreakfastAfresh) {
  for (int i = 0; i < 2; ++i) {
    Order();
    Kitchen_Done();
    Feed();
    d.advance(4.0);
  }
  d.advance(3.0);
  ASSERT_TRUE(BRKFSTV_STN->Complete_Shown);
  d.advance(1.0);  // the popup's buttons pop in
  Finger(d, BRKFSTV_STN.get()).Tap(Box_In(BRKFSTV_STN.get(), BRKFSTV_STN->Complete_Replay).center());
  d.advance(1.0);
  v = d.find<BreakFast_View>();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Replace);
  EXPECT_EQ(v->Course_Index, BreakFast_View::kSandwich);
  EXPECT_EQ(v->Thinking_Popup->picture(), "BTHRMV_Thinking_Popup_2.png");
  EXPECT_EQ(v->Sandwich_Item->tag(), -1);
}

}  // namespace
