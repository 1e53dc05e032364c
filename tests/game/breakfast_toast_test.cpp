// The toast, pushed over the breakfast table and made the way a child would: tap where the hand
// taps to pick up, carry the slices into the toaster and the toasts onto the plate where the hand
// then shows, and spread both toasts with the spoon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/breakfast/Tost_Making_View.h"
#include "support/driver.h"
#include "tests/game/breakfast_play.h"

namespace {

using namespace breakfast;
using T = Tost_Making_View;

struct BreakfastToast : ::testing::Test {
  Driver d;
  T* v = nullptr;

  void SetUp() override {
    d.start("BreakFast_View");
    d.advance(1.0);
    d.stage().push(Make_Scene("Tost_Making_View"), eng::Transition::Fade, 0.5f);
    v = d.find<T>();
    ASSERT_NE(v, nullptr);
  }
  Hint Hand_Hint(double within = 3.0) {
    return Read_Hint(
        d, [] { return TMV_Hand.get(); }, within);
  }
  Vec2 On(const eng::Node* n) const { return Box_In(v, n).center(); }
  // The hand's point while it shows (after a pick-up it shows where the thing goes).
  Vec2 Hand_At() const { return TMV_Hand->Hand_Sprite->position(); }
  // Picks up at `at` and carries what is held so that its middle goes onto the hand's new spot.
  bool Carry_From(Vec2 at, Finger& f) {
    f.Down(at);
    if (!v->Tool_Active) return false;
    d.step();
    const Vec2 to = Hand_At();
    return Carry_Onto(f, v, [to] { return to; });
  }
  // Puts both slices into the toaster (the second has no hint: the child takes it anyway).
  void Bread_In() {
    Finger f(d, v);
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Tap);
    ASSERT_TRUE(Carry_From(h.from, f));
    f.Up();
    d.advance(0.3);
    ASSERT_TRUE(Carry_From(On(v->Plate_Toasts[1]), f));
    f.Up();
  }
  void Toasts_Out() {
    for (int i = 0; i < 2; ++i) {
      Finger f(d, v);
      const Hint h = Hand_Hint(4.0);
      ASSERT_EQ(h.kind, Hint::Tap);
      ASSERT_TRUE(Carry_From(h.from, f)) << "toast " << i;
      f.Up();
    }
  }
  // Picks the spoon up where the hand taps and rubs its bowl over each toast until it is covered.
  int Spread() {
    Finger f(d, v);
    const Hint h = Hand_Hint(4.0);
    EXPECT_EQ(h.kind, Hint::Tap);
    f.Down(h.from);
    EXPECT_TRUE(v->Tool_Active);
    int moves = 0;
    for (int i = 0; i < 2 && v->Tool_Active; ++i) {
      const Vec2 toast = On(v->Plate_Toasts[i]);
      // The spoon works with the upper left of what is held.
      auto bowl = [&] {
        const Rect b = Box_In(v, v->Tool_Cursor);
        return Vec2{b.min_x() + 35.0f, b.center().y + 35.0f};
      };
      f.Move_To(f.at + (toast - bowl()), 8.0f);
      while (v->Tool_Active && v->Plate_Spreads[i]->opacity() < 255 && moves < 200) {
        f.Move(f.at + Vec2{(moves % 2) ? 4.0f : -4.0f, 0.0f});
        ++moves;
      }
    }
    f.Up();
    return moves;
  }
};

