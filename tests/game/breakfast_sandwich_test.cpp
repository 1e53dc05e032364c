// The sandwich, pushed over the breakfast table and built the way a child would: pick up the
// piece where the hint starts and put it on the spot that blinks, sixteen pieces in seven layers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/breakfast/BreakFast_View.h"
#include "levels/breakfast/Sandwich_View.h"
#include "support/driver.h"
#include "tests/game/breakfast_kitchen_play.h"

namespace {

using namespace breakfast;
using S = Sandwich_View;

struct BreakfastSandwich : ::testing::Test {
  Driver d;
  S* v = nullptr;

  void SetUp() override {
    d.start("BreakFast_View");
    d.advance(1.0);
    BreakFast_View* table = d.find<BreakFast_View>();
    ASSERT_NE(table, nullptr);
    Finger(d, table).Tap(Box_In(table, table->Thinking_Popup).center());
    d.advance(0.3);
    v = d.find<S>();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(d.top_class(), "Sandwich_View");
  }
  Hint Hand_Hint() {
    return Read_Hint(d, [] { return SNDWV_Hand.get(); });
  }
  Vec2 On(const eng::Node* n) const { return Box_In(v, n).center(); }
  eng::Sprite* Target(int layer, int n) const { return v->Layers[layer].Targets[n]; }
  eng::Sprite* Piece(int layer, int n) const { return v->Layers[layer].Tray_Pieces[n]; }
  void Place_By_Hint() { Place_Sandwich_Piece(d, v); }
  void Play_To(int step) {
    d.advance(1.6);
    while (v->Step_CNT < step) {
      Place_By_Hint();
      d.advance(0.6);  // the last piece of a layer sends the tray away and brings the next
    }
    d.advance(0.6);
  }
};

TEST_F(BreakfastSandwich, TheChildBuildsItLayerByLayerAndGoesBackToTheTable) {
  const std::size_t sounds = d.sounds().size();
  EXPECT_EQ(Direction, 1);
  d.advance(1.6);
  EXPECT_EQ(v->Ingredient_Tray->position(), Vec2(488, 88));
  EXPECT_EQ(Piece(S::kBottom_Bread, 0)->position(), Vec2(480, 88));

  int placed = 0;
  for (int step = S::kBottom_Bread; step <= S::kTop_Bread; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(v->Step_CNT, step);
    const S::Layer& layer = v->Layers[step];
    for (int n = 0; n < layer.Pieces; ++n) {
      Place_By_Hint();
      ++placed;
      // The piece lies on the sandwich, white again; input waits for the next hint.
      EXPECT_FALSE(d.engine().input().enabled());
      EXPECT_FALSE(v->Tool_Cursor->visible());
      d.advance(0.45);
    }
    for (const eng::Sprite* t : layer.Targets) {
      if (!t) continue;
      EXPECT_EQ(t->tag(), 1);
      EXPECT_TRUE(t->visible());
      EXPECT_EQ(t->color(), (eng::Color{255, 255, 255}));
    }
    d.advance(0.6);
  }
  EXPECT_EQ(placed, 16);
  EXPECT_EQ(v->Step_CNT, S::kLayers);
  EXPECT_EQ(Count(d.sounds_since(sounds), "tool_particle.mp3"), 16);
  EXPECT_EQ(Praises(d.sounds_since(sounds)), 0);
  EXPECT_EQ(d.host().count("vibrate"), 16u + 1u);  // and the bubble's tap on the table

  // The big burst after 1.5 s, and 2 s later back on the table with the sandwich on it.
  d.advance(1.6);
  EXPECT_EQ(Count(d.sounds_since(sounds), "View_Done_Particle.mp3"), 1);
  EXPECT_FALSE(SNDWV_STN->Settings_Btn->visible());
  EXPECT_EQ(d.top_class(), "Sandwich_View");
  d.advance(2.0);
  EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"BreakFast_View"}));
  EXPECT_TRUE(d.engine().input().enabled());
  d.advance(1.0);
  EXPECT_TRUE(d.find<BreakFast_View>()->Sandwich_Item->visible());
}

