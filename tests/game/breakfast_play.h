#pragma once
// Playing the breakfast scenes the way a child does: watch the hint hand, touch where it starts,
// and carry what was picked up to where it leads (or onto the spot that lights up). Points are
// in the scene layer's coordinates and converted for the touches, so any screen shape works.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "kit/Activity_Scene.h"
#include "kit/Hand_Indication.h"
#include "support/driver.h"
#include "support/hint_play.h"

namespace breakfast {

using eng::Rect;
using eng::Vec2;

// What the hint hand shows: a tap (it pulses in place) or a slide from one point to another.
struct Hint {
  enum Kind { None, Tap, Slide } kind = None;
  Vec2 from, to;
};

using play::Arrow_Shown;
using play::Box_In;
using play::Count;
using play::Hand_Shown;
using play::In_Order;
using play::Is_Praise;
using play::Praises;
using play::Vibrations;

// Waits up to `seconds` for the hand and reads its gesture. It is watched for one round of a
// slide (1.6 s): a hand that stays put taps; one that travels slides from the farthest point
// behind its motion to the farthest point ahead of it, wherever in the round it was first seen.
inline Hint Read_Hint(Driver& d, const std::function<Hand_Indication*()>& hand, double seconds = 3.0) {
  for (long i = 0; i <= static_cast<long>(seconds * 60.0); ++i, d.step()) {
    Hand_Indication* h = hand();
    if (!h || !Hand_Shown(h)) continue;
    std::vector<Vec2> seen{h->Hand_Sprite->position()};
    Vec2 dir;
    for (int k = 0; k < 96; ++k) {
      d.step();
      h = hand();
      if (!h) break;
      if (!Hand_Shown(h)) continue;
      const Vec2 p = h->Hand_Sprite->position();
      const Vec2 step = p - seen.back();
      // A lap's jump back to the start is not motion.
      if (dir.length() == 0.0f && step.length() > 0.01f && step.length() < 40.0f)
        dir = step * (1.0f / step.length());
      seen.push_back(p);
      if (k == 20 && dir.length() == 0.0f) return {Hint::Tap, p, p};
    }
    if (dir.length() == 0.0f) return {Hint::Tap, seen.front(), seen.front()};
    auto along = [dir](Vec2 p) { return p.x * dir.x + p.y * dir.y; };
    Hint out{Hint::Slide, seen.front(), seen.front()};
    for (const Vec2& p : seen) {
      if (along(p) < along(out.from)) out.from = p;
      if (along(p) > along(out.to)) out.to = p;
    }
    return out;
  }
  return {};
}

// A finger on the scene layer: down, moves and up in layer coordinates, one step each.
struct Finger {
  Driver& d;
  const eng::Node* layer;
  Vec2 at;
  int id = 700;

  Finger(Driver& drv, const eng::Node* l) : d(drv), layer(l) {}
  void Down(Vec2 p) {
    at = p;
    ++id;
    d.engine().input().touch_down(id, layer->to_world(p));
    d.step();
  }
  void Move(Vec2 p) {
    at = p;
    d.engine().input().touch_move(id, layer->to_world(p));
    d.step();
  }
  void Up() {
    d.engine().input().touch_up(id, layer->to_world(at));
    d.step();
  }
  void Tap(Vec2 p) {
    Down(p);
    Up();
  }
  // Moves in steps of at most `speed` units to `p`.
  void Move_To(Vec2 p, float speed = 10.0f) {
    while (at.distance(p) > speed) Move(at + (p - at) * (speed / at.distance(p)));
    Move(p);
  }
};

// While the scene holds the piece, moves the finger (a few units a step) so that the held
// cursor's centre comes onto `aim()`, the way a child puts the food where it wants it; returns
// whether the scene took it (let go of it by itself) within `limit` seconds. The finger stays down.
inline bool Carry_Onto(Finger& f, const Activity_Scene* v, const std::function<Vec2()>& aim,
                       double limit = 4.0) {
  for (long i = 0; i < static_cast<long>(limit * 60.0); ++i) {
    if (!v->Tool_Active) return true;
    const Vec2 centre = Box_In(v, v->Tool_Cursor).center();
    const Vec2 gap = aim() - centre;
    const float len = gap.length();
    f.Move(f.at + (len > 8.0f ? gap * (8.0f / len) : gap + Vec2{(i % 2) ? 2.0f : -2.0f, 0.0f}));
  }
  return !v->Tool_Active;
}

}  // namespace breakfast
