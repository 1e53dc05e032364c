// Interval actions that change one property of their node over time.
#include <algorithm>
#include <cmath>

#include "engine/actions/actions.h"
#include "engine/actions/interval.h"
#include "engine/actions/progress_target.h"
#include "engine/platform/log.h"

namespace eng::act {
namespace {

// Values of t outside 0..1 extrapolate, so an eased overshoot runs past b. At t = 1 rounding in a
// + (b - a) can miss b slightly, which is why some callers treat t == 1 as a case of its own.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Clamps before the cast, because an eased overshoot can leave the byte range: a fade from 0 to
// 255 at t = 1.1 gives 280.5, rounds to 281 and is held at 255 instead of wrapping to 25.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Moves by an offset that grows with t. The offset is applied as a change of position, so the
// node also keeps whatever code does to its position meanwhile (the bus lanes slide under a
// moving car). Left alone, the node ends exactly at start + offset(1).
class OffsetMove : public Interval {
 public:
  using Interval::Interval;

 protected:
  // The total displacement from the start at fraction t, not the change since the last update;
  // update() works out that difference from applied_.
  virtual Vec2 offset(float t) const = 0;
  // A subclass that overrides this has to call it too, or update() would work from the previous
  // run's origin and offset.
  void begin() override {
    origin_ = target_->position();
    applied_ = Vec2{};
    last_set_ = origin_;
  }
  void update(float t) override {
    Vec2 off = offset(t);
    Vec2 now = target_->position();
    Vec2 next;
    // Nobody else moved the node, so the position is computed afresh from the origin and rounding
    // errors do not build up over many updates.
    if (now == last_set_) {
      next = origin_ + off;
    } else {
      // Adds only the growth of the offset to where the node is now. With a move of 100 from 0,
      // the node stands at 50 at t = 0.5; if code puts it at 70, t = 0.6 gives 70 + (60 - 50) =
      // 80, the origin becomes 20 and the move ends at 120.
      next = now + (off - applied_);
      origin_ = next - off;  // follow the outside change from here on
    }
    target_->set_position(next);
    applied_ = off;
    // Read back from the node rather than copied from next, so the comparison in the next update
    // is against what the node really reports.
    last_set_ = target_->position();
  }

 private:
  Vec2 origin_;
  Vec2 applied_;
  Vec2 last_set_;
};

class MoveBy : public OffsetMove {
 public:
  MoveBy(float t, Vec2 d) : OffsetMove(t), d_(d) {}
  ActionPtr clone() const override { return std::make_shared<MoveBy>(duration(), d_); }

 protected:
  Vec2 offset(float t) const override { return d_ * t; }

 private:
  Vec2 d_;
};

// Unlike the offset moves, this writes absolute positions between two fixed points, so position
// changes made by other code meanwhile are overwritten at the next update.
class MoveTo : public Interval {
 public:
  MoveTo(float t, Vec2 p) : Interval(t), to_(p) {}
  ActionPtr clone() const override { return std::make_shared<MoveTo>(duration(), to_); }

 protected:
  void begin() override { from_ = target_->position(); }
  void update(float t) override {
    target_->set_position(t == 1.0f ? to_ : Vec2{lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)});
  }

 private:
  Vec2 to_;
  Vec2 from_;
};

// `jumps` arcs of `height` on the way; the node is on the straight line at every landing.
class JumpBy : public OffsetMove {
 public:
  JumpBy(float t, Vec2 d, float height, int jumps, bool absolute)
      : OffsetMove(t), d_(d), end_(d), height_(height), jumps_(jumps), absolute_(absolute) {}
  ActionPtr clone() const override {
    // Passes end_, not d_: begin() replaces d_ with a distance, which would be wrong as the
    // destination of an absolute jump.
    return std::make_shared<JumpBy>(duration(), end_, height_, jumps_, absolute_);
  }

