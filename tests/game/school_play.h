#pragma once
// Playing the classroom and the bedroom the way a child does: touch what the hint arrow shows, tap
// where the hand taps, take what a sliding hand starts from; once something is held, bring the
// part of it that does the work (the middle of a piece of litter or a cloth, the head of the mop)
// to wherever the arrow or the hand points next, and rub there until the scene takes the thing or
// nothing more is shown for a while.
#include <functional>
#include <optional>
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

// The box on screen of what the scene holds (the cursor, unless the scene drags a thing itself).
using Held = std::function<eng::Rect()>;

// Finger down at `at`; while the scene holds something, glide (12 units a step at most) so that
// its working part reaches the hint (or `to`, where a sliding hand ended, while no hint shows),
// and rub around there; lift once the scene took the thing or no hint has shown for `patience`
// seconds.
inline void Carry(Driver& d, eng::Vec2 at, const Hot& hot, const Held& held = {},
                  std::optional<eng::Vec2> to = {}, double patience = 1.5, double limit = 20.0) {
  static const eng::Vec2 kRub[4] = {{8, 0}, {0, 8}, {-8, 0}, {0, -8}};
  d.touch_down(at);
  eng::Vec2 finger = at, target = to.value_or(at);
  bool aimed = to.has_value();
  double idle = 0.0;
  int rub = 0;
  for (long i = 0; i < static_cast<long>(limit * 60.0); ++i) {
    Activity_Scene* s = Scene(d);
    if (!s || !s->Tool_Active) break;
    const eng::Rect box = held ? held() : s->Tool_Cursor->world_box();
    const bool hinted = Hint_Target(d, target);
    aimed = aimed || hinted;
    if (!aimed) target = hot(box);
    const eng::Vec2 off = target - hot(box);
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

// Plays by the hints until `done` holds or `limit` seconds have gone: a tap where a hand pulses;
// a touch on what an arrow shows, or where a sliding hand starts, carried on as above when that
// picks something up. `hot` gives the working part of whatever the scene holds at its current
// step. The points touched go into `seen`.
inline bool Play(Driver& d, const std::function<bool()>& done, const std::function<Hot()>& hot, double limit,
                 std::vector<std::string>* seen = nullptr, const Held& held = {}) {
  const double end = d.time() + limit;
  while (!done() && d.time() < end) {
    Hand_Indication* h = d.find<Hand_Indication>();
    if (ready::Arrow_Shown(h)) {
      const eng::Vec2 at = ready::Arrow_Point(h);
      if (seen) seen->push_back("arrow " + morning::Point_Text(at));
      Carry(d, at, hot(), held);
    } else if (h && morning::Hand_Shown(h) && h->Hand_Sprite->opacity() == 255) {
      const morning::Hint hint = morning::Wait_Hint(d, morning::Top_Hand(d), 0.0, done);
      if (seen && hint.kind != morning::Hint::None)
        seen->push_back(std::string(morning::Kind_Name(hint.kind)) + " " + morning::Point_Text(hint.at));
      if (hint.kind == morning::Hint::Tap) d.tap(hint.at);
      if (hint.kind == morning::Hint::Slide) Carry(d, hint.at, hot(), held, hint.to);
    }
    d.step();
  }
  return done();
}

}  // namespace school
