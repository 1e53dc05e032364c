#pragma once
// A seeded random player: taps, drags, scribbles, rubs, two-finger touches, back presses and
// waits, fed straight into the engine's input so that every single step can be checked.
//
// About half of what it does is aimed: at visible nodes (buttons, tools, popup plates), and at
// the nodes around the hint hand, so it gets past the first step of a scene and into popups,
// close-ups and scene changes instead of tapping the background for ever.
//
// The random numbers are our own (not <random>'s distributions, which differ between standard
// libraries), and each is drawn in a statement of its own (never two in one call's arguments,
// whose order is the compiler's choice), so a seed plays the same way with gcc and clang.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/input/touch.h"
#include "kit/Hand_Indication.h"
#include "support/driver.h"

namespace soak {

// xorshift64* seeded through splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = (z ^ (z >> 31)) | 1u;
  }
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // 0 .. n-1 (n > 0).
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>((next() >> 32) % n); }
  int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1))); }
  // [0, 1)
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  float real(float lo, float hi) { return lo + static_cast<float>(unit()) * (hi - lo); }
  bool chance(double p) { return unit() < p; }

 private:
  std::uint64_t state_;
};

inline constexpr float kScreenW = 640.0f;
inline constexpr float kScreenH = 1136.0f;

inline bool On_Screen(eng::Vec2 p) { return p.x >= 0 && p.x <= kScreenW && p.y >= 0 && p.y <= kScreenH; }

inline eng::Vec2 Clamp_To_Screen(eng::Vec2 p) {
  return {std::fmin(std::fmax(p.x, 0.0f), kScreenW), std::fmin(std::fmax(p.y, 0.0f), kScreenH)};
}

// Centres of the nodes a finger could mean: drawn, of some size but not full-screen, on screen.
inline std::vector<eng::Vec2> Visible_Targets(const Driver& d) {
  std::vector<eng::Vec2> out;
  for (eng::Node* n : d.find_all([](const eng::Node* x) {
         if (!x->visible() || x->opacity() == 0) return false;
         const char* k = x->kind();
         return std::strcmp(k, "Scene") != 0 && std::strcmp(k, "Layer") != 0 && std::strcmp(k, "Node") != 0;
       })) {
    if (!n->visible_in_tree()) continue;
    const eng::Rect box = n->world_box();
    const float area = box.size.w * box.size.h;
    if (!(area > 4.0f) || area > kScreenW * kScreenH * 0.8f) continue;
    const eng::Vec2 c = box.center();
    if (On_Screen(c)) out.push_back(c);
  }
  return out;
}

// Where the hint hand (or the hint arrow) points now, if it shows anything on screen.
inline std::vector<eng::Vec2> Hint_Points(const Driver& d) {
  std::vector<eng::Vec2> out;
  for (eng::Node* n : d.find_kind("Hand_Indication")) {
    auto* hand = static_cast<Hand_Indication*>(n);
    for (eng::Sprite* s : {hand->Hand_Sprite, hand->Arrow_Sprite}) {
      if (!s || !s->visible_in_tree() || s->opacity() == 0 || !s->parent()) continue;
      const eng::Vec2 p = s->parent()->to_world(s->position());
      if (On_Screen(p)) out.push_back(p);
    }
  }
  return out;
}

class Monkey {
 public:
  // `step` advances the game one step and checks it; it returns false when the run must stop
  // at once (the app ended), after which the monkey does not touch the driver again.
  using Step = std::function<bool()>;

  explicit Monkey(std::uint64_t seed) : rng_(seed) {}

  Rng& rng() { return rng_; }

  // Where the fingers go: the engine's input by default; a host layer in front of the game (the
  // parental gate) can take them instead.
  struct Feed {
    std::function<void(int, eng::Vec2)> down, move, up;
    std::function<void(int)> cancel;
    std::function<void(int)> key;
  };
  void set_feed(Feed f) { feed_ = std::move(f); }
  // More places worth aiming at, beside the scene's visible nodes (a host layer's buttons).
  void set_extra_targets(std::function<std::vector<eng::Vec2>()> t) { extra_targets_ = std::move(t); }