TEST_F(BreakfastToast, TheChildMakesTwoCheeseToastsAndGoesBackToTheTable) {
  const std::size_t sounds = d.sounds().size();
  d.advance(1.8);
  EXPECT_EQ(v->Toast_Plate->position(), Vec2(445, 258));
  Bread_In();
  EXPECT_EQ(v->Slices_In, 2);
  EXPECT_TRUE(v->Toast_A->visible());
  EXPECT_TRUE(v->Toast_B->visible());
  EXPECT_EQ(v->Plate_Toasts[0]->tag(), 1);
  EXPECT_EQ(v->Plate_Toasts[1]->tag(), 1);
  // Toasting: the lights count down, the toasts come up golden.
  d.advance(0.6 + 0.51);
  EXPECT_EQ(v->Toaster_Lights[0]->picture(), "TMV_Toster_LIght_On.png");
  d.advance(1.2);
  EXPECT_EQ(v->Toaster_Lights[2]->picture(), "TMV_Toster_LIght_On.png");
  EXPECT_EQ(v->Toast_A->picture(), "TMV_baked_toast.png");
  d.advance(0.6);
  EXPECT_LT(v->Toast_B->position().distance({419.83f, 581.33f}), 0.01f);

  Toasts_Out();
  EXPECT_EQ(v->Toasts_Out, 2);
  EXPECT_EQ(v->Plate_Toasts[0]->picture(), "TMV_Plate_Backed_1.png");
  EXPECT_EQ(v->Plate_Toasts[1]->picture(), "TMV_Plate_Backed_2.png");
  d.advance(0.51 + 1.6);
  EXPECT_EQ(v->Toast_Plate->position(), Vec2(223, 280));

  Spread();
  EXPECT_EQ(v->Plate_Spreads[0]->opacity(), 255);
  EXPECT_EQ(v->Plate_Spreads[1]->opacity(), 255);
  EXPECT_EQ(v->Cheese_Spoon->tag(), 1);
  EXPECT_FALSE(v->Tool_Active);

  // Box and spoon leave, the big burst, and 2 s later back at the table.
  d.advance(1.4);
  EXPECT_EQ(d.top_class(), "Tost_Making_View");
  d.advance(2.0);
  EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"BreakFast_View"}));
  const std::vector<std::string> heard = d.sounds_since(sounds);
  EXPECT_TRUE(In_Order(heard, {"Tool_Exit.mp3",
                               "Tap_Button.mp3",
                               "praise",
                               "tool_particle.mp3",
                               "Tap_Button.mp3",
                               "praise",
                               "Toaster Oven Noise.mp3",
                               "Toaster Oven Timer Tick.mp3",
                               "oven_ready.mp3",
                               "Tap_Button.mp3",
                               "praise",
                               "Tap_Button.mp3",
                               "praise",
                               "Tool_Exit.mp3",
                               "Tap_Button.mp3",
                               "apply_Cream.mp3",
                               "praise",
                               "praise",
                               "Tool_Exit.mp3",
                               "View_Done_Particle.mp3"}));
  EXPECT_EQ(Praises(heard), 6);
  EXPECT_EQ(Count(heard, "tool_particle.mp3"), 6);
  EXPECT_EQ(d.host().count("vibrate"), 4u);
}

TEST_F(BreakfastToast, TheSecondSliceHasAHintOnlyWhileTheFirstIsOnThePlate) {
  for (int first : {0, 1}) {
    SCOPED_TRACE(first);
    d.advance(1.9);
    Finger f(d, v);
    ASSERT_TRUE(Carry_From(On(v->Plate_Toasts[first]), f));
    f.Up();
    EXPECT_EQ(v->Slices_In, 1);
    EXPECT_EQ(Hand_Hint(1.0).kind, first == 0 ? Hint::None : Hint::Tap);
    SetUp();
  }
}

TEST_F(BreakfastToast, TheBackToastComesOutOnlyAfterTheFrontOne) {
  d.advance(1.9);
  Bread_In();
  d.advance(3.5);
  ASSERT_EQ(v->Step_CNT, T::kToasts_Out);
  // The top of the back toast, above the front one.
  const Rect back = Box_In(v, v->Toast_A), front = Box_In(v, v->Toast_B);
  ASSERT_GT(back.max_y(), front.max_y() + 10.0f);
  const Vec2 top_of_back{back.center().x, (back.max_y() + front.max_y()) * 0.5f};
  Finger f(d, v);
  f.Tap(top_of_back);
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_TRUE(v->Toast_A->visible());
  Toasts_Out();
  EXPECT_EQ(v->Toast_B->tag(), 1);
  EXPECT_EQ(v->Toast_A->tag(), 1);
}

