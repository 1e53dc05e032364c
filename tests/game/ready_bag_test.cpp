// Bag packing, pushed over the ready room and played the way a child would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/ready/BagPacking_View.h"
#include "levels/ready/Redy_View.h"
#include "support/driver.h"
#include "tests/game/morning_closeup_play.h"
#include "tests/game/ready_play.h"

namespace {

using closeup::Count;
using closeup::In_Order;
using eng::Vec2;

struct Bag : ::testing::Test {
  Driver d;
  Redy_View* hub = nullptr;
  BagPacking_View* v = nullptr;

  void SetUp() override {
    d.start("Redy_View");
    hub = d.find<Redy_View>();
    ASSERT_NE(hub, nullptr);
    std::vector<std::string> seen;
    ASSERT_TRUE(ready::Play_By_Arrows(
        d, [&] { return d.stage().depth() == 2; }, 5.0, &seen))
        << ready::Joined(seen);
    d.advance(0.6);  // the fade
    v = d.find<BagPacking_View>();
    ASSERT_NE(v, nullptr);
  }
  // Waits for the step's hint and returns where the arrow points.
  Vec2 Hint() {
    auto at = ready::Wait_Arrow(d, 3.0);
    EXPECT_TRUE(at.has_value()) << "no hint at step " << v->Step_CNT;
    return at.value_or(Vec2{});
  }
  Vec2 On(const eng::Node* n) const { return n->world_box().center(); }
  void Open_Bag() {
    d.advance(1.1);
    d.tap(Hint());
    d.advance(1.1);
    ASSERT_EQ(v->Step_CNT, BagPacking_View::kPack_Step);
  }
  // A point on thing n (1-based) off the other things: they overlap on the table, and where they
  // do, the lower number is picked up.
  Vec2 On_Item(int n) const {
    const eng::Rect box = v->Pack_Items[n - 1]->world_box();
    for (float fy = 0.5f; fy > 0.0f; fy -= 0.05f) {
      for (float fx : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f, 0.1f, 0.9f}) {
        for (float sy : {fy, 1.0f - fy}) {
          const Vec2 p{box.min_x() + box.size.w * fx, box.min_y() + box.size.h * sy};
          bool clear = true;
          for (int k = 0; k < BagPacking_View::kItems; ++k)
            clear = clear && (k == n - 1 || !v->Pack_Items[k]->world_box().contains(p));
          if (clear) return p;
        }
      }
    }
    ADD_FAILURE() << "thing " << n << " is covered by the others";
    return box.center();
  }
  // Drags thing n from the table into the bag's mouth.
  void Pack(int n) {
    d.drag({On_Item(n), Vec2{452, 700}}, 0.5);
    d.advance(1.1);
  }
  bool Hint_On(const eng::Node* n) {
    const Vec2 at = Hint();
    return n->world_box().contains(at);
  }
};

TEST_F(Bag, ChildOpensTheBagPacksTheSixThingsAndClosesIt) {
  EXPECT_EQ(BAG_SELECT, 1);
  EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"Redy_View", "BagPacking_View"}));
  EXPECT_EQ(Direction, 2);
  for (const eng::Node* n :
       d.find_all([](const eng::Node* x) { return dynamic_cast<const eng::Sprite*>(x); })) {
    auto* s = static_cast<const eng::Sprite*>(n);
    EXPECT_FALSE(s->picture_missing()) << s->picture();
  }
  EXPECT_TRUE(v->Bag_Flap->visible());

  std::vector<std::string> seen;
  ASSERT_TRUE(ready::Play_By_Arrows(
      d, [&] { return d.stage().depth() == 1; }, 40.0, &seen))
      << "stuck at step " << v->Step_CNT << " after " << ready::Joined(seen);
  // One tap to open, six things carried, one tap to close.
  EXPECT_EQ(seen.size(), 8u) << ready::Joined(seen);
  EXPECT_EQ(d.top_class(), "Redy_View");
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Pop);

  EXPECT_TRUE(In_Order(d.sounds(), {"Tap_Button.mp3", "Bag_open.mp3",                           // open
                                    "Tap_Button.mp3", "Trash_Object.mp3", "tool_particle.mp3",  // 1st
                                    "Trash_Object.mp3", "Trash_Object.mp3", "praise",           // 3rd
                                    "Trash_Object.mp3", "Trash_Object.mp3",                     // 5th
                                    "praise", "Trash_Object.mp3",  // the 6th: praise as it drops in
                                    "Tap_Button.mp3", "Bag_open.mp3", "View_Done_Particle.mp3"}));
  int praise = 0;
  for (const std::string& s : d.sounds()) praise += closeup::Is_Praise(s) ? 1 : 0;
  EXPECT_EQ(praise, 2);  // at the third thing and after the sixth
  EXPECT_EQ(Count(d.sounds(), "Trash_Object.mp3"), 6);
  EXPECT_EQ(Count(d.host().methods(), "vibrate"), 1 + 2 + 6);  // hub tap, two bag taps, six drops
}

TEST_F(Bag, EveryThingOnTheTableIsWhollyOnTheScreenAndOnTheTable) {
  const eng::Rect table = v->Pack_Table->world_box();
  for (int i = 0; i < BagPacking_View::kItems; ++i) {
    SCOPED_TRACE(i + 1);
    const eng::Rect box = v->Pack_Items[static_cast<std::size_t>(i)]->world_box();
    EXPECT_GE(box.min_x(), 0.0f);
    EXPECT_LE(box.max_x(), 640.0f);
    EXPECT_GE(box.center().x, table.min_x());
    EXPECT_LE(box.center().x, table.max_x());
  }
}

