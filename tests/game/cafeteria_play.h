#pragma once
// Playing the cafeteria scenes the way a child does: watch the hint hand, touch where it taps or
// where its slide starts, and carry what was picked up to where the slide leads. The juice
// close-up is played by the same rules (a fruit is then put into the jug, just below where the
// hand stops).
#include <gtest/gtest.h>

#include <string>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "levels/cafeteria/Cafeteria.h"
#include "levels/cafeteria/Juice_View.h"
#include "support/driver.h"
#include "tests/game/breakfast_play.h"

namespace cafeteria {

using namespace breakfast;

inline Hint Counter_Hint(Driver& d, double seconds = 4.0) {
  return Read_Hint(
      d, [] { return CA_Hand.get(); }, seconds);
}

inline Hint Juice_Hint(Driver& d, double seconds = 6.0) {
  return Read_Hint(
      d, [] { return JV_Hand.get(); }, seconds);
}

// Does what the hint shows: a tap on its point, or a drag from its start to its end. The finger
// is left down when `keep_down` (the caller carries on from there).
inline void Follow(const Hint& h, Finger& f, bool keep_down = false) {
  if (h.kind == Hint::Tap) {
    f.Tap(h.from);
    return;
  }
  f.Down(h.from);
  f.Move_To(h.to, 8.0f);
  if (!keep_down) f.Up();
}

// Plays the juice close-up on top of the stack by its hints until it has popped itself.
inline ::testing::AssertionResult Play_Juice(Driver& d) {
  Juice_View* v = d.find<Juice_View>();
  if (!v) return ::testing::AssertionFailure() << "no juice scene on top";
  while (v->Step_CNT < Juice_View::kDone) {
    const int step = v->Step_CNT;
    const Hint h = Juice_Hint(d);
    if (h.kind == Hint::None) return ::testing::AssertionFailure() << "no hint at step " << step;
    Finger f(d, v);
    Follow(h, f, true);
    if (step == Juice_View::kFruits && v->Tool_Active)
      Carry_Onto(f, v, [] { return Juice_View::Jug_Mouth.center(); });
    if (h.kind == Hint::Slide) f.Up();
    // Until the scene has taken the touch in (slicing, pouring, the cap flying).
    for (int i = 0; i < 8 * 60 && v->Step_CNT == step && v->Tool_Cursor->is_running_action(); ++i) d.step();
    if (step == Juice_View::kBlend && v->Step_CNT == step && v->Mixer_Switch->tag() != 1)
      return ::testing::AssertionFailure() << "the switch did not start the blender";
    if (step != Juice_View::kFruits && step != Juice_View::kBlend && v->Step_CNT == step)
      return ::testing::AssertionFailure() << "step " << step << " did not move on";
  }
  // The big burst after 1 s, and 2 s later the close-up pops itself.
  const std::size_t depth = d.stage().depth();
  for (int i = 0; i < 4 * 60 && d.stage().depth() == depth; ++i) d.step();
  if (d.stage().depth() != depth - 1) return ::testing::AssertionFailure() << "the juice scene did not pop";
  return ::testing::AssertionSuccess();
}

// Serves the customer at the counter by the hints (the juice close-up too, when a drink is
// wanted), until the order is complete.
inline ::testing::AssertionResult Serve_Customer(Driver& d, Cafeteria* v) {
  const int served = v->Customers_Served;
  for (int tries = 0; tries < 8 && v->Customers_Served == served; ++tries) {
    const Hint h = Counter_Hint(d);
    if (h.kind == Hint::None) return ::testing::AssertionFailure() << "no hint for item " << v->Hint_Item;
    Finger f(d, v);
    Follow(h, f);
    for (int i = 0; i < 60 && d.stage().depth() == 1 && v->Tool_Cursor->is_running_action(); ++i) d.step();
    if (d.top_class() == "Juice_View") {
      d.advance(0.6);
      ::testing::AssertionResult juice = Play_Juice(d);
      if (!juice) return juice;
      d.advance(0.3);
    }
  }
  if (v->Customers_Served == served)
    return ::testing::AssertionFailure() << "the order for item " << v->Order_Item_A << " was not completed";
  return ::testing::AssertionSuccess();
}

}  // namespace cafeteria