TEST_F(BreakfastToast, TheHandTapsTheBreadOfTheToastThatComesOutNext) {
  d.advance(1.9);
  Bread_In();
  d.advance(3.5);
  ASSERT_EQ(v->Step_CNT, T::kToasts_Out);
  // The toaster's top edge and each toast's bread, from where they are drawn in their pictures.
  const Rect toaster = Box_In(v, v->Toaster);
  const float toaster_top = toaster.min_y() + toaster.size.h * 470.0f / 500.0f;
  for (const eng::Sprite* next : {v->Toast_B, v->Toast_A}) {
    SCOPED_TRACE(next == v->Toast_B ? "front toast" : "back toast");
    const Hint h = Hand_Hint(4.0);
    ASSERT_EQ(h.kind, Hint::Tap);
    const Rect box = Box_In(v, next);
    const Rect bread{box.min_x() + box.size.w * 30.0f / 380.0f, box.min_y() + box.size.h * 90.0f / 600.0f,
                     box.size.w * 320.0f / 380.0f, box.size.h * 300.0f / 600.0f};
    EXPECT_TRUE(bread.contains(h.from)) << h.from.x << "," << h.from.y;
    EXPECT_GT(h.from.y, toaster_top) << "the hand points where the toast stands out of the toaster";
    Finger f(d, v);
    ASSERT_TRUE(Carry_From(h.from, f));
    f.Up();
  }
  EXPECT_EQ(v->Toasts_Out, 2);
}

TEST_F(BreakfastToast, TheFingerPutWhereTheHandShowsPutsTheBreadThere) {
  // The slice into the toaster, then the toast onto the plate: picked up where the hand taps,
  // and the finger put straight onto the hand's new spot.
  d.advance(1.9);
  for (int step : {T::kBread_In, T::kToasts_Out}) {
    SCOPED_TRACE(step);
    if (step == T::kToasts_Out) {
      Finger first(d, v);
      ASSERT_TRUE(Carry_From(On(v->Plate_Toasts[1]), first));
      first.Up();
      d.advance(3.5);
    }
    ASSERT_EQ(v->Step_CNT, step);
    const Hint h = Hand_Hint(4.0);
    ASSERT_EQ(h.kind, Hint::Tap);
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active);
    d.step();
    f.Move(Hand_At());
    EXPECT_FALSE(v->Tool_Active) << "taken where the hand showed";
    EXPECT_EQ(step == T::kBread_In ? v->Slices_In : v->Toasts_Out, 1);
    f.Up();
  }
}

TEST_F(BreakfastToast, APickedUpSliceOrToastStaysUnderTheFinger) {
  // Held by the middle of its bread: the bread does not leap away from the finger that took it.
  auto bread_of = [this](const eng::Node* n) {
    const Rect box = Box_In(v, n);
    return Rect{box.min_x() + box.size.w * 30.0f / 380.0f, box.min_y() + box.size.h * 90.0f / 600.0f,
                box.size.w * 320.0f / 380.0f, box.size.h * 300.0f / 600.0f};
  };
  d.advance(1.9);
  for (int step : {T::kBread_In, T::kToasts_Out}) {
    SCOPED_TRACE(step);
    if (step == T::kToasts_Out) {
      Bread_In();
      d.advance(3.5);
    }
    ASSERT_EQ(v->Step_CNT, step);
    const Hint h = Hand_Hint(4.0);
    ASSERT_EQ(h.kind, Hint::Tap);
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active);
    const Rect bread = bread_of(v->Tool_Cursor);
    EXPECT_TRUE(bread.contains(h.from)) << "the finger is on the held bread";
    EXPECT_LT(std::abs(bread.center().y - h.from.y), 40.0f);
    f.Up();
    d.advance(1.2);
  }
}