  // Plays one event; returns its name (for reports). A short random pause follows most events,
  // so the next one often lands in a transition or on a popup that is still growing.
  std::string act(Driver& d, const Step& step) {
    d_ = &d;
    step_ = &step;
    alive_ = true;
    std::string what = pick_and_play();
    if (alive_ && rng_.chance(0.7)) wait_steps(rng_.range(0, 12));
    return what;
  }

 private:
  Rng rng_;
  Driver* d_ = nullptr;
  const Step* step_ = nullptr;
  bool alive_ = true;
  int next_id_ = 100000;  // far from the ids the driver's own taps use
  Feed feed_;
  std::function<std::vector<eng::Vec2>()> extra_targets_;

  bool one_step() {
    if (alive_ && !(*step_)()) alive_ = false;
    return alive_;
  }
  void wait_steps(int n) {
    for (int i = 0; i < n && alive_; ++i) one_step();
  }
  eng::Input& input() { return d_->engine().input(); }

  eng::Vec2 random_point() { return {rng_.real(0.0f, kScreenW), rng_.real(0.0f, kScreenH)}; }
  eng::Vec2 jitter(eng::Vec2 p, float r) {
    return Clamp_To_Screen({p.x + rng_.real(-r, r), p.y + rng_.real(-r, r)});
  }
  template <class T>
  const T& one_of(const std::vector<T>& v) {
    return v[rng_.below(static_cast<std::uint32_t>(v.size()))];
  }
  eng::Vec2 node_point() {
    std::vector<eng::Vec2> t = Visible_Targets(*d_);
    if (extra_targets_) {
      std::vector<eng::Vec2> more = extra_targets_();
      t.insert(t.end(), more.begin(), more.end());
    }
    if (t.empty()) return random_point();
    return jitter(one_of(t), 6.0f);
  }
  // A node near the hint: the hand points at its target from an offset, so the target is one
  // of the nodes around the point rather than the point itself.
  eng::Vec2 hint_point() {
    std::vector<eng::Vec2> hints = Hint_Points(*d_);
    if (hints.empty()) return node_point();
    const eng::Vec2 h = one_of(hints);
    if (rng_.chance(0.25)) return jitter(h, 10.0f);
    std::vector<eng::Vec2> near;
    for (eng::Vec2 c : Visible_Targets(*d_))
      if (c.distance(h) < 320.0f) near.push_back(c);
    if (near.empty()) return jitter(h, 40.0f);
    return jitter(one_of(near), 8.0f);
  }
  eng::Vec2 some_point() {
    switch (rng_.below(3)) {
      case 0:
        return random_point();
      case 1:
        return node_point();
      default:
        return hint_point();
    }
  }

  void down(int id, eng::Vec2 p) { feed_.down ? feed_.down(id, p) : input().touch_down(id, p); }
  void move(int id, eng::Vec2 p) { feed_.move ? feed_.move(id, p) : input().touch_move(id, p); }
  void up(int id, eng::Vec2 p) { feed_.up ? feed_.up(id, p) : input().touch_up(id, p); }
  void cancel(int id) { feed_.cancel ? feed_.cancel(id) : input().touch_cancel(id); }
  void back() { feed_.key ? feed_.key(eng::kKeyBack) : input().key_released(eng::kKeyBack); }

  void tap(eng::Vec2 p) {
    const int id = next_id_++;
    down(id, p);
    if (rng_.chance(0.5)) {
      one_step();
      if (!alive_) return;
      wait_steps(rng_.range(0, 8));  // a finger that rests a moment
      if (!alive_) return;
    }
    up(id, p);
    one_step();
  }

  // Finger down at path[0], through the points at `steps_per_leg` moves each, up at the end.
  void drag(const std::vector<eng::Vec2>& path, int steps_per_leg, bool cancel_at_end = false) {
    const int id = next_id_++;
    down(id, path.front());
    if (!one_step()) return;
    for (std::size_t i = 1; i < path.size(); ++i) {
      const int n = std::max(1, steps_per_leg + rng_.range(-steps_per_leg / 2, steps_per_leg / 2));
      for (int k = 1; k <= n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        move(id, path[i - 1] + (path[i] - path[i - 1]) * t);
        if (!one_step()) return;
      }
    }
    if (cancel_at_end) {
      cancel(id);
    } else {
      up(id, path.back());
    }
    one_step();
  }

