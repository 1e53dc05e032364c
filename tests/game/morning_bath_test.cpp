// The bath close-up, pushed over the bathroom and played the way a child would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/morning/Bathzoom_View.h"
#include "morning_closeup_play.h"
#include "support/driver.h"

namespace {

using closeup::Finger;
using closeup::In_Order;
using eng::Rect;
using eng::Vec2;

// Plays the bath close-up with a simulated finger: each step helper looks up where the hint
// points, touches that spot and rubs until the scene's own state says the step is over. SetUp
// pushes the close-up over a running Bathroom_View, so that finishing it has a scene to return to.
// Points and boxes are in the close-up's own coordinates, and Tap turns them into world
// coordinates for the driver. The step helpers build on each other's result, so they must run in
// play order; Play_To does that. The pointer v is of use only while the close-up is on the stack,
// so after the final return the checks go through the driver alone.
struct Bath : ::testing::Test {
  Driver d;
  Bathzoom_View* v = nullptr;

  void SetUp() override {
    d.start("Bathroom_View");
    d.step();
    d.stage().push(Make_Scene("Bathzoom_View"), eng::Transition::Fade, 0.5f);
    v = d.find<Bathzoom_View>();
    ASSERT_NE(v, nullptr);
  }
  Rect Box(const eng::Node* n) const { return closeup::Box_In(v, n); }
  Hand_Indication* Hint() const { return BTHZV_Hand.get(); }
  // Looks before it steps, so an arrow that already shows costs no game time. When none comes
  // within 180 steps it records a failure without stopping the test and falls back to the middle
  // of the target.
  Vec2 Hinted(const eng::Node* target) {
    for (int i = 0; i < 180; ++i) {
      if (auto p = closeup::Under_Arrow(v, Hint(), target)) return *p;
      d.step();
    }
    ADD_FAILURE() << "no hint arrow on the target";
    return Box(target).center();
  }
  // Waits until the swinging hint hand is over `target` and returns where it is.
  Vec2 Hand_Over(const eng::Node* target) {
    for (int i = 0; i < 240; ++i) {
      const Vec2 p = closeup::Hand_At(v, Hint());
      // A hand still fading in or out does not count: it must be fully opaque and inside the
      // target's box at the same step.
      if (Hint()->Hand_Sprite->opacity() == 255 && Box(target).contains(p)) return p;
      d.step();
    }
    ADD_FAILURE() << "the hint hand never passes over the target";
    return Box(target).center();
  }
  void Tap(Vec2 p) { d.tap(v->to_world(p)); }
  static Vec2 Middle(Rect b) { return b.center(); }
  // Rubs around one fixed point. The rectangle has no size, so its middle is exactly `aim`, and
  // the spot stays put even if the target moves meanwhile.
  int Rub_At(Finger& f, Vec2 aim, std::function<bool()> done) {
    return closeup::Rub(
        f, v->Tool_Cursor,
        [aim] {
          return Rect{aim.x, aim.y, 0.0f, 0.0f};
        },
        Middle, done, 400);
  }
  bool Holding() const { return v->Tool_Active; }

