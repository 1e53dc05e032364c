// The cold drink, pushed over the breakfast table and made the way a child would: carry the glass
// where the hand slides and then where the arrow points, press the button where the hand taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/breakfast/Coldrink_View.h"
#include "support/driver.h"
#include "tests/game/breakfast_play.h"

namespace {

using namespace breakfast;
using C = Coldrink_View;

struct BreakfastDrink : ::testing::Test {
  Driver d;
  C* v = nullptr;

  void SetUp() override {
    d.start("BreakFast_View");
    d.advance(1.0);
    d.host().calls.clear();
    d.stage().push(Make_Scene("Coldrink_View"), eng::Transition::Fade, 0.5f);
    v = d.find<C>();
    ASSERT_NE(v, nullptr);
  }
  Hint Hand_Hint(double within = 4.0) {
    return Read_Hint(
        d, [] { return CLDRNKV_Hand.get(); }, within);
  }
  Vec2 On(const eng::Node* n) const { return Box_In(v, n).center(); }
  // Where the bouncing arrow points: just under its tip.
  Vec2 Arrow_Spot() const {
    const Rect a = Box_In(v, CLDRNKV_Hand->Arrow_Sprite);
    return {a.center().x, a.min_y()};
  }
  // Picks the glass up where the hand's slide starts and puts it where the arrow then points.
  void Carry_Glass() {
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Slide) << "step " << v->Step_CNT;
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active) << "nothing picked up at the hint's start, step " << v->Step_CNT;
    d.advance(0.3);
    ASSERT_TRUE(Arrow_Shown(CLDRNKV_Hand.get()));
    const Vec2 spot = Arrow_Spot();
    EXPECT_TRUE(Carry_Onto(f, v, [spot] { return spot; }));
    f.Up();
  }
  void Press_Button() {
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Tap) << "step " << v->Step_CNT;
    Finger(d, v).Tap(h.from);
  }
  void Play_To(int step) {
    d.advance(1.0);
    if (step > C::kGlass_In) Carry_Glass();
    if (step > C::kSwitch_On) Press_Button();
    if (step > C::kSwitch_Off) Press_Button();
    // Up to the step's hint.
    for (int i = 0;
         i < 600 && !(v->Step_CNT == step && d.engine().input().enabled() && Hand_Shown(CLDRNKV_Hand.get()));
         ++i)
      d.step();
    ASSERT_EQ(v->Step_CNT, step);
  }
};

TEST_F(BreakfastDrink, TheChildFillsTheGlassAndGoesBackToTheTable) {
  const std::size_t sounds = d.sounds().size();
  d.advance(1.6);
  EXPECT_EQ(v->Glass_Thumb->position(), Vec2(500, 145));

  Carry_Glass();
  EXPECT_EQ(v->Glass_Spot->tag(), 1);
  EXPECT_TRUE(v->Machine_Glass->visible());
  EXPECT_FALSE(v->Glass_Thumb->visible());
  EXPECT_FALSE(d.engine().input().enabled());
  // The glass in the machine stands just where it was dropped.
  EXPECT_LT(On(v->Machine_Glass).distance(v->Glass_Spot->position()), 1.0f);

  Press_Button();
  EXPECT_EQ(v->Machine_Button->picture(), "CLDRNK_OnBtn.png");
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(1.1);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Coldrink.mp3"), 1);
  d.advance(2.0);
  EXPECT_TRUE(v->Drink_Stream->is_running_action());

  Press_Button();
  EXPECT_EQ(v->Machine_Button->tag(), 2);
  EXPECT_FALSE(v->Drink_Stream->visible());
  d.advance(1.5);
  EXPECT_EQ(v->Machine_Fill->picture(), "CLDRNKV_FillAnim_6.png");

  Carry_Glass();
  EXPECT_EQ(v->Glass_Thumb->tag(), 1);
  EXPECT_EQ(v->Glass_Thumb->picture(), "CLDRNK_FullGlassThumb.png");
  EXPECT_EQ(v->Glass_Thumb->position(), Vec2(500, 175));
  EXPECT_FALSE(v->Machine_Glass->visible());

  d.advance(2.1);
  EXPECT_EQ(d.top_class(), "Coldrink_View");
  d.advance(2.0);
  EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"BreakFast_View"}));
  EXPECT_TRUE(d.engine().input().enabled());
  const std::vector<std::string> heard = d.sounds_since(sounds);
  EXPECT_TRUE(In_Order(heard, {"Tool_Exit.mp3", "Tap_Button.mp3", "tool_particle.mp3", "Tap_Button.mp3",
                               "Coldrink.mp3", "Tap_Button.mp3", "praise", "tool_particle.mp3",
                               "Tap_Button.mp3", "praise", "tool_particle.mp3", "View_Done_Particle.mp3"}));
  EXPECT_EQ(Praises(heard), 2);
  EXPECT_EQ(Vibrations(d), (std::vector<int>{35, 30, 30, 35}));
}

