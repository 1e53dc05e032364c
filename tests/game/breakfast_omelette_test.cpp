// The omelette, pushed over the breakfast table and cooked the way a child would: tap the knob
// where the hand taps, carry the bottle and the egg where the hand slides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/breakfast/Omlet_View.h"
#include "support/driver.h"
#include "tests/game/breakfast_kitchen_play.h"

namespace {

using namespace breakfast;
using O = Omlet_View;

// Runs the cooking scene on a stepped driver and checks its state between touches. One test plays
// the whole recipe and measures its timing. The others use `Play_To` to reach a step, then touch
// at points of their own to see what the scene accepts or refuses. All of them share `d` and `v`,
// and `v` is valid only after `Open`. Reading a hint also steps the driver, so the order of hint
// reads and advances matters to the timed checks.
struct BreakfastOmelette : ::testing::Test {
  Driver d;
  O* v = nullptr;

  void SetUp() override { Open(); }
  // Also called in the middle of a test to start again with a fresh scene. It replaces `v`, so
  // pointers taken from the earlier scene must not be used afterwards. A failed assertion here
  // leaves only this function, not the caller.
  void Open() {
    d.start("BreakFast_View");
    d.advance(1.0);
    d.stage().push(Make_Scene("Omlet_View"), eng::Transition::Fade, 0.5f);
    v = d.find<O>();
    ASSERT_NE(v, nullptr);
  }
  // `within` limits only the wait for the hand to appear. Once it shows, a still hand is read as a
  // tap after 21 steps, while a slide is watched for 96 steps, which is 1.6 s at 60 steps a
  // second.
  Hint Hand_Hint(double within = 3.0) {
    return Read_Hint(
        d, [] { return OMLTV_Hand.get(); }, within);
  }
  // The result is in the scene layer's coordinates, which is what `Finger` expects.
  Vec2 On(const eng::Node* n) const { return Box_In(v, n).center(); }
  void Follow(const Hint& h) { Follow_Omelette_Hint(d, v, h); }
  void Play_To(int step) { Cook_Omelette_To(d, v, step); }
};

TEST_F(BreakfastOmelette, TheChildCooksItAndGoesBackToTheTable) {
  const std::size_t sounds = d.sounds().size();
  // The knob.
  d.advance(1.5);
  // With a limit of 0 the hand is looked at once and the driver steps once, so this check hardly
  // moves the clock.
  EXPECT_EQ(Hand_Hint(0.0).kind, Hint::None) << "the hint comes 1.6 s after the start";
  Hint h = Hand_Hint();
  ASSERT_EQ(h.kind, Hint::Tap);
  EXPECT_EQ(h.from, v->Stove->position() + Vec2(-70, -50));
  Follow(h);
  EXPECT_EQ(v->Stove_Knob->picture(), "BMV_Stove_on.png");
  EXPECT_TRUE(v->Stove_Flame->is_running_action());
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(1.0);
  EXPECT_EQ(v->Oil_Bottle->position(), Vec2(100, 200));

  // The oil: poured into the pan for 2 s, then the bottle goes back and leaves, the bowl comes.
  ASSERT_EQ(v->Step_CNT, O::kOil);
  h = Hand_Hint();
  ASSERT_EQ(h.kind, Hint::Slide);
  Follow(h);
  EXPECT_EQ(v->Oil_Bottle->tag(), 1);
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_FALSE(d.engine().input().enabled());
  // Input is off from here while the pour runs by itself, so each check depends on the sum of the
  // advances before it.
  d.advance(1.0);
  EXPECT_FLOAT_EQ(v->Tool_Cursor->rotation(), -110.0f);
  EXPECT_TRUE(v->Oil_Pour->is_running_action());
  d.advance(1.5);
  EXPECT_FLOAT_EQ(v->Oil_Pool->scale(), 0.7f);
  EXPECT_FALSE(v->Oil_Pour->visible());
  d.advance(0.5);
  EXPECT_TRUE(v->Fry_Particle->active());
  d.advance(1.8);
  EXPECT_EQ(v->Egg_Bowl->position(), Vec2(120, 150));
  EXPECT_FALSE(v->Oil_Bottle->visible());

  // The egg: cracked into the pan; the first egg stays in the bowl.
  ASSERT_EQ(v->Step_CNT, O::kEgg);
  h = Hand_Hint();
  ASSERT_EQ(h.kind, Hint::Slide);
  Follow(h);
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_TRUE(v->Egg_Crack->visible());
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(2.5);
  EXPECT_TRUE(v->Raw_Egg->visible());
  EXPECT_FALSE(v->Egg_Crack->visible());
  EXPECT_TRUE(v->Bowl_Eggs[0]->visible());
  EXPECT_FALSE(v->Bowl_Eggs[1]->visible());
  // Cooking: 1 s later for 3 s, then it puffs up; the knob hint only after that.
  d.advance(4.1);
  EXPECT_FALSE(d.engine().input().enabled());
  EXPECT_EQ(v->Omelette->opacity(), 255);
  EXPECT_EQ(v->Raw_Egg->opacity(), 0);

  ASSERT_EQ(v->Step_CNT, O::kStove_Off);
  h = Hand_Hint();
  ASSERT_EQ(h.kind, Hint::Tap);
  // Checked only after the hint was read, because the omelette puffs up after it has faded in.
  EXPECT_FLOAT_EQ(v->Omelette->scale(), 0.8f);
  Follow(h);
  EXPECT_EQ(v->Stove_Knob->tag(), 2);
  EXPECT_EQ(v->Stove_Knob->picture(), "BMV_Stove_Off.png");
  EXPECT_FALSE(v->Stove_Flame->visible());
  EXPECT_FALSE(v->Fry_Particle->active());

  // The big burst 1.5 s later, and 2 s after it back at the table.
  d.advance(2.1);
  // 2.1 s is past the burst at 1.5 s but short of the return at 3.5 s. The next 2 s bring the
  // total to 4.1 s.
  EXPECT_EQ(d.top_class(), "Omlet_View");
  d.advance(2.0);
  EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"BreakFast_View"}));
  EXPECT_TRUE(d.engine().input().enabled());
  EXPECT_TRUE(In_Order(
      d.sounds_since(sounds),
      {"Tap_Button.mp3", "Tool_Exit.mp3", "Tap_Button.mp3", "pour_liquid.mp3", "praise", "Tool_Exit.mp3",
       "tool_particle.mp3", "Tool_Exit.mp3", "Tool_Exit.mp3", "Tap_Button.mp3", "Put_Sfx.mp3", "add_egg.mp3",
       "praise", "tool_particle.mp3", "Tool_Exit.mp3", "Tap_Button.mp3", "View_Done_Particle.mp3"}));
  EXPECT_EQ(Praises(d.sounds_since(sounds)), 2);
  EXPECT_EQ(d.host().count("vibrate"), 3u);
}

