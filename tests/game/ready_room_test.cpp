// The getting-ready level from its first frame to the level-complete popup: the ready room sends
// the child to pack the bag, then to dress up, and shows the dressed character on the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "kit/Dressed_Char.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/ready/BagPacking_View.h"
#include "levels/ready/DressUp_View.h"
#include "levels/ready/Redy_View.h"
#include "support/driver.h"
#include "tests/game/morning_closeup_play.h"
#include "tests/game/ready_play.h"

namespace {

using closeup::Count;
using closeup::In_Order;
using eng::Vec2;

Driver::Options On_Screen(eng::Size device) {
  Driver::Options o;
  o.device = device;
  return o;
}

struct Ready : ::testing::Test {
  Driver d;
  Redy_View* hub = nullptr;

  explicit Ready(Driver::Options o = {}) : d(std::move(o)) {}

  void SetUp() override {
    d.start("Redy_View");
    hub = d.find<Redy_View>();
    ASSERT_NE(hub, nullptr);
  }
  Vec2 On(const eng::Node* n) const { return n->world_box().center(); }
  // Follows the hub's arrow until a scene covers the hub; returns that scene's class.
  std::string Enter_Station() {
    std::vector<std::string> seen;
    const bool in = ready::Play_By_Arrows(
        d, [&] { return d.stage().depth() == 2; }, 10.0, &seen);
    EXPECT_TRUE(in) << "no station at step " << hub->Step_CNT << " after " << ready::Joined(seen);
    d.advance(0.6);  // the fade
    return in ? d.top_class() : std::string();
  }
  // The station finishes: it pops itself (played here by the test).
  void Station_Done() {
    ASSERT_EQ(d.stage().depth(), 2u);
    d.stage().pop();
    d.step();
  }
  int Table_Items_Left() const {
    int n = 0;
    for (const eng::Sprite* item : hub->Table_Items) n += item->visible() ? 1 : 0;
    return n;
  }
  bool Character_Seen() const {
    for (eng::Sprite* s : hub->Kid.All_Sprites())
      if (s->visible() && s->opacity() > 0) return true;
    return hub->Char_Shadow->visible() && hub->Char_Shadow->opacity() > 0;
  }
};

// The whole level on a screen of the design's shape, a taller one and a wider one.
struct ReadyLevel : Ready, ::testing::WithParamInterface<eng::Size> {
  ReadyLevel() : Ready(On_Screen(GetParam())) {}
};

TEST_P(ReadyLevel, ChildPacksTheBagDressesUpAndTheLevelIsComplete) {
  EXPECT_EQ(Level_First_Scene(2, -1), "Redy_View");
  EXPECT_EQ(Direction, 2);
  for (const eng::Node* n :
       d.find_all([](const eng::Node* x) { return dynamic_cast<const eng::Sprite*>(x); })) {
    auto* s = static_cast<const eng::Sprite*>(n);
    EXPECT_FALSE(s->picture_missing()) << s->picture();
  }
  EXPECT_FALSE(Character_Seen());

  // The bag on the table opens bag packing, played by its arrows until it pops itself.
  std::vector<std::string> seen;
  ASSERT_TRUE(ready::Play_By_Arrows(
      d, [&] { return d.top_class() == "DressUp_View"; }, 60.0, &seen))
      << "stuck in " << d.top_class() << " after " << ready::Joined(seen);
  EXPECT_EQ(d.scene_history(),
            (std::vector<std::string>{"Redy_View", "BagPacking_View", "Redy_View", "DressUp_View"}));
  EXPECT_EQ(Table_Items_Left(), 1);
  EXPECT_EQ(hub->Table_Items[0]->tag(), 1);
  EXPECT_EQ(hub->Ready_Cupboard->tag(), 1);

  // Dress-up: the door where the arrow shows, one thumbnail per row, Done.
  d.advance(0.6);
  DressUp_View* dress = d.find<DressUp_View>();
  ASSERT_NE(dress, nullptr);
  auto door = ready::Wait_Arrow(d, 5.0);
  ASSERT_TRUE(door.has_value());
  d.tap(*door);
  d.advance(1.6);
  const int picks[kCloth_Categories] = {2, 4, 1, 5, 3};
  for (int c = 1; c <= kCloth_Categories; ++c) {
    d.tap(On(dress->Thumb(c, picks[c - 1])));
    d.advance(0.3);
  }
  ASSERT_TRUE(dress->Done_Button->visible());
  d.tap(On(dress->Done_Button));
  d.advance(3.6);  // door, View_Done, the pop
  ASSERT_EQ(d.scene_stack(), std::vector<std::string>{"Redy_View"});

  // Back in the room the character fades in wearing the five choices.
  d.advance(0.5);
  for (int c = 1; c <= kCloth_Categories; ++c)
    EXPECT_EQ(hub->Cloth_Sprites[c - 1]->picture(), Cloth_Picture(c, picks[c - 1]));
  d.advance(0.6);
  EXPECT_TRUE(Character_Seen());
  EXPECT_EQ(hub->Char_Body->opacity(), 255);
  EXPECT_EQ(hub->Char_Shadow->opacity(), 255);
  for (eng::Sprite* cloth : hub->Cloth_Sprites) EXPECT_EQ(cloth->opacity(), 255);

  // Then the level is done: the big burst and the level-complete popup.
  d.advance(5.0);
  Setting_Panel* hud = RDYV_STN.get();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
  EXPECT_EQ(hub->Step_CNT, Redy_View::kDone_Step);
  EXPECT_TRUE(In_Order(d.sounds(), {"Tap_Button.mp3", "Bag_open.mp3", "Trash_Object.mp3", "Bag_open.mp3",
                                    "View_Done_Particle.mp3",                    // bag packing done
                                    "Tap_Button.mp3",                            // the cupboard
                                    "Sparkle.mp3", "door_close.mp3", "praise",   // dress-up
                                    "View_Done_Particle.mp3",                    // dress-up done
                                    "View_Done_Particle.mp3", "PanelIn.mp3"}));  // the level
  // Two stations; the bag twice and six drops; the door, five choices and Done.
  EXPECT_EQ(Count(d.host().methods(), "vibrate"), 2 + 8 + 7);
}

INSTANTIATE_TEST_SUITE_P(Screens, ReadyLevel,
                         ::testing::Values(eng::Size{640, 1136}, eng::Size{1080, 2340},
                                           eng::Size{1536, 2048}),
                         [](const ::testing::TestParamInfo<eng::Size>& i) {
                           return std::to_string(static_cast<int>(i.param.w)) + "x" +
                                  std::to_string(static_cast<int>(i.param.h));
                         });

// Each station answers once and only on its own step; the other things never answer.
TEST_F(Ready, OnlyTheStationOfTheStepAnswers) {
  struct Case {
    int step;
    std::vector<int> items;  // table items tapped (1-based)
    bool cupboard;
  };
  const Case cases[] = {{0, {2, 3, 4, 5, 6, 7}, true}, {1, {1, 2, 3, 4, 5, 6, 7}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    if (c.step == 1) {
      ASSERT_EQ(Enter_Station(), "BagPacking_View");
      Station_Done();
    }
    ASSERT_TRUE(ready::Wait_Arrow(d, 4.0).has_value());
    ASSERT_EQ(hub->Step_CNT, c.step);
    const std::size_t sounds = d.sounds().size();
    for (int n : c.items) {
      d.tap(On(hub->Table_Items[n - 1]));  // where it is (or was: taken away, it is hidden)
      d.advance(0.2);
    }
    if (c.cupboard) {
      d.tap(On(hub->Ready_Cupboard));
      d.advance(0.2);
    }
    EXPECT_EQ(d.stage().depth(), 1u);
    EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
    EXPECT_EQ(hub->Ready_Cupboard->tag(), -1);
    EXPECT_EQ(hub->Step_CNT, c.step);
    EXPECT_TRUE(ready::Arrow_Shown(RDYV_Hand.get()));  // the hint stays
  }
}

TEST_F(Ready, HubWaitsUnderEachStationAndCarriesOnOnTheWayBack) {
  // The bag: the hub stands still however long packing takes.
  ASSERT_EQ(Enter_Station(), "BagPacking_View");
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Push);
  d.advance(8.0);
  EXPECT_EQ(hub->Step_CNT, Redy_View::kBag_Step);
  Station_Done();
  for (int i = 1; i < Redy_View::kTable_Items; ++i) EXPECT_FALSE(hub->Table_Items[i]->visible());
  EXPECT_TRUE(hub->Table_Items[0]->visible());
  EXPECT_EQ(Direction, 2);
  // The cupboard's hint about 1.5 s after the return.
  d.advance(1.3);
  EXPECT_FALSE(ready::Arrow_Shown(RDYV_Hand.get()));
  d.advance(0.3);
  EXPECT_TRUE(ready::Arrow_Shown(RDYV_Hand.get()));

  // The cupboard: whatever the index globals hold when dress-up pops is what the character wears.
  ASSERT_EQ(Enter_Station(), "DressUp_View");
  d.advance(8.0);
  EXPECT_FALSE(Character_Seen());
  Top_Indx = 4;
  Bottom_Indx = 3;
  Socks_Indx = 2;
  Shoes_Indx = 1;
  Tie_Indx = 5;
  Direction = 1;  // dress-up's own layout
  Station_Done();
  d.advance(0.35);
  EXPECT_FALSE(Character_Seen());
  d.advance(0.2);  // the rest of the 1 s wait that began under the fade
  EXPECT_TRUE(Character_Seen());
  EXPECT_EQ(Direction, 2);
  const int worn[] = {4, 3, 2, 1, 5};
  for (int c = 1; c <= kCloth_Categories; ++c)
    EXPECT_EQ(hub->Cloth_Sprites[c - 1]->picture(), Cloth_Picture(c, worn[c - 1]));
  // View_Done about 3 s after the fade-in starts, then the popup 2 s later.
  d.advance(2.8);
  EXPECT_EQ(Count(d.sounds(), "View_Done_Particle.mp3"), 0);
  d.advance(0.4);
  EXPECT_EQ(Count(d.sounds(), "View_Done_Particle.mp3"), 1);
  EXPECT_FALSE(RDYV_STN->Complete_Shown);
  d.advance(2.2);
  EXPECT_TRUE(RDYV_STN->Complete_Shown);
}

// A number no thumbnail has (dress-up never left one) still dresses the character: in item 1.
TEST_F(Ready, ItemNumbersOutsideTheWardrobeWearTheFirstItem) {
  ASSERT_EQ(Enter_Station(), "BagPacking_View");
  Station_Done();
  ASSERT_EQ(Enter_Station(), "DressUp_View");
  const int given[kCloth_Categories] = {0, 6, -1, 5, 100};
  const int worn[kCloth_Categories] = {1, 1, 1, 5, 1};
  for (int c = 1; c <= kCloth_Categories; ++c) *Chosen_Item(c) = given[c - 1];
  Station_Done();
  d.advance(1.2);
  for (int c = 1; c <= kCloth_Categories; ++c) {
    EXPECT_EQ(hub->Cloth_Sprites[c - 1]->picture(), Cloth_Picture(c, worn[c - 1]));
    EXPECT_FALSE(hub->Cloth_Sprites[c - 1]->picture_missing());
  }
}

}  // namespace