TEST_F(BreakfastDrink, TheButtonWorksOnlyWithTheGlassInTheMachine) {
  for (int step : {C::kGlass_In, C::kGlass_Out}) {
    SCOPED_TRACE(step);
    Play_To(step);
    const std::size_t sounds = d.sounds().size();
    Finger(d, v).Tap(On(v->Machine_Button));
    EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
    EXPECT_EQ(v->Machine_Button->tag(), step == C::kGlass_In ? -1 : 2);
    EXPECT_TRUE(d.engine().input().enabled());
    SetUp();
  }
}

TEST_F(BreakfastDrink, SwitchedOffAtOnceTheGlassStillFillsToTheTop) {
  Play_To(C::kSwitch_Off);
  // The hint on the button comes while the glass is still filling; the child taps at once.
  EXPECT_TRUE(v->Machine_Fill->is_running_action());
  Finger(d, v).Tap(CLDRNKV_Hand->Hand_Sprite->position());
  EXPECT_EQ(v->Machine_Button->tag(), 2);
  EXPECT_TRUE(v->Machine_Fill->is_running_action());
  d.advance(1.0);
  EXPECT_EQ(v->Machine_Fill->picture(), "CLDRNKV_FillAnim_6.png");
}

TEST_F(BreakfastDrink, AGlassLetGoOnTheWayGoesBack) {
  for (int step : {C::kGlass_In, C::kGlass_Out}) {
    SCOPED_TRACE(step);
    Play_To(step);
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Slide);
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_EQ(v->Machine_Glass->visible(), false);
    f.Move_To({620, 900});
    f.Up();
    d.advance(0.5);
    // The empty glass is back at its place; the full one back in the machine.
    eng::Sprite* home = step == C::kGlass_In ? v->Glass_Thumb : v->Glass_Spot;
    EXPECT_EQ(v->Tool_Cursor->position(), home->position());
    EXPECT_EQ(v->Machine_Glass->visible(), step == C::kGlass_Out);
    if (step == C::kGlass_In) {
      EXPECT_TRUE(v->Glass_Thumb->visible());
    }
    EXPECT_EQ(v->Step_CNT, step);
    // And it goes where it should the second time.
    Carry_Glass();
    EXPECT_EQ(home == v->Glass_Thumb ? v->Glass_Spot->tag() : v->Glass_Thumb->tag(), 1);
    SetUp();
  }
}

TEST_F(BreakfastDrink, TheGlassGoesWhereTheHandsSlideEnds) {
  // The child puts the finger where the hand's slide ends, in one quick move.
  for (int step : {C::kGlass_In, C::kGlass_Out}) {
    SCOPED_TRACE(step);
    Play_To(step);
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Slide);
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active);
    f.Move(h.to);
    EXPECT_FALSE(v->Tool_Active);
    EXPECT_EQ(step == C::kGlass_In ? v->Glass_Spot->tag() : v->Glass_Thumb->tag(), 1);
    f.Up();
    SetUp();
  }
}

}  // namespace