  // The steps as a child plays them.
  void Open_Curtain() {
    Tap(Hinted(v->Bath_Curtain));
    d.advance(2.9);
  }
  void Pour_Shampoo() {
    Finger f(d, v);
    f.Down(Hinted(v->Shampoo_Bottle));
    // The second hint is looked up while the bottle is held, because only then does the arrow have
    // to point at the head. The pour is recognised by the mask's tag, not by the bar, which stays
    // closed in this step.
    Rub_At(f, Hinted(v->Shampoo_Mask), [&] { return v->Shampoo_Mask->tag() == Bathzoom_View::kHairPoured; });
    f.Up();
    d.advance(2.8);
  }
  // Picks up the tool at `at` and rubs it where the hint hand passes over `target` (on the spot
  // first touched when the step shows no hint while the tool is held).
  int Rub_Step(Vec2 at, const eng::Node* target, double after) {
    // The rub ends when the scene itself lets go of the tool, which happens while the finger is
    // still down. That is why the pick-up is checked first: with no tool held, the end condition
    // would be true from the start.
    Finger f(d, v);
    f.Down(at);
    EXPECT_TRUE(Holding());
    d.advance(0.6);  // the panel settles
    const Vec2 aim = v->Step_CNT == Bathzoom_View::kLather ? at : Hand_Over(target);
    const int moves = Rub_At(f, aim, [&] { return !Holding(); });
    f.Up();
    d.advance(after);
    return moves;
  }
  // Hand_Over runs before the finger goes down, as the lather step shows its hint only while
  // nothing is held.
  int Lather() { return Rub_Step(Hand_Over(v->Shampoo_Mask), v->Shampoo_Mask, 1.9); }
  int Soap_Body() { return Rub_Step(Hinted(v->Soap_Bar), v->Soap_Mask, 1.8); }
  // The short wait leaves the ending to the caller, who can look at the rinsed child first.
  int Rinse() { return Rub_Step(Hinted(v->Shower_Head), v->Shampoo_Mask, 0.1); }
  // Plays all steps before `step` and stops there: kSoap opens the curtain, pours and lathers, but
  // does not soap. The comparisons need the step constants to rise in play order. There is no
  // branch for the rinse, so kShower is the furthest step it can reach. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void Play_To(int step) {
    d.advance(1.6);
    if (step > Bathzoom_View::kCurtain) Open_Curtain();
    if (step > Bathzoom_View::kShampoo) Pour_Shampoo();
    if (step > Bathzoom_View::kLather) Lather();
    if (step > Bathzoom_View::kSoap) Soap_Body();
    ASSERT_EQ(v->Step_CNT, step);
  }
};