TEST_F(BreakfastOmelette, TheKnobWorksOnlyToSwitchTheStoveOnAndOff) {
  Play_To(O::kOil);
  // Taken after the stove was switched on, so that tap is not counted. The mark is not reset
  // between the rounds, so the second count includes the sounds of the first.
  const std::size_t sounds = d.sounds().size();
  for (int step : {O::kOil, O::kEgg}) {
    SCOPED_TRACE(step);
    // Returns once input is on and the hand shows, so the tap below is not ignored merely because
    // input is off.
    Play_To(step);
    Finger(d, v).Tap(On(v->Stove_Knob));
    EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"),
              step == O::kOil ? 0 : 1);  // the bottle's pick-up
    EXPECT_EQ(v->Stove_Knob->tag(), 1);
    EXPECT_EQ(v->Stove_Knob->picture(), "BMV_Stove_on.png");
    EXPECT_TRUE(d.engine().input().enabled());
  }
}

TEST_F(BreakfastOmelette, TheBottleOrTheEggLetGoBeforeThePanGoesBack) {
  for (int step : {O::kOil, O::kEgg}) {
    SCOPED_TRACE(step);
    Play_To(step);
    eng::Sprite* tool = step == O::kOil ? v->Oil_Bottle : v->Bowl_Eggs[1];
    // Measured before the pick-up, which hides the tool and shows the cursor in its place.
    const Vec2 home = Box_In(v, tool).center();
    Finger f(d, v);
    // The egg is picked up by touching the bowl, though the sprite that disappears is the second
    // egg.
    f.Down(On(step == O::kOil ? v->Oil_Bottle : v->Egg_Bowl));
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_FALSE(tool->visible());
    f.Move_To({100, 700});
    f.Up();
    EXPECT_FALSE(v->Tool_Active);
    d.advance(0.5);
    EXPECT_TRUE(tool->visible());
    EXPECT_LT(Box_In(v, v->Tool_Cursor).center().distance(home), 100.0f);
    EXPECT_FALSE(v->Tool_Cursor->visible());
    EXPECT_EQ(v->Step_CNT, step);
    const Hint h = Hand_Hint();
    EXPECT_EQ(h.kind, Hint::Slide);
    // And it works the second time.
    Follow(h);
    EXPECT_FALSE(v->Tool_Active);
    d.advance(0.6);
  }
}

