#pragma once
// Playing the getting-ready scenes the way a child does: every hint there is the bouncing arrow.
// Put the finger where it points; if that picks a thing up, carry it towards wherever the arrow
// points next (the bag's mouth) until the scene takes it, then lift the finger.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"
#include "kit/Hand_Indication.h"
#include "support/driver.h"
#include "support/hint_play.h"

namespace ready {

inline Hand_Indication* Top_Hand(Driver& d) { return d.find<Hand_Indication>(); }

using play::Arrow_Shown;
using play::Holding;

// Just past the arrow's tip, along the arrow (its picture points up from its base); design units.
inline eng::Vec2 Arrow_Point(const Hand_Indication* h) {
  const eng::Sprite* a = h->Arrow_Sprite;
  const eng::Size s = a->content_size();
  const eng::Vec2 base = a->to_world({s.w * 0.5f, 0.0f});
  const eng::Vec2 tip = a->to_world({s.w * 0.5f, s.h});
  const eng::Vec2 along = tip - base;
  const float len = along.length();
  return len > 0.0f ? tip + along * (10.0f / len) : tip;
}

inline std::optional<eng::Vec2> Wait_Arrow(Driver& d, double seconds) {
  for (long i = 0; i <= static_cast<long>(seconds * 60.0); ++i) {
    if (Hand_Indication* h = Top_Hand(d); Arrow_Shown(h)) return Arrow_Point(h);
    d.step();
  }
  return std::nullopt;
}

// Finger down at `at`; while a thing is held, glide 12 units a step towards the arrow; lift
// once the scene has taken the thing or after `limit` seconds.
inline void Follow_Arrow(Driver& d, eng::Vec2 at, double limit = 6.0) {
  d.touch_down(at);
  eng::Vec2 finger = at;
  for (long i = 0; i < static_cast<long>(limit * 60.0) && Holding(d); ++i) {
    Hand_Indication* h = Top_Hand(d);
    const eng::Vec2 target = Arrow_Shown(h) ? Arrow_Point(h) : finger;
    const float dist = finger.distance(target);
    finger = dist > 12.0f ? finger + (target - finger) * (12.0f / dist)
                          : target + eng::Vec2{(i % 2) ? 3.0f : -3.0f, 0};
    d.touch_move(finger);
  }
  d.touch_up(finger);
}

// Plays by the arrows until `done` holds or `limit` seconds have gone; the points touched go to
// `seen` for a message when the play gets stuck.
inline bool Play_By_Arrows(Driver& d, const std::function<bool()>& done, double limit,
                           std::vector<std::string>* seen = nullptr) {
  const double end = d.time() + limit;
  while (!done() && d.time() < end) {
    Hand_Indication* h = Top_Hand(d);
    if (!Arrow_Shown(h)) {
      d.step();
      continue;
    }
    const eng::Vec2 at = Arrow_Point(h);
    if (seen) {
      seen->push_back(d.top_class() + " (" + std::to_string(static_cast<int>(at.x)) + ", " +
                      std::to_string(static_cast<int>(at.y)) + ")");
    }
    Follow_Arrow(d, at);
    d.step();
  }
  return done();
}

inline std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

}  // namespace ready