TEST_F(Bath, AChildOpensTheCurtainShampoosSoapsAndRinsesThenBackToTheBathroom) {
  d.advance(0.1);
  std::vector<std::string> missing;
  for (eng::Node* n :
       d.find_all([](const eng::Node* x) { return dynamic_cast<const eng::Sprite*>(x) != nullptr; })) {
    // The predicate above lets only sprites through, which is what makes the static_cast valid.
    auto* s = static_cast<eng::Sprite*>(n);
    if (s->picture_missing()) missing.push_back(s->picture());
  }
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(missing.empty()) << missing.front();
  d.advance(1.5);

  // The curtain draws aside.
  Tap(Hinted(v->Bath_Curtain));
  EXPECT_EQ(v->Bath_Curtain->tag(), 1);
  d.advance(1.0);
  EXPECT_EQ(v->Bath_Curtain->picture(), "BTHZV_Curtain_6.png");
  d.advance(1.9);

  // The shelf brings the shampoo; the bottle brought to the head pours a blob.
  ASSERT_EQ(v->Step_CNT, Bathzoom_View::kShampoo);
  EXPECT_EQ(v->Shampoo_Bottle->position(), Vec2(Max_Gap_WIDTH + 521, 164));
  // Pours step by step instead of through Pour_Shampoo, to look at the scene between the pour and
  // the lifting of the finger.
  Finger f(d, v);
  f.Down(Hinted(v->Shampoo_Bottle));
  EXPECT_EQ(v->Progress_Panel->name(), "CLOSE");  // no bar for pouring
  Rub_At(f, Hinted(v->Shampoo_Mask), [&] { return v->Shampoo_Mask->tag() == Bathzoom_View::kHairPoured; });
  EXPECT_FALSE(Holding());
  d.advance(0.6);
  EXPECT_EQ(v->Tool_Cursor->picture(), "BTHZV_ShampooUse_2.png");
  EXPECT_TRUE(v->Shampoo_Drop->visible());
  f.Up();
  d.advance(2.2);

  // The shelf leaves; the child's hand rubs the shampoo into lather.
  ASSERT_EQ(v->Step_CNT, Bathzoom_View::kLather);
  EXPECT_FALSE(v->Shampoo_Bottle->visible());
  int moves = Lather();
  // Each counted rub adds 3 to the overlay's opacity, so 255 takes 85 rubs; the bound asks for at
  // least one move more.
  EXPECT_GE(moves, 86);
  EXPECT_EQ(v->Shampoo_Mask->tag(), Bathzoom_View::kHairLathered);
  EXPECT_EQ(v->Shampoo_Mask->opacity(), 255);
  EXPECT_EQ(v->Shampoo_Drop->opacity(), 0);
  EXPECT_TRUE(v->Bath_Hand->visible());

  // The soap, across the body.
  ASSERT_EQ(v->Step_CNT, Bathzoom_View::kSoap);
  moves = Soap_Body();
  EXPECT_GE(moves, 86);
  EXPECT_EQ(v->Soap_Mask->tag(), 1);
  EXPECT_EQ(v->Soap_Mask->opacity(), 255);

  // The shower over the head washes lather and foam away; drops appear on the body.
  ASSERT_EQ(v->Step_CNT, Bathzoom_View::kShower);
  EXPECT_FALSE(v->Soap_Bar->visible());
  moves = Rinse();
  EXPECT_GE(moves, 86);
  EXPECT_EQ(v->Shampoo_Mask->tag(), Bathzoom_View::kHairRinsed);
  EXPECT_EQ(v->Soap_Mask->opacity(), 0);
  for (eng::Sprite* drop : v->Body_Drops) EXPECT_EQ(drop->opacity(), 255);

  d.advance(1.5);
  EXPECT_EQ(v->Step_CNT, Bathzoom_View::kDone);
  EXPECT_EQ(v->Progress_Panel->name(), "CLOSE");
  EXPECT_EQ(d.top_class(), "Bathzoom_View");
  d.advance(4.6);
  EXPECT_EQ(d.top_class(), "Bathroom_View");
  EXPECT_EQ(d.scene_stack().size(), 1u);
  // The bathroom is listed once: coming back to it adds no second entry.
  EXPECT_EQ(closeup::Screen_Names(d), (std::vector<std::string>{"Bathroom_View", "Bathzoom_View"}));
  EXPECT_EQ(closeup::Vibrations(d), (std::vector<int>{35, 25}));
  // Pouring has no PanelIn.mp3, in line with its closed bar, while the three rubbed steps each
  // have one. PanelOut.mp3 is expected only after the rinse.
  EXPECT_TRUE(In_Order(d.sounds(), {"Tap_Button.mp3",
                                    "curtain_effect_sound.mp3",
                                    "praise",
                                    "tool_particle.mp3",
                                    "Baby_Happy_5.mp3",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "drop_11.mp3",
                                    "Tool_Exit.mp3",
                                    "tool_particle.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "CH_Sad2.mp3",
                                    "Mask.mp3",
                                    "praise",
                                    "tool_particle.mp3",
                                    "Baby_Happy_2.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "CH_Sad2.mp3",
                                    "Mask.mp3",
                                    "praise",
                                    "tool_particle.mp3",
                                    "Baby_Happy_2.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "CH_Sad2.mp3",
                                    "ShowerSFX.mp3",
                                    "praise",
                                    "tool_particle.mp3",
                                    "Baby_Happy_2.mp3",
                                    "PanelOut.mp3",
                                    "View_Done_Particle.mp3"}));
}

