#pragma once
// Playing the sandwich and the omelette by their hints, shared by their own tests and by the
// test of the whole breakfast.
#include <gtest/gtest.h>

#include "levels/breakfast/Omlet_View.h"
#include "levels/breakfast/Sandwich_View.h"
#include "tests/game/breakfast_play.h"

namespace breakfast {

// The spot on the sandwich that lights up while a piece is carried.
inline eng::Sprite* Blinking_Spot(const Sandwich_View* v) {
  for (const Sandwich_View::Layer& l : v->Layers)
    for (eng::Sprite* t : l.Targets)
      if (t && t->visible() && t->is_running_action()) return t;
  return nullptr;
}

// The piece of the current layer lying nearest to `p` on the tray.
inline eng::Sprite* Nearest_Tray_Piece(const Sandwich_View* v, Vec2 p) {
  eng::Sprite* best = nullptr;
  for (eng::Sprite* piece : v->Layers[v->Step_CNT].Tray_Pieces) {
    if (!piece || !piece->visible()) continue;
    if (!best || Box_In(v, piece).center().distance(p) < Box_In(v, best).center().distance(p)) best = piece;
  }
  return best;
}

// Waits for the sandwich's hint, picks the piece up where it starts (for the slices the hint
// starts on the tray between them: the child takes the nearest one) and puts it on the spot that
// lights up.
inline void Place_Sandwich_Piece(Driver& d, Sandwich_View* v) {
  const Hint h = Read_Hint(d, [] { return SNDWV_Hand.get(); });
  ASSERT_EQ(h.kind, Hint::Slide) << "no hint at step " << v->Step_CNT;
  Finger f(d, v);
  f.Down(h.from);
  if (!v->Tool_Active) {
    f.Up();
    f.Down(Box_In(v, Nearest_Tray_Piece(v, h.from)).center());
  }
  ASSERT_TRUE(v->Tool_Active) << "nothing picked up at the hint's start, step " << v->Step_CNT;
  eng::Sprite* spot = Blinking_Spot(v);
  ASSERT_NE(spot, nullptr);
  if (v->Layers[v->Step_CNT].Pieces == 1) {
    // The slide ends where the finger puts the carried piece's middle onto the spot.
    EXPECT_LT(h.to.distance(spot->position() + Vec2(0, 30 - Box_In(v, spot).size.h * 0.5f)), 0.01f);
  }
  EXPECT_TRUE(Carry_Onto(f, v, [&] { return Box_In(v, spot).center(); }));
  f.Up();
}

// Waits for the omelette's next hint (input on and the hand showing).
inline void Wait_Omelette_Hint(Driver& d) {
  for (int i = 0; i < 900 && !(d.engine().input().enabled() && Hand_Shown(OMLTV_Hand.get())); ++i) d.step();
}

// Does what the omelette's hint shows: a tap, or carrying from where the slide starts to where it
// ends.
inline void Follow_Omelette_Hint(Driver& d, Omlet_View* v, const Hint& h) {
  Finger f(d, v);
  if (h.kind == Hint::Tap) {
    f.Tap(h.from);
    return;
  }
  f.Down(h.from);
  ASSERT_TRUE(v->Tool_Active) << "nothing picked up at the hint's start, step " << v->Step_CNT;
  f.Move_To(h.to, 6.0f);
  f.Up();
}

// Plays the omelette by its hints up to the hint of `step`.
inline void Cook_Omelette_To(Driver& d, Omlet_View* v, int step) {
  for (Wait_Omelette_Hint(d); v->Step_CNT < step; Wait_Omelette_Hint(d)) {
    const Hint h = Read_Hint(d, [] { return OMLTV_Hand.get(); });
    ASSERT_NE(h.kind, Hint::None) << "no hint at step " << v->Step_CNT;
    const int was = v->Step_CNT;
    Follow_Omelette_Hint(d, v, h);
    for (int i = 0; i < 600 && v->Step_CNT == was; ++i) d.step();
  }
}

}  // namespace breakfast
