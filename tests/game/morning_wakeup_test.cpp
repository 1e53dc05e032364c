// The wake-up scene played the way a child would: tap where the hint hand points.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "levels/morning/WakeUp_View.h"
#include "support/driver.h"

namespace {

int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

struct WakeUp : ::testing::Test {
  Driver d;
  WakeUp_View* view = nullptr;
  void SetUp() override {
    d.start("WakeUp_View");
    view = d.find<WakeUp_View>();
    ASSERT_NE(view, nullptr);
  }
  // Taps the centre of a child of the scene layer (its box, in layer space == design space here).
  void Tap(eng::Node* n) { d.tap(n->world_box().center()); }
};

TEST_F(WakeUp, AlarmRingsUntilTheClockIsTapped) {
  d.advance(2.0);
  const int rings = Count(d.sounds(), "AlarmSound.mp3");
  EXPECT_GE(rings, 4);  // every 0.4 s
  EXPECT_LE(rings, 6);
  Tap(view->Blanket);  // out of turn: nothing
  d.advance(0.1);
  EXPECT_EQ(view->Blanket_Count, 1);
  Tap(view->Alarm_Clock);
  d.advance(0.1);
  EXPECT_EQ(view->Alarm_Clock->tag(), 1);
  const int after = Count(d.sounds(), "AlarmSound.mp3");
  d.advance(2.0);
  EXPECT_EQ(Count(d.sounds(), "AlarmSound.mp3"), after);
}

TEST_F(WakeUp, FourStepsLeadToTheBathroom) {
  d.advance(1.0);
  Tap(view->Alarm_Clock);
  d.advance(3.0);
  ASSERT_EQ(view->Step_CNT, 1);
  // A tap closer than 0.5 s to the last one is dropped (input is off).
  Tap(view->Blanket);
  d.advance(0.2);
  Tap(view->Blanket);
  d.advance(0.6);
  EXPECT_EQ(view->Blanket_Count, 2);
  for (int i = 0; i < 4; ++i) {
    Tap(view->Blanket);
    d.advance(0.7);
  }
  EXPECT_EQ(view->Blanket_Count, 6);
  EXPECT_EQ(view->Blanket->picture(), "WKP_BlanketAnim_6.png");
  d.advance(1.0);
  ASSERT_EQ(view->Step_CNT, 2);
  Tap(view->Sleeping_Child);
  d.advance(2.5);
  ASSERT_EQ(view->Step_CNT, 3);
  EXPECT_EQ(view->Awake_Child->opacity(), 255);
  Tap(view->Awake_Child);
  d.advance(5.0);
  EXPECT_EQ(view->Step_CNT, 4);
  const auto sounds = d.sounds();
  EXPECT_GE(Count(sounds, "Baby_Happy_2.mp3"), 1);
  EXPECT_GE(Count(sounds, "tool_particle.mp3"), 2);
  d.advance(4.0);
  EXPECT_EQ(d.top_class(), "Bathroom_View");
}

}  // namespace