// Touches that must not start anything: the curtain hides the tub, so before it opens only the
// shower shows; the hair is no tool until the shampoo has been poured.
TEST_F(Bath, TouchesThatDoNothing) {
  struct Case {
    const char* name;
    // The step the case needs. All cases share one scene and the loop can only open the curtain,
    // so steps may not go down from case to case, nor pass kShampoo.
    int step;
    std::function<void(Bath&)> before;
    std::function<Vec2(Bath&)> where;
  };
  // The popup case comes last because nothing closes the popup again.
  const std::vector<Case> cases = {
      {"the shower, out of turn", Bathzoom_View::kCurtain, [](Bath&) {},
       [](Bath& t) { return t.Box(t.v->Shower_Head).center(); }},
      {"the hair before the shampoo", Bathzoom_View::kShampoo, [](Bath&) {},
       [](Bath& t) { return t.Box(t.v->Shampoo_Mask).center(); }},
      {"the bottle under the settings popup", Bathzoom_View::kShampoo,
       [](Bath&) { BTHZV_STN->Open_Setting_Popup(); },
       [](Bath& t) { return t.Box(t.v->Shampoo_Bottle).center(); }},
  };
  d.advance(1.6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (v->Step_CNT < c.step) Open_Curtain();
    ASSERT_EQ(v->Step_CNT, c.step);
    c.before(*this);
    d.advance(0.6);
    // Counted after `before` has run and settled, so sounds from opening the popup are not held
    // against the touch.
    const std::size_t before = d.sounds().size();
    const int curtain = v->Bath_Curtain->tag();
    Finger f(d, v);
    f.Down(c.where(*this));
    f.Move(f.at + Vec2{5, 5});
    f.Up();
    EXPECT_FALSE(Holding());
    EXPECT_EQ(v->Bath_Curtain->tag(), curtain);
    EXPECT_EQ(v->Progress_Panel->name(), "CLOSE");
    EXPECT_EQ(closeup::Count(d.sounds_since(before), "Tap_Button.mp3"), 0);
  }
}

// Letting go early: the child's hand is back at once with its hint 0.1 s later; the soap flies
// back in 0.5 s with its hint after 0.51 s. What was rubbed stays.
struct Let_Go_Case {
  int step;
  double back_after;
  // Both times run from the lifting of the finger, so the soap's hint comes 0.01 s after the soap
  // is back.
  double hint_after;
};
struct BathLetGo : Bath, ::testing::WithParamInterface<Let_Go_Case> {};

TEST_P(BathLetGo, KeepsWhatWasRubbedAndShowsTheHintAgain) {
  const Let_Go_Case c = GetParam();
  Play_To(c.step);
  const bool lather = c.step == Bathzoom_View::kLather;
  eng::Sprite* tool = lather ? v->Bath_Hand : v->Soap_Bar;
  eng::Sprite* overlay = lather ? v->Shampoo_Mask : v->Soap_Mask;
  Finger f(d, v);
  // The child's hand is picked up on the head itself, where the hint hand passes; the soap is
  // picked up from its own place under the arrow.
  f.Down(lather ? Hand_Over(overlay) : Hinted(tool));
  ASSERT_TRUE(Holding());
  d.advance(0.6);
  // At 3 opacity per rub, 30 is reached with the tenth rub, hence the 10 * kBarPerRub expected of
  // the bar below.
  Rub_At(f, Box(overlay).center(), [&] { return overlay->opacity() >= 30; });
  d.step();
  const float bar = v->Progress_Bar->percentage();
  EXPECT_NEAR(bar, 10 * Bathzoom_View::kBarPerRub, 0.01f);
  f.Up();
  const double t0 = d.time();
  while (!tool->visible() && d.time() - t0 < 1.0) d.step();
  // The wait above gives up after 1 s, so a tool that never returns fails here instead of hanging
  // the test.
  EXPECT_NEAR(d.time() - t0, c.back_after, 0.04);
  EXPECT_LT(v->Tool_Cursor->position().distance(v->Layer_Position(tool)), 3.0f);  // the child breathes
  // Lathering hints with the hand and the soap with the arrow, so either one counts.
  auto hint_shown = [&] { return Hint()->Hand_Sprite->opacity() > 0 || Hint()->Arrow_Sprite->visible(); };
  while (!hint_shown() && d.time() - t0 < 1.0) d.step();
  EXPECT_NEAR(d.time() - t0, c.hint_after, 0.04);
  EXPECT_FALSE(v->Tool_Cursor->visible());
  EXPECT_EQ(overlay->opacity(), 30);
  EXPECT_EQ(v->Progress_Bar->percentage(), bar);
  EXPECT_EQ(v->Step_CNT, c.step);
}

INSTANTIATE_TEST_SUITE_P(Bath, BathLetGo,
                         ::testing::Values(Let_Go_Case{Bathzoom_View::kLather, 0.0, 0.1},
                                           Let_Go_Case{Bathzoom_View::kSoap, 0.5, 0.51}));

