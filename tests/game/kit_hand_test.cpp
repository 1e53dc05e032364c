// The hint hand's gestures, followed over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kit/Hand_Indication.h"
#include "support/driver.h"

namespace {

// Runs the hint hand's gestures on a controlled clock and compares the position, opacity, scale
// and rotation of its sprites with the path each gesture should take. The fixture puts one hand
// into a bare scene and counts time from the start of the gesture, so a test that times a later
// gesture resets that clock. Slow paths are checked at a few chosen times, while peaks and
// unwanted jumps are looked for frame by frame. The park point is where hidden sprites rest, so
// many checks use it to tell that a gesture is over.
constexpr eng::Vec2 kPark = Hand_Indication::Park_Point;

class HandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<eng::Scene>("Hand_Test");
    // The scene owns the hand; the fixture keeps a plain pointer, taken before the scene is moved
    // into the driver and valid as long as the scene lives.
    hand = scene->add(Hand_Indication::create());
    d.start(std::move(scene));
    start = d.time();
  }
  // Advances to `t` seconds after the gesture was started.
  void at(double t) { d.advance(start + t - d.time()); }
  void restart_clock() { start = d.time(); }

  Driver d;
  Hand_Indication* hand = nullptr;
  double start = 0;
};

void ExpectNear(eng::Vec2 got, eng::Vec2 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST_F(HandTest, EverySpriteStartsParkedAndInvisible) {
  for (eng::Sprite* s : {hand->Hand_Sprite, hand->Ring_Sprite, hand->Ring2_Sprite, hand->Arrow_Sprite}) {
    EXPECT_EQ(s->position(), kPark);
    EXPECT_FALSE(s->is_running_action());
  }
  EXPECT_EQ(hand->Hand_Sprite->opacity(), 0);
  EXPECT_EQ(hand->Hand_Sprite->scale_x(), 0.0f);
  EXPECT_EQ(hand->Hand_Sprite->anchor(), eng::Vec2(0.6f, 1.0f));
  EXPECT_EQ(hand->Ring_Sprite->opacity(), 0);
  EXPECT_EQ(hand->Ring2_Sprite->opacity(), 0);
  EXPECT_FALSE(hand->Arrow_Sprite->visible());
  EXPECT_EQ(hand->Arrow_Sprite->anchor(), eng::Vec2(0.5f, 0.0f));
}

TEST_F(HandTest, StandardTapHintWaitsThenPulsesUntilHidden) {
  const eng::Vec2 target{200, 300};
  // Rotation and scale are set at once, while position and opacity change after the 0.15 s wait.
  // That is why the hand is still parked at 0.10 s and on the target at 0.20 s.
  hand->TapEffect(target, 0.15f, 0.5f, -1, -180);
  eng::Sprite* s = hand->Hand_Sprite;
  EXPECT_EQ(s->rotation(), -180.0f);
  EXPECT_EQ(s->scale_x(), 0.5f);
  EXPECT_EQ(s->opacity(), 0);

  at(0.10);
  EXPECT_EQ(s->position(), kPark) << "still waiting";
  EXPECT_EQ(s->opacity(), 0);
  at(0.20);
  EXPECT_EQ(s->position(), target);
  EXPECT_EQ(s->opacity(), 255);
  // A press makes the hand 0.1 smaller: 0.5 goes down to 0.4, then back to 0.5.
  at(0.45);
  EXPECT_NEAR(s->scale_x(), 0.4f, 0.02f) << "pressed";
  at(0.75);
  EXPECT_NEAR(s->scale_x(), 0.5f, 0.02f) << "released";
  at(30.0);
  EXPECT_TRUE(s->is_running_action()) << "-1 repeats until hidden";
  EXPECT_EQ(s->position(), target);

  hand->HideHand();
  EXPECT_FALSE(s->is_running_action());
  EXPECT_EQ(s->position(), kPark);
  EXPECT_EQ(s->opacity(), 0);
}

TEST_F(HandTest, PressedSizeIsWorkedOutInDoublePrecision) {
  // 0.23 - 0.1 in double, stored as float, differs from the float subtraction.
  const float scale = 0.23f;
  const float pressed = static_cast<float>(static_cast<double>(scale) - 0.1);
  ASSERT_NE(pressed, scale - 0.1f);

  hand->TapEffect({100, 100}, 0.0f, scale, 1, 0);
  float lowest = scale;
  // The smallest scale is reached at one moment of the tap, so it is searched for after each frame
  // instead of at a guessed time.
  for (int i = 0; i < 60; ++i) {
    d.step();
    lowest = std::min(lowest, hand->Hand_Sprite->scale_x());
  }
  // Exact equality is meant. A tolerance would also accept the result of the float subtraction,
  // which is what this test tells apart.
  EXPECT_EQ(lowest, pressed);
  // A tap that ran out is not parked: it stays where it tapped.
  EXPECT_FALSE(hand->Hand_Sprite->is_running_action());
  EXPECT_EQ(hand->Hand_Sprite->position(), eng::Vec2(100, 100));
  EXPECT_EQ(hand->Hand_Sprite->scale_x(), scale);
}

TEST_F(HandTest, SecondTapReplacesTheFirst) {
  const eng::Vec2 first{100, 100}, second{500, 900};
  hand->TapEffect(first, 0.15f, 0.5f, -1, -180);
  at(0.3);
  ASSERT_EQ(hand->Hand_Sprite->position(), first);

  hand->TapEffect(second, 0.15f, 0.5f, -1, -180);
  // One action, not two: the first tap must be stopped before the second begins, or both would
  // move the same sprite.
  EXPECT_EQ(hand->Hand_Sprite->running_actions(), 1u);
  EXPECT_EQ(hand->Hand_Sprite->opacity(), 0);
  EXPECT_EQ(hand->Hand_Sprite->position(), kPark);
  restart_clock();
  // Checked on each frame, since a leftover of the repeating first tap could bring the hand back
  // for a short moment and be gone by the end.
  for (int i = 0; i < 120; ++i) {
    d.step();
    ASSERT_NE(hand->Hand_Sprite->position(), first) << "the first tap came back";
  }
  EXPECT_EQ(hand->Hand_Sprite->position(), second);
  EXPECT_EQ(hand->Hand_Sprite->opacity(), 255);
}

// Where the sprite should be at t seconds after the gesture began.
struct Checkpoint {
  double t;
  eng::Vec2 pos;
  int opacity;  // -1: not checked
};

// One gesture with its expected path. The arrow flag picks the sprite to follow, and parked_by is
// a time by which the gesture must be over and the sprite back at rest.
struct GestureCase {
  const char* name;
  std::function<void(Hand_Indication*)> run;
  bool arrow;
  std::vector<Checkpoint> points;
  double parked_by;
};

TEST_F(HandTest, FiniteGesturesFollowTheirPathAndPark) {
  const eng::Vec2 a{100, 100}, b{300, 100}, c{300, 300}, e{100, 300};
  // The times follow from the arguments. TowWayMove waits 0.2 s and takes 1 s each way, so between
  // x = 100 and x = 300 it is at 200 at 0.7 s, at 300 at 1.2 s and at 200 again at 1.7 s.
  const std::vector<GestureCase> cases = {
      {"OneWayMove",
       [&](Hand_Indication* h) { h->OneWayMove(a, b, 0, 0.2f, 0.5f, 1); },
       false,
       {{0.1, a, 0}, {0.7, {200, 100}, 255}, {1.3, b, -1}},
       1.8},
      {"TowWayMove",
       [&](Hand_Indication* h) { h->TowWayMove(a, b, 0, 0.2f, 0.5f, 1); },
       false,
       {{0.1, a, 0}, {0.7, {200, 100}, 255}, {1.2, b, 255}, {1.7, {200, 100}, 255}},
       2.3},
      {"FourMove",
       [&](Hand_Indication* h) { h->FourMove(a, b, c, e, 0, 0.2f, 0.5f, 1); },
       false,
       {{0.1, kPark, 0}, {0.7, {200, 100}, 255}, {1.5, {300, 200}, 255}, {2.3, {200, 300}, 255}},
       3.6},
      {"Arrow1Indi sideways",
       [&](Hand_Indication* h) {
         h->Arrow1Indi({200, 200}, 0.1f, 1.0f, 45.0f, 1, true);
       },
       true,
       {{0.05, {200, 200}, -1}, {0.2, {205, 200}, -1}, {0.3, {210, 200}, -1}, {0.4, {205, 200}, -1}},
       0.6},
  };
  for (const GestureCase& gc : cases) {
    SCOPED_TRACE(gc.name);
    // Both sprites are put away before each row and the clock is reset, so a row starts from rest
    // whichever gesture ran before it.
    hand->HideHand();
    hand->HideArrow1();
    restart_clock();
    gc.run(hand);
    eng::Sprite* s = gc.arrow ? hand->Arrow_Sprite : hand->Hand_Sprite;
    for (const Checkpoint& p : gc.points) {
      at(p.t);
      // A slide of 200 units in 1 s covers 4 units in 0.02 s, so the tolerance forgives a small
      // timing error but not a wrong path.
      ExpectNear(s->position(), p.pos, 4.0f, "t=" + std::to_string(p.t));
      if (p.opacity >= 0) {
        EXPECT_EQ(s->opacity(), p.opacity) << "t=" << p.t;
      }
    }
    at(gc.parked_by);
    EXPECT_FALSE(s->is_running_action());
    EXPECT_EQ(s->position(), kPark);
    // The two sprites are hidden in different ways: the arrow by its visible flag, the hand by an
    // opacity of 0.
    if (gc.arrow) {
      EXPECT_FALSE(s->visible());
    } else {
      EXPECT_EQ(s->opacity(), 0);
    }
  }
}

TEST_F(HandTest, ArrowJumpsInPlaceAndShowsOnlyAfterItsDelay) {
  hand->Arrow1Indi({200, 200}, 0.1f, 0.5f, 180.0f, 1, false);
  eng::Sprite* s = hand->Arrow_Sprite;
  EXPECT_EQ(s->rotation(), 180.0f);
  EXPECT_EQ(s->scale_x(), 0.5f);
  at(0.05);
  EXPECT_FALSE(s->visible());
  float highest = 0;
  for (int i = 0; i < 24; ++i) {
    // The jump's top lasts an instant, so the highest y is gathered over 24 frames; x must not
    // change on any of them. From 200 the arrow should rise 10 units, to about 210.
    d.step();
    EXPECT_NEAR(s->x(), 200.0f, 0.01f);
    highest = std::max(highest, s->y());
  }
  EXPECT_TRUE(s->visible());
  EXPECT_NEAR(highest, 210.0f, 1.0f);
  at(0.6);
  EXPECT_EQ(s->position(), kPark);
  EXPECT_FALSE(s->visible());
}

// Both run without end, so whatever stops one of them must come from a call. Each is hidden or
// restarted in turn while the other is checked to be still running.
TEST_F(HandTest, HandAndArrowAreIndependent) {
  hand->OneWayMove({0, 0}, {100, 0}, 0, 0.0f, 0.5f, -1);
  hand->Arrow1Indi({300, 300}, 0.0f, 1.0f, 0.0f, -1, true);
  at(20.0);
  EXPECT_TRUE(hand->Hand_Sprite->is_running_action()) << "-1 keeps sliding";
  EXPECT_TRUE(hand->Arrow_Sprite->is_running_action());

  hand->HideArrow1();
  EXPECT_TRUE(hand->Hand_Sprite->is_running_action());
  hand->Arrow1Indi({300, 300}, 0.0f, 1.0f, 0.0f, -1, true);
  hand->TapEffect({50, 50}, 0.0f, 0.5f, -1, 0);
  EXPECT_TRUE(hand->Arrow_Sprite->is_running_action()) << "a hand gesture leaves the arrow alone";
  hand->HideHand();
  EXPECT_TRUE(hand->Arrow_Sprite->is_running_action());
  hand->HideRound1();
  hand->HideRound2();
  EXPECT_EQ(hand->Ring_Sprite->position(), kPark);
  EXPECT_EQ(hand->Ring2_Sprite->position(), kPark);
}

}  // namespace