TEST_F(BreakfastToast, TheSpoonSpreadsWhereTheHandShows) {
  d.advance(1.9);
  Bread_In();
  d.advance(3.5);
  Toasts_Out();
  d.advance(0.51 + 1.6 + 1.0);
  ASSERT_EQ(v->Step_CNT, T::kSpreading);
  const Hint h = Hand_Hint(4.0);
  ASSERT_EQ(h.kind, Hint::Tap);
  Finger f(d, v);
  f.Down(h.from);
  ASSERT_TRUE(v->Tool_Active);
  d.step();
  // The finger put where the hand then taps: the spoon's bowl is on the first toast.
  f.Move(Hand_At());
  EXPECT_GT(v->Plate_Spreads[0]->opacity(), 0);
  f.Up();
}

TEST_F(BreakfastToast, WhatIsLetGoAwayFromItsPlaceFliesBack) {
  struct Case {
    int step;
    const char* what;
  };
  for (const Case& c :
       {Case{T::kBread_In, "slice"}, Case{T::kToasts_Out, "toast"}, Case{T::kSpreading, "spoon"}}) {
    SCOPED_TRACE(c.what);
    d.advance(1.9);
    if (c.step > T::kBread_In) {
      Bread_In();
      d.advance(3.5);
    }
    if (c.step > T::kToasts_Out) {
      Toasts_Out();
      d.advance(2.2);
    }
    ASSERT_EQ(v->Step_CNT, c.step);
    const Hint h = Hand_Hint();
    ASSERT_EQ(h.kind, Hint::Tap);
    eng::Sprite* held = c.step == T::kBread_In     ? v->Plate_Toasts[0]
                        : c.step == T::kToasts_Out ? v->Toast_B
                                                   : v->Cheese_Spoon;
    Finger f(d, v);
    f.Down(h.from);
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_FALSE(held->visible());
    f.Move_To({600, 1000});
    f.Up();
    EXPECT_FALSE(v->Tool_Active);
    d.advance(0.5);
    EXPECT_TRUE(held->visible());
    EXPECT_FALSE(v->Tool_Cursor->visible());
    EXPECT_LT(v->Tool_Cursor->position().distance(c.step == T::kSpreading ? v->Cheese_Spoon->position()
                                                                          : v->Return_Point),
              0.01f);
    EXPECT_EQ(Hand_Hint(0.2).kind, Hint::Tap);
    EXPECT_EQ(v->Step_CNT, c.step);
    EXPECT_EQ(v->Slices_In + v->Toasts_Out, c.step == T::kBread_In ? 0 : c.step == T::kToasts_Out ? 2 : 4);
    SetUp();
  }
}

TEST_F(BreakfastToast, ACoveredToastTakesNoMoreCheese) {
  d.advance(1.9);
  Bread_In();
  d.advance(3.5);
  Toasts_Out();
  d.advance(2.2);
  Finger f(d, v);
  f.Down(Hand_Hint().from);
  ASSERT_TRUE(v->Tool_Active);
  // The spoon's bowl onto the first toast only, going round the second one from below.
  const Rect b = Box_In(v, v->Tool_Cursor);
  const Vec2 aim = f.at + (T::Spread_Rects[0].center() - Vec2{b.min_x() + 20.0f, b.center().y + 20.0f});
  f.Move_To({f.at.x, 120.0f}, 8.0f);
  f.Move_To({aim.x, 120.0f}, 8.0f);
  f.Move_To(aim, 8.0f);
  int moves = 0;
  while (v->Plate_Spreads[0]->opacity() < 255 && moves < 100) {
    f.Move(f.at + Vec2{(moves % 2) ? 2.0f : -2.0f, 0.0f});
    ++moves;
  }
  ASSERT_EQ(v->Plate_Spreads[0]->opacity(), 255);
  const int praised = Praises(d.sounds());
  for (int i = 0; i < 10; ++i) f.Move(f.at + Vec2{(i % 2) ? 2.0f : -2.0f, 0.0f});
  EXPECT_EQ(Praises(d.sounds()), praised);
  EXPECT_EQ(v->Plate_Spreads[1]->opacity(), 0);
  EXPECT_TRUE(v->Tool_Active);
  f.Up();
  EXPECT_EQ(v->Plate_Spreads[0]->opacity(), 255);
  EXPECT_EQ(v->Step_CNT, T::kSpreading);
}

}  // namespace