TEST_F(BreakfastOmelette, TheEggCracksWhereverItIsPutOverThePan) {
  struct Case {
    const char* where;
    Vec2 finger;  // (0, 0): where the hint ends
    bool cracks;
  };
  const Case cases[] = {
      {"where the hint ends", {0, 0}, true},
      {"the pan's left edge", {265, 420}, true},
      {"the pan's middle", {370, 480}, true},
      {"the pan's right side", {480, 500}, true},
      {"on the stove below the pan", {360, 330}, false},
      {"over the handle", {120, 470}, false},
      {"above the pan", {380, 640}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // A cracked egg moves the scene on to the next step, so each case needs a new one.
    Open();
    Play_To(O::kEgg);
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Slide);
    const eng::Rect pan = Box_In(v, v->Pan);
    EXPECT_TRUE(pan.contains(h.to)) << "the hint ends on the pan";
    Finger f(d, v);
    f.Down(On(v->Egg_Bowl));
    ASSERT_TRUE(v->Tool_Active);
    f.Move(c.finger == Vec2{0, 0} ? h.to : c.finger);  // one quick move: only where the egg ends up counts
    // Checked while the finger is still down: the scene takes the egg during the move, without
    // waiting for the release.
    EXPECT_EQ(v->Egg_Crack->visible(), c.cracks);
    EXPECT_EQ(v->Tool_Active, !c.cracks);
    if (c.cracks) {
      EXPECT_TRUE(pan.contains(Box_In(v, v->Tool_Cursor).center())) << "the egg was over the pan";
      EXPECT_TRUE(pan.contains(Box_In(v, v->Egg_Crack).center())) << "it knocks on the pan, not on the stove";
    }
    f.Up();
    d.advance(4.0);
    // The wait lets a cracked egg finish its step. After a miss the step stays at `kEgg`.
    EXPECT_EQ(v->Step_CNT, c.cracks ? O::kEgg + 1 : O::kEgg);
  }
}

TEST_F(BreakfastOmelette, TheOilPoursWhereverTheBottleIsHeldOverThePan) {
  struct Case {
    const char* where;
    Vec2 finger;
    bool pours;
  };
  // The reach above the pan is limited: at y 600 the bottle pours, at y 900 it does not.
  const Case cases[] = {
      {"over the pan's left side", {265, 470}, true},    {"over the pan's middle", {386, 490}, true},
      {"over the pan's right side", {500, 500}, true},   {"just above the pan", {400, 600}, true},
      {"on the stove below the pan", {380, 300}, false}, {"over the handle", {90, 480}, false},
      {"high above the pan", {400, 900}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Open();
    Play_To(O::kOil);
    Finger f(d, v);
    f.Down(On(v->Oil_Bottle));
    ASSERT_TRUE(v->Tool_Active);
    f.Move(c.finger);  // one quick move: only where the bottle ends up counts
    // The tag turns from -1 to 1 on the move itself, before the finger lifts.
    EXPECT_EQ(v->Oil_Bottle->tag(), c.pours ? 1 : -1);
    f.Up();
    d.advance(3.5);
    EXPECT_EQ(v->Step_CNT, c.pours ? O::kOil + 1 : O::kOil);
  }
}

}  // namespace
