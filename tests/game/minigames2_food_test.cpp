// Food collect played the way a child does: follow the hand from the banana to its silhouette,
// then carry every other food onto the silhouette that has its shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "minigames/FoodCollect_View.h"
#include "minigames/Minigame_LevelScreen.h"
#include "support/driver.h"

namespace {

int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

std::vector<std::string> Step_Sounds(const std::vector<std::string>& sounds) {
  std::vector<std::string> out;
  for (const std::string& s : sounds) {
    if (s.rfind("Appriciation_", 0) == 0) out.push_back("praise");
    if (s == "tool_particle.mp3" || s == "View_Done_Particle.mp3") out.push_back(s);
  }
  return out;
}

bool Hand_Shown(const Hand_Indication* h) {
  return h && h->Hand_Sprite->opacity() > 0 && h->Hand_Sprite->position() != Hand_Indication::Park_Point;
}

// Steps until `done` holds or `seconds` pass; whether it held.
template <class F>
bool Wait_For(Driver& d, F done, double seconds) {
  for (long i = 0; i < static_cast<long>(seconds * 60.0); ++i) {
    if (done()) return true;
    d.step();
  }
  return done();
}

struct Food : ::testing::Test {
  Driver d;
  FoodCollect_View* view = nullptr;

  void Start() {
    Selected_Level = 7;
    Minigame_Level = 6;
    d.start("FoodCollect_View");
    view = d.find<FoodCollect_View>();
    ASSERT_NE(view, nullptr);
  }
  eng::Sprite* food(int j) const { return view->Food_Thumbs[static_cast<std::size_t>(j)]; }
  eng::Sprite* shadow(int i) const { return view->Food_Shadows[static_cast<std::size_t>(i)]; }
  int Shadow_Of(int j) const {
    for (int i = 1; i <= 6; ++i)
      if (FoodCollect_View::Silhouette_Food[static_cast<std::size_t>(i)] == j) return i;
    return 0;
  }
  // Picks the food up at its middle and drags it until the picture it holds covers `spot`
  // (the carried picture sits above the finger); keeps the finger down.
  void Carry(int j, eng::Vec2 spot) {
    const eng::Vec2 from = food(j)->world_box().center();
    d.touch_down(from);
    ASSERT_TRUE(view->Tool_Active) << "food " << j << " was not picked up";
    const eng::Vec2 lift = view->Tool_Cursor->world_box().center() - from;
    const eng::Vec2 to = spot - lift;
    for (int m = 1; m <= 30 && view->Tool_Active; ++m)
      d.touch_move(from + (to - from) * (static_cast<float>(m) / 30.0f));
  }
};

TEST_F(Food, ChildFollowsTheHandThenFillsEverySilhouette) {
  // From the minigame menu, as the child gets here: the menu switches input off, the fade-up
  // transition switches it on again, and the game itself never touches it.
  Selected_Level = 7;
  Second_CNT = 0.0f;
  d.start("Minigame_LevelScreen");
  d.advance(2.1);
  auto* menu = d.find<Minigame_LevelScreen>();
  ASSERT_NE(menu, nullptr);
  d.tap(menu->Minigame_Thumbs[5]);
  d.advance(1.2 + 0.55);
  ASSERT_EQ(d.top_class(), "FoodCollect_View");
  EXPECT_EQ(Minigame_Level, 6);
  view = d.find<FoodCollect_View>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(d.engine().input().enabled());
  EXPECT_EQ(d.host().count("Screen_View_Name"), 1u);  // the menu's only

  // The shelf shuffles, the foods start to pulse, and the hand swings from the banana to the
  // first silhouette.
  ASSERT_TRUE(Wait_For(
      d, [&] { return Hand_Shown(FCV_Hand.get()); }, 3.0));
  EXPECT_EQ(view->Step_CNT, 0);
  for (int j = 1; j <= 10; ++j)
    EXPECT_EQ(food(j)->position(), FoodCollect_View::Slot_Positions[static_cast<std::size_t>(
                                       view->Slot_Order[static_cast<std::size_t>(j)])]);
  const eng::Sprite* hand = FCV_Hand->Hand_Sprite;
  const eng::Vec2 from = hand->parent()->to_world(hand->position());
  EXPECT_TRUE(food(2)->world_box().contains(from));
  // It reaches the silhouette a second later (the step it shows, it has set off already).
  d.advance(1.0 - 1.0 / 60.0);
  const eng::Vec2 to = hand->parent()->to_world(hand->position());
  EXPECT_LT(to.distance(shadow(1)->world_box().center()), 0.5f);

  const std::size_t sounds = d.sounds().size();
  Carry(2, to);
  EXPECT_FALSE(view->Tool_Active);
  EXPECT_EQ(shadow(1)->tag(), 1);
  EXPECT_EQ(shadow(1)->picture(), "FCV_Food_Item_2.png");
  EXPECT_FALSE(food(2)->visible());
  d.touch_up(to);
  d.advance(1.0);
  EXPECT_FALSE(Hand_Shown(FCV_Hand.get()));  // no more hints after the first match

  // The other five by their shapes, in shelf order.
  for (int j = 1; j <= 10; ++j) {
    const int i = Shadow_Of(j);
    if (i == 0 || shadow(i)->tag() == 1) continue;
    SCOPED_TRACE(FoodCollect_View::Food_Names[static_cast<std::size_t>(j)]);
    Carry(j, shadow(i)->world_box().center());
    EXPECT_EQ(shadow(i)->tag(), 1);
    d.touch_up(shadow(i)->world_box().center());
    d.advance(0.5);
  }
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(shadow(i)->picture(),
              "FCV_Food_Item_" +
                  std::to_string(FoodCollect_View::Silhouette_Food[static_cast<std::size_t>(i)]) + ".png");
  EXPECT_EQ(d.host().count("vibrate"), 6u);
  for (int j = 1; j <= 10; ++j) EXPECT_EQ(food(j)->tag(), 1);

  // View_Done 0.51 s after the last match, the popup 2 s + 2 s later.
  ASSERT_NE(FCV_STN.get(), nullptr);
  d.advance(3.5);
  EXPECT_FALSE(FCV_STN->Complete_Shown);
  d.advance(1.0);
  EXPECT_TRUE(FCV_STN->Complete_Shown);
  EXPECT_TRUE(d.engine().input().enabled());
  std::vector<std::string> expected;
  for (int k = 0; k < 6; ++k) expected.insert(expected.end(), {"praise", "tool_particle.mp3"});
  expected.push_back("View_Done_Particle.mp3");
  expected.push_back("View_Done_Particle.mp3");  // the popup's own
  EXPECT_EQ(Step_Sounds(d.sounds_since(sounds)), expected);

  // Replay starts the game afresh.
  d.advance(1.5);
  d.tap(FCV_STN->Complete_Replay);
  d.advance(0.7);
  EXPECT_EQ(d.top_class(), "FoodCollect_View");
  EXPECT_NE(d.find<FoodCollect_View>(), view);
}

// Drops that must not fill a silhouette: the food flies back to its slot and the hint returns.
TEST_F(Food, WrongDropsFlyBack) {
  struct Case {
    const char* name;
    int food;
    int shadow;  // where it is let go
  };
  const Case cases[] = {
      {"chips have no silhouette", 1, 1},
      {"frenki has no silhouette", 6, 6},
      {"the banana on the milk's silhouette", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    ASSERT_TRUE(Wait_For(
        d, [&] { return Hand_Shown(FCV_Hand.get()); }, 3.0));
    const eng::Vec2 slot = food(c.food)->position();
    const std::size_t sounds = d.sounds().size();
    Carry(c.food, shadow(c.shadow)->world_box().center());
    ASSERT_TRUE(view->Tool_Active);
    EXPECT_EQ(shadow(c.shadow)->tag(), -1);
    d.touch_up(view->Touch_Point);
    EXPECT_EQ(Count(d.sounds_since(sounds), "Tool_Exit.mp3"), 1);
    EXPECT_FALSE(food(c.food)->visible());
    d.advance(0.2);
    EXPECT_TRUE(food(c.food)->visible());
    EXPECT_EQ(food(c.food)->position(), slot);
    EXPECT_FALSE(view->Tool_Cursor->visible());
    EXPECT_TRUE(Hand_Shown(FCV_Hand.get()));
    EXPECT_FALSE(view->Food_Placed);
  }
}

// After a match the rest of the touch does nothing, and the placed food stays off the shelf.
TEST_F(Food, MatchEndsTheTouchAndTheFoodStaysPlaced) {
  Start();
  ASSERT_TRUE(Wait_For(
      d, [&] { return Hand_Shown(FCV_Hand.get()); }, 3.0));
  Carry(5, shadow(2)->world_box().center());
  ASSERT_EQ(shadow(2)->tag(), 1);
  const eng::Vec2 cursor = view->Tool_Cursor->position();
  d.touch_move({100, 900});
  EXPECT_EQ(view->Tool_Cursor->position(), cursor);
  EXPECT_FALSE(view->Tool_Cursor->visible());
  std::size_t sounds = d.sounds().size();
  d.touch_up({100, 900});
  d.advance(0.5);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tool_Exit.mp3"), 0);

  // Tapping where the milk stood picks nothing up.
  sounds = d.sounds().size();
  d.touch_down(food(5)->world_box().center());
  EXPECT_FALSE(view->Tool_Active);
  d.touch_up(food(5)->world_box().center());
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
  EXPECT_FALSE(food(5)->visible());
}

TEST_F(Food, NothingCanBePickedBeforeTheShuffleEnds) {
  Start();
  d.advance(1.4);
  EXPECT_EQ(view->Step_CNT, -1);
  d.touch_down(food(2)->world_box().center());
  EXPECT_FALSE(view->Tool_Active);
  d.touch_up(food(2)->world_box().center());
  d.advance(0.2);
  EXPECT_EQ(view->Step_CNT, 0);
  d.touch_down(food(2)->world_box().center());
  EXPECT_TRUE(view->Tool_Active);
}

// Both shelf orders turn up, each puts every food in a slot of its own, and the shelf never
// overlaps the silhouettes.
TEST(Food_Shelf, BothOrdersPutEveryFoodInItsOwnSlot) {
  std::set<int> orders;
  for (std::uint32_t seed = 1; seed <= 12 && orders.size() < 2; ++seed) {
    Driver::Options o;
    o.seed = seed;
    Driver d(o);
    d.start("FoodCollect_View");
    auto* view = d.find<FoodCollect_View>();
    ASSERT_NE(view, nullptr);
    d.advance(1.6);
    orders.insert(view->Slot_Order[1]);
    std::set<int> slots(view->Slot_Order.begin() + 1, view->Slot_Order.end());
    EXPECT_EQ(slots.size(), 10u);
    for (int j = 1; j <= 10; ++j) {
      const eng::Rect box = view->Food_Thumbs[static_cast<std::size_t>(j)]->world_box();
      for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE(box.intersects(view->Food_Shadows[static_cast<std::size_t>(i)]->world_box()));
    }
  }
  EXPECT_EQ(orders, (std::set<int>{4, 6}));
}

}  // namespace