TEST_F(Bath, OnlyCountsRubsWhileTheBarIsIdle) {
  Play_To(Bathzoom_View::kLather);
  Finger f(d, v);
  f.Down(Hand_Over(v->Shampoo_Mask));
  d.advance(0.6);
  Rub_At(f, Box(v->Shampoo_Mask).center(), [&] { return v->Shampoo_Mask->opacity() > 0; });
  d.step();
  ASSERT_EQ(v->Shampoo_Mask->opacity(), 3);
  // Both moves are handled within the one step below. The first finds the bar idle and counts,
  // which sets the bar moving; the second then comes too early. So the opacity goes from 3 to 6,
  // not to 9.
  f.Queue_Move(f.at + Vec2{2, 0});
  f.Queue_Move(f.at + Vec2{-2, 0});
  d.step();
  EXPECT_EQ(v->Shampoo_Mask->opacity(), 6);
  // The blob loses exactly what the lather gains.
  EXPECT_EQ(v->Shampoo_Drop->opacity(), 255 - 6);
  f.Up();
}

TEST_F(Bath, TheShowerStaysAboveTheHeadAndTheDropsComeOnce) {
  Play_To(Bathzoom_View::kShower);
  Finger f(d, v);
  f.Down(Hinted(v->Shower_Head));
  ASSERT_TRUE(Holding());
  // The shower follows the finger sideways but stops at its lowest height, so x is the finger's
  // own and y is the limit.
  f.Move({300, 100});
  EXPECT_EQ(v->Tool_Cursor->y(), Bathzoom_View::kShowerLowest);
  EXPECT_EQ(v->Tool_Cursor->x(), 300.0f);
  d.advance(0.6);
  // No drops before a fifth of the rinse; all of them from then on, and only once.
  const Vec2 aim = Hand_Over(v->Shampoo_Mask);
  Rub_At(f, aim, [&] { return v->Progress_Bar->percentage() >= 19.0f; });
  d.step();
  EXPECT_EQ(v->Body_Drops[0]->opacity(), 0);
  // The cursor's tag tells whether the drops have been started: -1 before, 1 after.
  EXPECT_EQ(v->Tool_Cursor->tag(), -1);
  Rub_At(f, aim, [&] { return v->Tool_Cursor->tag() == 1; });
  EXPECT_GE(v->Progress_Bar->percentage(), 20.0f);
  // Leaves room for two rubs, as the tag is seen only once the rub that passed 20 has been
  // handled.
  EXPECT_LE(v->Progress_Bar->percentage(), 20.0f + 2 * Bathzoom_View::kBarPerRub);
  for (eng::Sprite* drop : v->Body_Drops) EXPECT_EQ(drop->opacity(), 255);
  Rub_At(f, aim, [&] { return v->Progress_Bar->percentage() >= 70.0f; });
  // Rubbing on to 70 gives the drops many chances to start again; a single running action shows
  // that they did not.
  for (eng::Sprite* drop : v->Body_Drops) EXPECT_EQ(drop->running_actions(), 1u);  // dripping, once
  f.Up();
}

TEST_F(Bath, ThePupilsFollowTheFingerInTheirBox) {
  d.advance(1.6);
  const Eye_Box& box = Eye_Boxes::Washing;
  Finger f(d, v);
  f.Down({600, 1000});
  f.Move({610, 996});
  // The pupils move by the finger's offset, not to its position: from (600, 1000) to (610, 996) is
  // +10 and -4 from rest.
  EXPECT_NEAR(v->Char_Pupils->x(), box.Rest.x + 10, 0.01f);
  EXPECT_NEAR(v->Char_Pupils->y(), box.Rest.y - 4, 0.01f);
  f.Move({900, 1300});
  // The finger is now 300 to the right and 300 up from where it went down, far more than the box
  // allows, so both axes stop at their maximum.
  EXPECT_NEAR(v->Char_Pupils->x(), box.X_Max, 0.01f);
  EXPECT_NEAR(v->Char_Pupils->y(), box.Y_Max, 0.01f);
  f.Up();
  EXPECT_EQ(v->Char_Pupils->position(), box.Rest);
}

}  // namespace
