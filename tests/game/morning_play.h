#pragma once
// Playing a scene the way a child does: wait for the hint hand or arrow, then touch, drag or rub
// where it shows. Hints are read from the hand layer's sprites only, so the same player goes
// through any activity scene whose hints lead the way (the close-ups included).
//
//   A hand that stays put  -> tap at its fingertip.
//   A hand that travels    -> drag along its path, and to and fro beside it, while the scene holds
//                             what was picked up (the toilet child walks in, the hair is rubbed).
//   An arrow               -> touch the thing it points at; if that picks up a tool, follow every
//                             new arrow or hand while holding it, rub around the last spot when no
//                             hint shows, and let go when the scene takes the tool or nothing more
//                             is shown for a moment.
// A touch that changes nothing (the same hint stays up) is tried again a little further the way
// the hint points, as a child would; each such retry is noted, so the tests can tell a hint that
// lands on its target from one that only points near it.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "support/driver.h"
#include "support/hint_play.h"

namespace morning {

using Hand_Of = std::function<Hand_Indication*()>;

struct Hint {
  enum Kind { None, Tap, Slide, Arrow } kind = None;
  eng::Vec2 at;   // where to touch
  eng::Vec2 to;   // where a slide ends
  eng::Vec2 dir;  // the way a tap or an arrow points (unit length)
};

inline const char* Kind_Name(Hint::Kind k) {
  switch (k) {
    case Hint::Tap:
      return "tap";
    case Hint::Slide:
      return "slide";
    case Hint::Arrow:
      return "arrow";
    default:
      return "none";
  }
}

using play::Arrow_Shown;
using play::Count;
using play::Hand_Shown;
using play::Holding;
using play::Parked;

inline bool Hint_Shown(const Hand_Indication* h) { return h && (Hand_Shown(h) || Arrow_Shown(h)); }

// The fingertip: the hand's anchor, in design units.
inline eng::Vec2 Hand_Point(const Hand_Indication* h) {
  return h->Hand_Sprite->parent()->to_world(h->Hand_Sprite->position());
}

// The way a picture drawn pointing up points once turned (rotation clockwise, in degrees).
inline eng::Vec2 Pointing(float rotation) {
  const float r = eng::deg_to_rad(rotation);
  return {std::sin(r), std::cos(r)};
}

// Whether `n` belongs to the hint hand's or the HUD's layer.
inline bool In_Hint_Or_Hud(const eng::Node* n) {
  for (const eng::Node* p = n; p; p = p->parent())
    if (dynamic_cast<const Hand_Indication*>(p) || dynamic_cast<const Setting_Panel*>(p)) return true;
  return false;
}

// The smallest thing a child sees at `p` (design units) in the top scene, as its box's area
// (0 when there is none): a shown picture that is not a backdrop covering most of the screen,
// nor part of the hint or the HUD.
inline float Thing_At(const Driver& d, eng::Vec2 p) {
  float smallest = 0.0f;
  d.find_all([&](const eng::Node* n) {
    const auto* s = dynamic_cast<const eng::Sprite*>(n);
    if (!s || !s->has_picture() || s->opacity() == 0 || !s->visible_in_tree()) return false;
    const eng::Rect box = s->world_box();
    const float area = box.size.w * box.size.h;
    if (area > 0.6f * 640.0f * 1136.0f || !box.contains(p) || In_Hint_Or_Hud(s)) return false;
    if (smallest == 0.0f || area < smallest) smallest = area;
    return false;
  });
  return smallest;
}

// The arrow's tip: its picture points up from its base.
inline eng::Vec2 Arrow_Tip(const Hand_Indication* h) {
  const eng::Sprite* a = h->Arrow_Sprite;
  return a->to_world({a->content_size().w * 0.5f, a->content_size().h});
}

// The spot an arrow points at: of the things under its point and along it up to 200 units on,
// the smallest (a small target may sit right under the point, a big picture behind it all),
// touched where the arrow first reaches it, a few units in; just past the tip when nothing is
// there.
inline eng::Vec2 Arrow_Point(const Driver& d, const Hand_Indication* h) {
  const eng::Vec2 tip = Arrow_Tip(h);
  const eng::Vec2 dir = Pointing(h->Arrow_Sprite->rotation());
  float best_area = 0.0f, best_k = 0.0f, last_area = 0.0f;
  for (float k = -6.0f; k <= 200.0f; k += 2.0f) {
    const float area = Thing_At(d, tip + dir * k);
    if (area > 0.0f && area != last_area && (best_area == 0.0f || area < best_area)) {
      best_area = area;
      best_k = k < 0.0f ? k : k + 3.0f;
    }
    last_area = area;
  }
  return tip + dir * (best_area > 0.0f ? best_k : 10.0f);
}

// A point on `node`'s box on screen that lies at least `margin` units off every box in `avoid`
// (the centre when it can; the centre anyway when the boxes cover it all). The margin keeps the
// point off a box that breathes or rattles.
inline eng::Vec2 Point_Off(const eng::Node* node, std::initializer_list<const eng::Node*> avoid,
                           float margin = 20.0f) {
  const eng::Rect box = node->world_box();
  eng::Vec2 best = box.center();
  float best_d = -1.0f;
  for (int i = 0; i <= 10; ++i) {
    for (int j = 0; j <= 10; ++j) {
      const eng::Vec2 p{box.min_x() + box.size.w * (0.05f + 0.09f * static_cast<float>(i)),
                        box.min_y() + box.size.h * (0.05f + 0.09f * static_cast<float>(j))};
      bool clear = true;
      for (const eng::Node* a : avoid) {
        if (!a) continue;
        const eng::Rect b = a->world_box();
        const eng::Rect wide{b.min_x() - margin, b.min_y() - margin, b.size.w + 2 * margin,
                             b.size.h + 2 * margin};
        clear = clear && !wide.contains(p);
      }
      const float dist = p.distance(box.center());
      if (clear && (best_d < 0.0f || dist < best_d)) {
        best = p;
        best_d = dist;
      }
    }
  }
  return best;
}

// A finger of its own, for a second finger while another is down (the driver's touch calls follow
// the latest touch).
struct Finger {
  Driver& d;
  int id;
  eng::Vec2 at;
  Finger(Driver& drv, int touch_id) : d(drv), id(touch_id) {}
  void Down(eng::Vec2 p) {
    at = p;
    if (d.on_feed) d.on_feed("began", p);
    d.engine().input().touch_down(id, p);
    d.step();
  }
  void Move(eng::Vec2 p) {
    at = p;
    if (d.on_feed) d.on_feed("moved", p);
    d.engine().input().touch_move(id, p);
    d.step();
  }
  void Up() {
    if (d.on_feed) d.on_feed("ended", at);
    d.engine().input().touch_up(id, at);
    d.step();
  }
};

// How far past `from`, the way `dir` points, the box of `target` begins on screen (0 when
// `from` is on it; -1 when it is not that way within 400 units).
inline float Reach(eng::Vec2 from, eng::Vec2 dir, const eng::Node* target) {
  const eng::Rect box = target->world_box();
  for (float k = 0.0f; k <= 400.0f; k += 1.0f)
    if (box.contains(from + dir * k)) return k;
  return -1.0f;
}

// The hint of the top scene, whichever it is.
inline Hand_Of Top_Hand(Driver& d) {
  return [&d] { return d.find<Hand_Indication>(); };
}

// Waits up to `seconds` for a hint and reads it. A fully shown hand is watched for a third of a
// second: if it stays put it is a tap; if it travels, it is watched for two seconds more and its
// path is the segment between the two points of it farthest apart, begun at the end it leaves.
inline Hint Wait_Hint(Driver& d, const Hand_Of& hand, double seconds,
                      const std::function<bool()>& stop = {}) {
  const long steps = static_cast<long>(seconds * 60.0);
  for (long i = 0; i <= steps; ++i) {
    if (stop && stop()) return {};
    Hand_Indication* h = hand();
    if (h && Hand_Shown(h) && h->Hand_Sprite->opacity() == 255) {
      const eng::Vec2 first = Hand_Point(h);
      bool moved = false;
      for (int k = 0; k < 20 && !moved; ++k) {
        d.step();
        h = hand();
        if (!h || !Hand_Shown(h)) return {};
        moved = Hand_Point(h).distance(first) > 1.0f;
      }
      if (!moved) return {Hint::Tap, first, first, Pointing(h->Hand_Sprite->rotation())};
      std::vector<eng::Vec2> path;
      eng::Vec2 heading;
      for (int k = 0; k < 126; ++k) {
        h = hand();
        if (!h) break;
        if (Hand_Shown(h) && h->Hand_Sprite->opacity() == 255) {
          const eng::Vec2 p = Hand_Point(h);
          if (!path.empty()) {
            const float step_len = p.distance(path.back());
            if (heading == eng::Vec2{} && step_len > 0.5f && step_len < 30.0f) heading = p - path.back();
          }
          path.push_back(p);
        }
        d.step();
      }
      eng::Vec2 a = first, b = first;
      for (const eng::Vec2& p : path)
        for (const eng::Vec2& q : path)
          if (p.distance(q) > a.distance(b)) {
            a = p;
            b = q;
          }
      // Begin at the end the hand moves away from.
      const float pa = a.x * heading.x + a.y * heading.y, pb = b.x * heading.x + b.y * heading.y;
      if (pa > pb) std::swap(a, b);
      return {Hint::Slide, a, b, {}};
    }
    if (h && Arrow_Shown(h))
      return {Hint::Arrow, Arrow_Point(d, h), Arrow_Point(d, h), Pointing(h->Arrow_Sprite->rotation())};
    if (i < steps) d.step();
  }
  return {};
}

// Finger down at `at`; while the scene holds a tool, follow whatever hint shows, rubbing around
// the spot when it is reached; let go when the scene takes the tool away or no hint has shown
// for `patience` seconds.
inline void Hold_And_Follow(Driver& d, const Hand_Of& hand, eng::Vec2 at, double patience = 0.6,
                            double limit = 10.0) {
  static const eng::Vec2 kRub[4] = {{8, 0}, {0, 8}, {-8, 0}, {0, -8}};
  d.touch_down(at);
  eng::Vec2 finger = at, target = at;
  double idle = 0.0;
  int rub = 0;
  for (long i = 0; i < static_cast<long>(limit * 60.0) && Holding(d); ++i) {
    Hand_Indication* h = hand();
    bool hinted = false;
    if (h && Arrow_Shown(h)) {
      target = Arrow_Point(d, h);
      hinted = true;
    } else if (h && Hand_Shown(h)) {
      target = Hand_Point(h);
      hinted = true;
    }
    const float dist = finger.distance(target);
    eng::Vec2 next;
    if (dist > 12.0f) {
      next = finger + (target - finger) * (12.0f / dist);
    } else {
      next = target + kRub[rub++ % 4];
      if (!hinted) idle += 1.0 / 60.0;
    }
    if (idle > patience) break;
    d.touch_move(next);
    finger = next;
  }
  d.touch_up(finger);
}

// Drags what lies under `from` along the hand's path, half a second a pass; while the scene
// still holds it, back and forth again, each pass a little further beside the path (20, 40, 60
// units either side), as a child shuffles a thing into place or rubs where the hand rubbed.
inline void Slide_Along(Driver& d, eng::Vec2 from, eng::Vec2 to, int passes = 10) {
  d.touch_down(from);
  eng::Vec2 finger = from;
  const eng::Vec2 along = to - from;
  const float len = along.length();
  const eng::Vec2 side = len > 0.0f ? eng::Vec2{-along.y / len, along.x / len} : eng::Vec2{};
  for (int pass = 0; pass < passes && Holding(d); ++pass) {
    const float off = 20.0f * static_cast<float>((pass + 1) / 2) * (pass % 2 == 0 ? -1.0f : 1.0f);
    const eng::Vec2 a = (pass % 2 == 0 ? from : to) + side * off;
    const eng::Vec2 b = (pass % 2 == 0 ? to : from) + side * off;
    for (int i = 1; i <= 30 && Holding(d); ++i) {
      finger = a + (b - a) * (static_cast<float>(i) / 30.0f);
      d.touch_move(finger);
    }
  }
  d.touch_up(finger);
}

// Does what a hint shows, `further` units on the way it points.
inline void Follow(Driver& d, const Hand_Of& hand, const Hint& h, float further = 0.0f) {
  switch (h.kind) {
    case Hint::Tap:
      d.tap(h.at + h.dir * further);
      break;
    case Hint::Slide:
      Slide_Along(d, h.at, h.to);
      break;
    case Hint::Arrow:
      Hold_And_Follow(d, hand, h.at + h.dir * further);
      break;
    case Hint::None:
      break;
  }
}

// What a play went through: the hints followed (kind and point) and the retries, for messages
// and for the hint checks.
struct Play_Log {
  std::vector<std::string> seen;
  std::vector<std::string> retries;
};

inline std::string Point_Text(eng::Vec2 p) {
  return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

// Plays by the hints until `done` holds or `limit` seconds have gone; returns `done()`.
inline bool Play_Until(Driver& d, const Hand_Of& hand, const std::function<bool()>& done, double limit,
                       Play_Log* log = nullptr) {
  const double end = d.time() + limit;
  float further = 0.0f;
  while (!done() && d.time() < end) {
    const Hint h = Wait_Hint(d, hand, 0.25, done);
    if (h.kind == Hint::None) continue;
    if (log) log->seen.push_back(std::string(Kind_Name(h.kind)) + " " + Point_Text(h.at));
    Follow(d, hand, h, further);
    // Nothing happened when the same hint is still up: try again a little further.
    Hand_Indication* now = hand();
    const bool same =
        h.kind != Hint::Slide && now &&
        ((h.kind == Hint::Tap && Hand_Shown(now) && Hand_Point(now).distance(h.at) < 2.0f) ||
         (h.kind == Hint::Arrow && Arrow_Shown(now) && Arrow_Point(d, now).distance(h.at) < 12.0f));
    if (same && further < 60.0f) {
      further += 15.0f;
      if (log)
        log->retries.push_back(std::string(Kind_Name(h.kind)) + " " + Point_Text(h.at) + " +" +
                               std::to_string(static_cast<int>(further)));
    } else if (!same) {
      further = 0.0f;
    }
  }
  return done();
}

// The last dozen entries, for messages.
inline std::string Joined(const std::vector<std::string>& v) {
  std::string out = v.size() > 12 ? "... " : "";
  for (std::size_t i = v.size() > 12 ? v.size() - 12 : 0; i < v.size(); ++i)
    out += v[i] + (i + 1 < v.size() ? ", " : "");
  return out;
}

inline std::string Describe(const Play_Log& log) {
  return "hints: " + Joined(log.seen) + (log.retries.empty() ? "" : "; retries: " + Joined(log.retries));
}

// The praise voices and the sounds that mark a finished step, in the order they played; any
// praise voice reads as "praise".
inline std::vector<std::string> Step_Sounds(const std::vector<std::string>& sounds) {
  static const char* const kMarks[] = {"tool_particle.mp3", "View_Done_Particle.mp3", "Baby_Happy_1.mp3",
                                       "Baby_Happy_2.mp3", "Toilet_water.mp3"};
  std::vector<std::string> out;
  for (const std::string& s : sounds) {
    if (s.rfind("Appriciation_", 0) == 0) {
      out.push_back("praise");
      continue;
    }
    for (const char* m : kMarks)
      if (s == m) out.push_back(s);
  }
  return out;
}

}  // namespace morning
