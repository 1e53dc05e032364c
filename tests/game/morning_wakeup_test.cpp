// The wake-up scene played the way a child would: tap where the hint hand points.
#include <gtest/gtest.h>

#include <cmath>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/morning/WakeUp_View.h"
#include "support/driver.h"
#include "tests/game/morning_play.h"

namespace {

using namespace morning;

struct WakeUp : ::testing::Test {
  Driver d;
  WakeUp_View* view = nullptr;
  Hand_Of hand = [] { return WKPV_Hand.get(); };

  void SetUp() override {
    d.start("WakeUp_View");
    view = d.find<WakeUp_View>();
    ASSERT_NE(view, nullptr);
  }
  // Taps the centre of a node's box on screen.
  void Tap(eng::Node* n) { d.tap(n->world_box().center()); }
  // Plays by the hints until step `step` shows its hint.
  void Play_To(int step) {
    Play_Log log;
    ASSERT_TRUE(Play_Until(
        d, hand, [&] { return view->Step_CNT == step && Hand_Shown(WKPV_Hand.get()); }, 30.0, &log))
        << "stuck at step " << view->Step_CNT << "; " << Describe(log);
  }
  std::vector<double> Ring_Times() const {
    std::vector<double> t;
    for (const auto& e : d.audio().effects)
      if (e.file == "AlarmSound.mp3") t.push_back(e.time);
    return t;
  }
};

TEST_F(WakeUp, ChildPlaysByTheHintsToTheBathroom) {
  Play_Log log;
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return view->Step_CNT == 4; }, 40.0, &log))
      << "stuck at step " << view->Step_CNT << "; " << Describe(log);
  // The clock, five blanket taps, the sleeping child and the awake child: every hint a tap.
  EXPECT_EQ(log.seen.size() - log.retries.size(), 8u) << Describe(log);
  for (const std::string& s : log.seen) EXPECT_EQ(s.rfind("tap", 0), 0u) << s;
  EXPECT_EQ(view->Blanket_Count, 6);
  EXPECT_EQ(view->Blanket->picture(), "WKP_BlanketAnim_6.png");
  EXPECT_EQ(view->Sleeping_Child->opacity(), 0);
  EXPECT_EQ(view->Awake_Child->opacity(), 255);
  for (eng::Node* n :
       {static_cast<eng::Node*>(view->Alarm_Clock), static_cast<eng::Node*>(view->Blanket),
        static_cast<eng::Node*>(view->Sleeping_Child), static_cast<eng::Node*>(view->Awake_Child)})
    EXPECT_EQ(n->tag(), 1);

  d.advance(3.6);  // View_Done after 1 s, the bathroom 2 s later, a 0.5 s fade
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Bathroom_View"});
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Replace);
  EXPECT_EQ(Step_Sounds(d.sounds()),
            (std::vector<std::string>{"praise", "tool_particle.mp3", "praise", "tool_particle.mp3",
                                      "Baby_Happy_2.mp3", "View_Done_Particle.mp3"}));
}

// Once awake the child looks out with open eyes: its eyelids show only in a blink, a quarter
// of a second in every 3.25 s, never while it fades in.
TEST_F(WakeUp, TheAwakeChildsEyesAreOpenButForItsBlinks) {
  Play_To(3);
  eng::Sprite* lids = view->Awake_Parts[2];
  int shut = 0, steps = 0;
  for (; steps < 60 * 13; ++steps) {  // four blinks
    if (lids->visible() && lids->opacity() > 0) ++shut;
    d.step();
  }
  EXPECT_GT(shut, 0);
  EXPECT_LT(shut, steps / 10) << shut << " of " << steps << " steps with the eyes shut";
  d.start("WakeUp_View");
  view = d.find<WakeUp_View>();
  ASSERT_NE(view, nullptr);
  int seen_while_fading = 0;
  ASSERT_NO_FATAL_FAILURE(Play_To(2));
  d.tap(view->Sleeping_Child->world_box().center());
  for (int i = 0; i < 60; ++i) {
    d.step();
    if (view->Awake_Parts[2]->visible() && view->Awake_Parts[2]->opacity() > 0) ++seen_while_fading;
  }
  EXPECT_EQ(seen_while_fading, 0);
}

TEST_F(WakeUp, AlarmRingsEveryFourTenthsUntilTheClockIsTapped) {
  Play_To(0);
  d.advance(2.0);
  const std::vector<double> rings = Ring_Times();
  ASSERT_GE(rings.size(), 5u);
  for (std::size_t i = 1; i < rings.size(); ++i) EXPECT_NEAR(rings[i] - rings[i - 1], 0.4, 0.02);
  Tap(view->Alarm_Clock);
  d.step();
  EXPECT_EQ(view->Alarm_Clock->tag(), 1);
  EXPECT_EQ(view->Clock_Lamp->picture(), "WKP_Off.png");
  const std::size_t after = Ring_Times().size();
  d.advance(2.0);
  EXPECT_EQ(Ring_Times().size(), after);
  EXPECT_FALSE(view->Alarm_Clock->is_running_action());  // the rattle stopped too
}

