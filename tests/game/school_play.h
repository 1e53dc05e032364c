#pragma once
// Playing the classroom and the bedroom the way a child does: touch what the hint arrow shows; once
// something is held, bring the part of it that does the work (the middle of a piece of litter or a
// cloth, the head of the mop) to wherever the arrow or the hand points next, and rub there until
// the scene takes the thing or nothing more is shown for a while.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"
#include "kit/Hand_Indication.h"
#include "support/driver.h"
#include "tests/game/morning_play.h"
#include "tests/game/ready_play.h"

namespace school {

// Where the held thing works, from the cursor's box on screen.
using Hot = std::function<eng::Vec2(const eng::Rect&)>;
inline eng::Vec2 Middle(const eng::Rect& b) { return b.center(); }

inline Activity_Scene* Scene(Driver& d) { return d.find<Activity_Scene>(); }

// Where the hint points now (true), or false when none is shown: the spot just past the arrow's
// tip, or the hand's fingertip.
inline bool Hint_Target(Driver& d, eng::Vec2& at) {
  Hand_Indication* h = d.find<Hand_Indication>();
  if (ready::Arrow_Shown(h)) {
    at = ready::Arrow_Point(h);
    return true;
  }
  if (h && morning::Hand_Shown(h) && h->Hand_Sprite->opacity() == 255) {
    at = morning::Hand_Point(h);
    return true;
  }
  return false;
}

// Finger down at `at`; while the scene holds something, glide (12 units a step at most) so that
// its working part reaches the hint, and rub around there; lift once the scene took the thing or
// no hint has shown for `patience` seconds.
inline void Carry(Driver& d, eng::Vec2 at, const Hot& hot, double patience = 1.5, double limit = 20.0) {
  static const eng::Vec2 kRub[4] = {{8, 0}, {0, 8}, {-8, 0}, {0, -8}};
  d.touch_down(at);
  eng::Vec2 finger = at, target = at;
  bool aimed = false;
  double idle = 0.0;
  int rub = 0;
  for (long i = 0; i < static_cast<long>(limit * 60.0); ++i) {
    Activity_Scene* s = Scene(d);
    if (!s || !s->Tool_Active) break;
    const bool hinted = Hint_Target(d, target);
    aimed = aimed || hinted;
    if (!aimed) target = hot(s->Tool_Cursor->world_box());
    const eng::Vec2 off = target - hot(s->Tool_Cursor->world_box());
    const float dist = off.length();
    eng::Vec2 next;
    if (dist > 12.0f) {
      next = finger + off * (12.0f / dist);
    } else {
      next = finger + off + kRub[rub++ % 4];
      if (!hinted) idle += 1.0 / 60.0;
    }
    if (idle > patience) break;
    d.touch_move(next);
    finger = next;
  }
  d.touch_up(finger);
}

// Plays by the hints until `done` holds or `limit` seconds have gone: a tap on what an arrow or a
// still hand shows, carried on as above when that picks something up. `hot` gives the working
// part of whatever the scene holds at its current step. The points touched go into `seen`.
inline bool Play(Driver& d, const std::function<bool()>& done, const std::function<Hot()>& hot, double limit,
                 std::vector<std::string>* seen = nullptr) {
  const double end = d.time() + limit;
  while (!done() && d.time() < end) {
    eng::Vec2 at;
    if (!Hint_Target(d, at)) {
      d.step();
      continue;
    }
    if (seen) seen->push_back(morning::Point_Text(at));
    Carry(d, at, hot());
    d.step();
  }
  return done();
}

}  // namespace school