  std::string pick_and_play() {
    // Weights out of 100.
    const int r = rng_.range(0, 99);
    if (r < 14) {
      tap(random_point());
      return "tap";
    }
    if (r < 32) {
      tap(node_point());
      return "tap node";
    }
    if (r < 46) {
      tap(hint_point());
      return "tap hint";
    }
    if (r < 51) {
      // The same spot again and again, some of it faster than any debounce.
      const eng::Vec2 p = rng_.chance(0.5) ? hint_point() : node_point();
      const int n = rng_.range(2, 6);
      for (int i = 0; i < n && alive_; ++i) {
        tap(jitter(p, 3.0f));
        wait_steps(rng_.range(0, 4));
      }
      return "tap burst";
    }
    if (r < 59) {
      // One draw a statement: the order in which a call's arguments are worked out is the
      // compiler's choice, and the numbers must come in the same order in every build. (This is
      // the order gcc took, so replays found with gcc builds before still play the same.)
      const int steps = rng_.range(3, 60);
      const eng::Vec2 from = some_point();
      const eng::Vec2 to = some_point();
      drag({from, to}, steps);
      return "drag";
    }
    if (r < 69) {
      // Pick up whatever the hint shows and carry it about.
      std::vector<eng::Vec2> path{rng_.chance(0.7) ? hint_point() : node_point()};
      const int legs = rng_.range(2, 7);
      for (int i = 0; i < legs; ++i)
        path.push_back(rng_.chance(0.5) ? node_point() : jitter(path.back(), 250.0f));
      drag(path, rng_.range(2, 20));
      return "scribble";
    }
    if (r < 76) {
      // Carry to a node and rub there, the way tools are used.
      std::vector<eng::Vec2> path{hint_point()};
      const eng::Vec2 at = node_point();
      path.push_back(at);
      const int rubs = rng_.range(4, 16);
      for (int i = 0; i < rubs; ++i) path.push_back(jitter(at, 70.0f));
      const bool cancel_at_end = rng_.chance(0.1);
      const int steps = rng_.range(2, 8);
      drag(path, steps, cancel_at_end);
      return "rub";
    }
    if (r < 80) {
      // Two fingers: the second lands while the first moves; they lift in either order.
      const int a = next_id_++, b = next_id_++;
      const eng::Vec2 pa = some_point(), pb = some_point();
      down(a, pa);
      if (!one_step()) return "two fingers";
      const int n = rng_.range(2, 20);
      const int second_at = rng_.range(0, n - 1);
      for (int k = 0; k < n; ++k) {
        if (k == second_at) down(b, pb);
        move(a, jitter(pa, 60.0f));
        if (k > second_at) move(b, jitter(pb, 60.0f));
        if (!one_step()) return "two fingers";
      }
      if (rng_.chance(0.5)) {
        up(a, pa);
        up(b, pb);
      } else {
        up(b, pb);
        if (!one_step()) return "two fingers";
        up(a, pa);
      }
      one_step();
      return "two fingers";
    }
    if (r < 86) {
      back();
      one_step();
      if (alive_ && rng_.chance(0.3)) {
        wait_steps(rng_.range(0, 40));
        if (alive_) {
          back();
          one_step();
        }
      }
      return "back";
    }
    if (r < 88) {
      // A finger lands and the touch is taken away from the game (a call comes in).
      const int id = next_id_++;
      down(id, some_point());
      if (!one_step()) return "cancel";
      wait_steps(rng_.range(0, 10));
      if (!alive_) return "cancel";
      cancel(id);
      one_step();
      return "cancel";
    }
    if (r < 94) {
      wait_steps(rng_.range(1, 15));
      return "short wait";
    }
    if (r < 98) {
      wait_steps(rng_.range(20, 120));
      return "wait";
    }
    wait_steps(rng_.range(120, 420));
    return "long wait";
  }
};

}  // namespace soak