TEST_F(Bag, ThingsDropInOnceAndComeToRestInsideTheBag) {
  Open_Bag();
  Pack(2);
  EXPECT_EQ(v->Items_Packed, 1);
  EXPECT_EQ(v->Pack_Items[1]->tag(), 1);
  EXPECT_EQ(v->Bag_Contents[1]->tag(), 1);
  EXPECT_TRUE(v->Bag_Contents[1]->visible());
  EXPECT_EQ(v->Bag_Contents[1]->position(), BagPacking_View::Bag_Target);
  EXPECT_FALSE(v->Pack_Items[1]->visible());
  EXPECT_FALSE(v->Tool_Cursor->visible());
  // The packed thing's empty place on the table picks nothing up.
  d.touch_down(On_Item(2));
  EXPECT_FALSE(v->Tool_Active);
  d.touch_up(On_Item(2));
  // Carried back and forth across the mouth, a thing counts once.
  d.drag({On_Item(1), Vec2{452, 700}, Vec2{200, 600}, Vec2{452, 700}}, 1.0);
  d.advance(1.1);
  EXPECT_EQ(v->Items_Packed, 2);
  EXPECT_EQ(v->Step_CNT, BagPacking_View::kPack_Step);
}

// In any order; the hint always shows the lowest-numbered thing still on the table.
TEST_F(Bag, HintShowsTheFirstThingLeftWhateverTheOrder) {
  Open_Bag();
  const int order[] = {3, 1, 6, 2, 5};
  const int hinted_after[] = {1, 2, 2, 4, 4};
  EXPECT_TRUE(Hint_On(v->Pack_Items[0]));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("packed " + std::to_string(order[i]));
    Pack(order[i]);
    EXPECT_TRUE(Hint_On(v->Pack_Items[hinted_after[i] - 1]));
  }
  Pack(4);
  EXPECT_EQ(v->Items_Packed, 6);
  d.advance(1.0);
  EXPECT_EQ(v->Step_CNT, BagPacking_View::kClose_Step);
  EXPECT_TRUE(Hint_On(v->School_Bag));
}

TEST_F(Bag, ThingLetGoOutsideTheMouthFliesBackAndTheHintReturns) {
  Open_Bag();
  const Vec2 home = v->Pack_Items[0]->position();
  d.drag({On_Item(1), Vec2{300, 300}}, 0.4);
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_EQ(d.sounds().back(), "Tool_Exit.mp3");
  EXPECT_FALSE(v->Pack_Items[0]->visible());
  d.advance(0.45);
  EXPECT_FALSE(ready::Arrow_Shown(BGPKNGZV_Hand.get()));
  d.advance(0.1);
  EXPECT_TRUE(v->Pack_Items[0]->visible());
  EXPECT_FALSE(v->Tool_Cursor->visible());
  EXPECT_EQ(v->Tool_Cursor->position(), home);
  EXPECT_TRUE(Hint_On(v->Pack_Items[0]));
  EXPECT_EQ(v->Items_Packed, 0);
  EXPECT_EQ(v->Pack_Items[0]->tag(), -1);
}

// Taps that must do nothing, each at the moment it could be tried.
TEST_F(Bag, TapsOutOfTurnDoNothing) {
  d.advance(1.1);
  // Before the bag is open, a thing stays on the table.
  d.touch_down(On_Item(1));
  EXPECT_FALSE(v->Tool_Active);
  d.touch_up(On_Item(1));
  EXPECT_EQ(v->Step_CNT, BagPacking_View::kOpen_Step);

  // With the settings popup open, the bag stays shut.
  BGPKNGZV_STN->Open_Setting_Popup();
  d.advance(0.6);
  d.tap(On(v->School_Bag));
  EXPECT_EQ(v->School_Bag->tag(), -1);
  BGPKNGZV_STN->Close_Setting_Popup();
  d.advance(1.0);
  ASSERT_FALSE(PopupOpen);

  d.tap(Hint());
  d.advance(1.1);
  // While packing, tapping the bag neither closes it nor counts a thing.
  Pack(1);
  const std::size_t sounds = d.sounds().size();
  d.tap(On(v->School_Bag));
  d.advance(1.1);
  EXPECT_EQ(v->School_Bag->tag(), 1);
  EXPECT_FALSE(v->Bag_Flap->visible());
  EXPECT_EQ(Count(d.sounds_since(sounds), "Bag_open.mp3"), 0);
  EXPECT_EQ(v->Step_CNT, BagPacking_View::kPack_Step);
  for (int n = 2; n <= 6; ++n) Pack(n);
  d.advance(1.0);
  ASSERT_EQ(v->Step_CNT, BagPacking_View::kClose_Step);
  d.tap(Hint());
  EXPECT_EQ(v->School_Bag->tag(), 2);
  EXPECT_TRUE(v->Bag_Flap->visible());
  // Closed: a second tap does nothing more.
  d.advance(0.2);
  d.tap(On(v->School_Bag));
  EXPECT_EQ(v->School_Bag->tag(), 2);
  d.advance(0.9);
  EXPECT_EQ(v->Step_CNT, BagPacking_View::kDone_Step);
}

}  // namespace