 protected:
  void begin() override {
    OffsetMove::begin();
    // Worked out at every start. When repeated, an absolute jump that has landed gets a distance
    // of zero and hops on the spot, while a relative one travels the same distance again.
    d_ = absolute_ ? end_ - target_->position() : end_;
  }
  Vec2 offset(float t) const override {
    float arc = 0.0f;
    if (jumps_ > 0 && height_ != 0.0f) {
      float u = t * static_cast<float>(jumps_);
      // The fraction is the progress within the current arc, and the parabola below peaks at 1
      // when it is one half. With 2 jumps of height 40, t = 0.25 gives u = 0.5 and an arc of 40; t
      // = 0.5 gives u = 1 and an arc of 0, a landing.
      float frac = u - std::floor(u);
      arc = height_ * 4.0f * frac * (1.0f - frac);
    }
    return Vec2{d_.x * t, d_.y * t + arc};
  }

 private:
  Vec2 d_;
  Vec2 end_;  // the destination (jump_to) or the distance (jump_by)
  float height_;
  int jumps_;
  bool absolute_;
};

class ScaleTo : public Interval {
 public:
  // by = true: the end scale is the start scale times (sx, sy).
  ScaleTo(float t, float sx, float sy, bool by) : Interval(t), sx_(sx), sy_(sy), by_(by) {}
  ActionPtr clone() const override { return std::make_shared<ScaleTo>(duration(), sx_, sy_, by_); }

 protected:
  void begin() override {
    from_x_ = target_->scale_x();
    from_y_ = target_->scale_y();
    // Relative scales multiply whatever the node has at the start, so repeats compound: scaling by
    // 2 twice takes 1 to 2 and then to 4.
    to_x_ = by_ ? from_x_ * sx_ : sx_;
    to_y_ = by_ ? from_y_ * sy_ : sy_;
  }
  void update(float t) override {
    if (t == 1.0f) {
      target_->set_scale(to_x_, to_y_);
    } else {
      target_->set_scale(lerp(from_x_, to_x_, t), lerp(from_y_, to_y_, t));
    }
  }

 private:
  float sx_, sy_;
  bool by_;
  float from_x_ = 1, from_y_ = 1, to_x_ = 1, to_y_ = 1;
};

class RotateTo : public Interval {
 public:
  RotateTo(float t, float deg) : Interval(t), to_(deg) {}
  ActionPtr clone() const override { return std::make_shared<RotateTo>(duration(), to_); }

 protected:
  void begin() override {
    from_ = target_->rotation();
    // fmod keeps the sign of the difference, so both directions need folding into -180..180. From
    // 350 to 10 the difference is -340, which becomes +20: the node turns on through 370 and the
    // last update sets 10. A half turn keeps its sign.
    float d = std::fmod(to_ - from_, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    diff_ = d;
  }
  // Ends on the angle asked for, which looks the same as start + diff.
  void update(float t) override { target_->set_rotation(t == 1.0f ? to_ : from_ + diff_ * t); }

 private:
  float to_;
  float from_ = 0, diff_ = 0;
};

// The angle is not reduced to the shortest way, so 720 makes two full turns.
class RotateBy : public Interval {
 public:
  RotateBy(float t, float deg) : Interval(t), by_(deg) {}
  ActionPtr clone() const override { return std::make_shared<RotateBy>(duration(), by_); }

 protected:
  void begin() override { from_ = target_->rotation(); }
  void update(float t) override { target_->set_rotation(from_ + by_ * t); }

 private:
  float by_;
  float from_ = 0;
};

class FadeTo : public Interval {
 public:
  FadeTo(float t, std::uint8_t o) : Interval(t), to_(o) {}
  ActionPtr clone() const override { return std::make_shared<FadeTo>(duration(), to_); }

 protected:
  void begin() override { from_ = target_->opacity(); }
  void update(float t) override { target_->set_opacity(to_byte(lerp(from_, to_, t))); }

 private:
  std::uint8_t to_;
  float from_ = 255;
};

class TintTo : public Interval {
 public:
  // by = true: (r, g, b) are changes added to the start colour.
  TintTo(float t, int r, int g, int b, bool by) : Interval(t), r_(r), g_(g), b_(b), by_(by) {}
  ActionPtr clone() const override { return std::make_shared<TintTo>(duration(), r_, g_, b_, by_); }