TEST_F(BreakfastSandwich, APieceLetGoOffItsSpotGoesBackToTheTray) {
  struct Case {
    const char* name;
    int step, layer, piece;
    std::function<Vec2(BreakfastSandwich&)> drop;  // where the piece's middle is let go
  };
  const std::vector<Case> cases = {
      {"bread on the table's edge", S::kBottom_Bread, S::kBottom_Bread, 0,
       [](BreakfastSandwich&) { return Vec2(100, 700); }},
      // Slice 3 over spot 1, which is free too: only its own spot takes it.
      {"cucumber 3 on spot 1", S::kCucumber, S::kCucumber, 2,
       [](BreakfastSandwich& t) { return t.On(t.Target(S::kCucumber, 0)); }},
      {"cabbage beside the dish", S::kCabbage, S::kCabbage, 0,
       [](BreakfastSandwich&) { return Vec2(600, 600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play_To(c.step);
    ASSERT_EQ(v->Step_CNT, c.step);
    eng::Sprite* piece = Piece(c.layer, c.piece);
    eng::Sprite* spot = Target(c.layer, c.piece);
    const Vec2 home = piece->position();
    Finger f(d, v);
    f.Down(On(piece));
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_TRUE(spot->visible());
    Carry_Onto(
        f, v, [&] { return c.drop(*this); }, 1.5);
    ASSERT_TRUE(v->Tool_Active) << "taken off its own spot";
    const std::size_t sounds = d.sounds().size();
    f.Up();
    EXPECT_EQ(Count(d.sounds_since(sounds), "Tool_Exit.mp3"), 1);
    EXPECT_FALSE(spot->visible());
    EXPECT_FALSE(spot->is_running_action());
    d.advance(0.5);
    EXPECT_EQ(v->Tool_Cursor->position(), home);
    EXPECT_FALSE(v->Tool_Cursor->visible());
    EXPECT_TRUE(piece->visible());
    EXPECT_EQ(spot->tag(), -1);
    EXPECT_EQ(v->Step_CNT, c.step);
    EXPECT_EQ(v->Layers[c.layer].Placed_Count, 0);
    // The hint comes back, and the piece still goes on its own spot.
    const Hint h = Hand_Hint();
    EXPECT_EQ(h.kind, Hint::Slide);
    f.Down(On(piece));
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_TRUE(Carry_Onto(f, v, [&] { return On(spot); }));
    f.Up();
    EXPECT_EQ(spot->tag(), 1);
    d.start("BreakFast_View");
    SetUp();
  }
}

TEST_F(BreakfastSandwich, TheHintOfASliceLayerLeadsFromTheTrayToTheFirstFreeSpot) {
  Play_To(S::kTomato);
  // The child takes slice 3 first: it goes on spot 3, and the hint still shows spot 1.
  Finger f(d, v);
  f.Down(On(Piece(S::kTomato, 2)));
  ASSERT_TRUE(v->Tool_Active);
  EXPECT_TRUE(Carry_Onto(f, v, [&] { return On(Target(S::kTomato, 2)); }));
  f.Up();
  EXPECT_EQ(v->Layers[S::kTomato].Placed_Count, 1);
  const Hint h = Hand_Hint();
  ASSERT_EQ(h.kind, Hint::Slide);
  // It starts on the slice that belongs there (the tray's middle lies between the slices) and
  // ends where the finger puts that slice onto the spot.
  EXPECT_LT(h.from.distance(Piece(S::kTomato, 0)->position()), 0.01f);
  EXPECT_TRUE(Box_In(v, Piece(S::kTomato, 0)).contains(h.from));
  const eng::Rect spot = Box_In(v, Target(S::kTomato, 0));
  EXPECT_LT(h.to.distance(spot.center() + Vec2(0, 30 - spot.size.h * 0.5f)), 0.01f);
  EXPECT_TRUE(spot.contains(h.to)) << "the slide ends on the spot";
}

TEST_F(BreakfastSandwich, EveryPieceGoesDownWhereTheHandsSlideEnds) {
  // The child picks each piece up where the slide starts and puts the finger where it ends, in
  // one quick move: the whole sandwich gets built that way.
  d.advance(1.6);
  int placed = 0;
  for (int i = 0; i < 40 && v->Step_CNT < S::kLayers; ++i) {
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Slide) << "step " << v->Step_CNT;
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active) << "step " << v->Step_CNT;
    f.Move(h.to);
    EXPECT_FALSE(v->Tool_Active) << "step " << v->Step_CNT << ": not put down where the hand showed";
    f.Up();
    ++placed;
    d.advance(1.2);
  }
  EXPECT_EQ(v->Step_CNT, S::kLayers);
  EXPECT_EQ(placed, 16);
}

}  // namespace