// A target only reacts in its own step: taps on the others change nothing.
TEST_F(WakeUp, OutOfTurnTapsDoNothing) {
  struct Case {
    int step;
    eng::Node* due;
    std::vector<eng::Node*> others;
  };
  const Case cases[] = {
      {0, view->Alarm_Clock, {view->Blanket, view->Sleeping_Child, view->Awake_Child}},
      {1, view->Blanket, {view->Alarm_Clock, view->Sleeping_Child, view->Awake_Child}},
      {2, view->Sleeping_Child, {view->Alarm_Clock, view->Blanket, view->Awake_Child}},
      {3, view->Awake_Child, {view->Alarm_Clock, view->Blanket, view->Sleeping_Child}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    Play_To(c.step);
    const int count = view->Blanket_Count;
    const std::string blanket = view->Blanket->picture();
    std::vector<int> tags;
    for (eng::Node* n :
         {static_cast<eng::Node*>(view->Alarm_Clock), static_cast<eng::Node*>(view->Blanket),
          static_cast<eng::Node*>(view->Sleeping_Child), static_cast<eng::Node*>(view->Awake_Child)})
      tags.push_back(n->tag());
    const std::size_t sounds = d.sounds().size();
    for (eng::Node* n : c.others) {
      // Off the due target's box, where the two overlap; where one covers the other, nothing to tap.
      const eng::Vec2 p = Point_Off(n, {c.due});
      if (c.due->world_box().contains(p)) continue;
      d.tap(p);
      d.advance(0.6);
    }
    EXPECT_EQ(view->Step_CNT, c.step);
    EXPECT_EQ(view->Blanket_Count, count);
    EXPECT_EQ(view->Blanket->picture(), blanket);
    EXPECT_EQ(view->Alarm_Clock->tag(), tags[0]);
    EXPECT_EQ(view->Blanket->tag(), tags[1]);
    EXPECT_EQ(view->Sleeping_Child->tag(), tags[2]);
    EXPECT_EQ(view->Awake_Child->tag(), tags[3]);
    EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
    // The hint stays where it was.
    EXPECT_TRUE(Hand_Shown(WKPV_Hand.get()));
  }
}

TEST_F(WakeUp, BlanketNeedsExactlyFiveTapsHalfASecondApart) {
  Play_To(1);
  const eng::Vec2 hint = Hand_Point(WKPV_Hand.get());
  for (int tap = 1; tap <= 5; ++tap) {
    SCOPED_TRACE("tap " + std::to_string(tap));
    d.tap(hint);
    EXPECT_EQ(view->Blanket_Count, tap + 1);
    EXPECT_FALSE(Hand_Shown(WKPV_Hand.get()));
    // A second tap 0.3 s later is dropped: input is off for 0.5 s.
    d.advance(0.3);
    EXPECT_FALSE(d.engine().input().enabled());
    d.tap(hint);
    EXPECT_EQ(view->Blanket_Count, tap + 1);
    if (tap < 5) {
      // The hint comes back 0.5 s after the tap (the hand itself after its 0.15 s delay).
      d.advance(0.4);
      EXPECT_TRUE(d.engine().input().enabled());
      EXPECT_TRUE(WKPV_Hand->Hand_Sprite->is_running_action());
      d.advance(0.2);
      ASSERT_TRUE(Hand_Shown(WKPV_Hand.get()));
      EXPECT_LT(Hand_Point(WKPV_Hand.get()).distance(hint), 0.5f);
      EXPECT_EQ(view->Step_CNT, 1);
    }
  }
  EXPECT_EQ(view->Blanket->tag(), 1);
  EXPECT_EQ(view->Blanket->picture(), "WKP_BlanketAnim_6.png");
  // The blanket is done: the sleeping child blinks, and the next step begins.
  d.advance(0.8);
  EXPECT_TRUE(view->Child_Eyelids->is_running_action());
  EXPECT_EQ(view->Step_CNT, 2);
  d.advance(1.0);
  Tap(view->Blanket);
  EXPECT_EQ(view->Blanket_Count, 6);
}

// The HUD's settings button works during the scene, and its popup keeps taps off the scene.
TEST_F(WakeUp, SettingsPopupBlocksTheScene) {
  Play_To(0);
  Setting_Panel* hud = WKPV_STN.get();
  ASSERT_NE(hud, nullptr);
  d.tap(hud->Settings_Btn);
  d.advance(0.8);
  ASSERT_TRUE(PopupOpen);
  Tap(view->Alarm_Clock);
  d.advance(0.2);
  EXPECT_EQ(view->Alarm_Clock->tag(), -1);
  EXPECT_EQ(view->Step_CNT, 0);

  d.tap(hud->Close_Btn);
  d.advance(1.0);
  ASSERT_FALSE(PopupOpen);
  Tap(view->Alarm_Clock);
  EXPECT_EQ(view->Alarm_Clock->tag(), 1);
}

// Each step's hand taps on its own target: a child tapping the fingertip hits it.
TEST_F(WakeUp, HintsLandOnTheirTargets) {
  eng::Sprite* const targets[] = {view->Alarm_Clock, view->Blanket, view->Sleeping_Child, view->Awake_Child};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Play_To(step);
    const Hint h = Wait_Hint(d, hand, 1.0);
    ASSERT_EQ(h.kind, Hint::Tap);
    EXPECT_EQ(Reach(h.at, h.dir, targets[step]), 0.0f)
        << "the hint at " << Point_Text(h.at) << " misses " << targets[step]->picture();
  }
}

}  // namespace