 protected:
  void begin() override { from_ = target_->color(); }
  void update(float t) override {
    auto channel = [&](std::uint8_t from, int v) {
      // The sum may leave 0..255 and is clamped only after interpolating. Adding 100 to 200 aims
      // at 300, so the channel reaches 255 at t = 0.55 and stays there.
      float to = by_ ? static_cast<float>(from) + static_cast<float>(v) : static_cast<float>(v);
      return to_byte(lerp(from, to, t));
    };
    target_->set_color(Color{channel(from_.r, r_), channel(from_.g, g_), channel(from_.b, b_)});
  }

 private:
  int r_, g_, b_;
  bool by_;
  Color from_;
};

class Delay : public Interval {
 public:
  using Interval::Interval;
  ActionPtr clone() const override { return std::make_shared<Delay>(duration()); }

 protected:
  void update(float) override {}
};

class ProgressTo : public Interval {
 public:
  ProgressTo(float t, bool has_from, float from, float to)
      : Interval(t), has_from_(has_from), from_(from), to_(to) {}
  ActionPtr clone() const override { return std::make_shared<ProgressTo>(duration(), has_from_, from_, to_); }

 protected:
  void begin() override {
    // Looked up anew at each start. If the cast fails, bar_ is null and update() does nothing, but
    // the duration still runs, so later steps of a sequence keep their timing.
    bar_ = dynamic_cast<ProgressTarget*>(target_);
    if (!bar_) {
      log_once("actions", "a progress action ran on a node that is not a progress bar; it only waits");
      return;
    }
    start_ = has_from_ ? from_ : bar_->percentage();
  }
  void update(float t) override {
    // The clamp applies to the interpolated value, not to the goal: going from 0 to 150 fills the
    // bar at two thirds of the time.
    if (bar_) bar_->set_percentage(std::clamp(lerp(start_, to_, t), 0.0f, 100.0f));
  }

 private:
  bool has_from_;
  float from_, to_;
  float start_ = 0;
  ProgressTarget* bar_ = nullptr;
};

}  // namespace

ActionPtr move_to(float t, Vec2 p) { return std::make_shared<MoveTo>(t, p); }
ActionPtr move_by(float t, Vec2 d) { return std::make_shared<MoveBy>(t, d); }
ActionPtr jump_to(float t, Vec2 p, float height, int jumps) {
  return std::make_shared<JumpBy>(t, p, height, jumps, true);
}
ActionPtr jump_by(float t, Vec2 d, float height, int jumps) {
  return std::make_shared<JumpBy>(t, d, height, jumps, false);
}
ActionPtr scale_to(float t, float s) { return std::make_shared<ScaleTo>(t, s, s, false); }
ActionPtr scale_to(float t, float sx, float sy) { return std::make_shared<ScaleTo>(t, sx, sy, false); }
ActionPtr scale_by(float t, float s) { return std::make_shared<ScaleTo>(t, s, s, true); }
ActionPtr scale_by(float t, float sx, float sy) { return std::make_shared<ScaleTo>(t, sx, sy, true); }
ActionPtr rotate_to(float t, float deg) { return std::make_shared<RotateTo>(t, deg); }
ActionPtr rotate_by(float t, float deg) { return std::make_shared<RotateBy>(t, deg); }
ActionPtr fade_to(float t, std::uint8_t opacity) { return std::make_shared<FadeTo>(t, opacity); }
// Starts from the current opacity, not from 0, so a node that is already opaque shows no change.
ActionPtr fade_in(float t) { return std::make_shared<FadeTo>(t, 255); }
ActionPtr fade_out(float t) { return std::make_shared<FadeTo>(t, 0); }
ActionPtr tint_to(float t, Color c) { return std::make_shared<TintTo>(t, c.r, c.g, c.b, false); }
ActionPtr tint_by(float t, int dr, int dg, int db) { return std::make_shared<TintTo>(t, dr, dg, db, true); }
ActionPtr delay(float t) { return std::make_shared<Delay>(t); }
ActionPtr progress_to(float t, float percent) {
  // The 0 is a filler: with has_from false, begin() reads the bar's own percentage.
  return std::make_shared<ProgressTo>(t, false, 0.0f, percent);
}
ActionPtr progress_from_to(float t, float from, float to) {
  return std::make_shared<ProgressTo>(t, true, from, to);
}

}  // namespace eng::act
