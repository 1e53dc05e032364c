#include "engine/ui/scroll_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/draw.h"
#include "engine/core/engine.h"

namespace eng {

namespace {

// A released list glides on, losing this share of its speed per second (exponential decay).
constexpr float kFriction = 4.0f;
// Below this speed (units per second) a glide stops.
constexpr float kStopSpeed = 8.0f;
// Spring that pulls a list pulled past an end back to it (critically damped).
constexpr float kSpring = 180.0f;
// Pulled past an end, the content follows the finger at this rate.
constexpr float kPullResistance = 0.5f;
// A fast flick does not throw the list faster than this.
constexpr float kMaxSpeed = 6000.0f;
// A finger that rests this long before lifting does not throw the list.
constexpr double kRestTime = 0.1;

double now() { return Engine::exists() ? Engine::get().time() : 0.0; }

}  // namespace

ScrollList::ScrollList(ScrollAxis axis) : axis_(axis) {
  inner_ = add(std::make_unique<Node>());
  inner_->set_name("ScrollInner");
}

std::unique_ptr<ScrollList> ScrollList::make(ScrollAxis axis, Size view_size, Size inner_size) {
  auto list = std::make_unique<ScrollList>(axis);
  list->set_content_size(view_size);
  list->inner_->set_content_size(inner_size);
  list->jump_to(list->start_offset());
  list->schedule_update();
  return list;
}

void ScrollList::set_content_size(Size s) {
  Node::set_content_size(s);
  if (inner_) set_current(std::clamp(current(), min_offset(), max_offset()));
}

Size ScrollList::inner_size() const { return inner_->content_size(); }

void ScrollList::set_inner_size(Size s) {
  const Size old = inner_->content_size();
  inner_->set_content_size(s);
  float v = current();
  // A vertical list keeps its top edge in place, so the rows a child sees do not jump.
  if (axis_ == ScrollAxis::Vertical) v -= s.h - old.h;
  set_current(std::clamp(v, min_offset(), max_offset()));
}

float ScrollList::min_offset() const {
  const Size view = content_size();
  const Size in = inner_size();
  if (axis_ == ScrollAxis::Vertical) return view.h - in.h;  // content top at view top
  return std::min(0.0f, view.w - in.w);
}

float ScrollList::max_offset() const {
  const Size view = content_size();
  const Size in = inner_size();
  if (axis_ == ScrollAxis::Vertical) return std::max(0.0f, view.h - in.h);
  return 0.0f;
}

float ScrollList::start_offset() const { return axis_ == ScrollAxis::Vertical ? min_offset() : max_offset(); }
float ScrollList::end_offset() const { return axis_ == ScrollAxis::Vertical ? max_offset() : min_offset(); }

Vec2 ScrollList::offset() const { return inner_->position(); }

float ScrollList::current() const { return axis_value(inner_->position()); }

void ScrollList::set_current(float v) {
  if (axis_ == ScrollAxis::Vertical) {
    inner_->set_position(0.0f, v);
  } else {
    inner_->set_position(v, 0.0f);
  }
}

void ScrollList::stop_scrolling() {
  timed_ = false;
  gliding_ = false;
  velocity_ = 0.0f;
}

void ScrollList::jump_to(float v) {
  stop_scrolling();
  set_current(v);
}

void ScrollList::scroll_to(float v, float seconds) {
  stop_scrolling();
  if (!(seconds > 0.0f)) {
    set_current(v);
    return;
  }
  timed_ = true;
  timed_from_ = current();
  timed_to_ = v;
  timed_length_ = seconds;
  timed_elapsed_ = 0.0f;
}

void ScrollList::jump_to_top() { jump_to(min_offset()); }
void ScrollList::jump_to_bottom() { jump_to(max_offset()); }
void ScrollList::jump_to_left() { jump_to(max_offset()); }
void ScrollList::jump_to_right() { jump_to(min_offset()); }
void ScrollList::scroll_to_top(float seconds) { scroll_to(min_offset(), seconds); }
void ScrollList::scroll_to_bottom(float seconds) { scroll_to(max_offset(), seconds); }
void ScrollList::scroll_to_left(float seconds) { scroll_to(max_offset(), seconds); }
void ScrollList::scroll_to_right(float seconds) { scroll_to(min_offset(), seconds); }

bool ScrollList::scrolling() const { return timed_ || gliding_ || dragging_; }

void ScrollList::drag_by(float d) {
  const float lo = min_offset(), hi = max_offset();
  float v = current();
  if (!bounce_) {
    set_current(std::clamp(v + d, lo, hi));
    return;
  }
  // Past an end the content follows the finger only part of the way.
  const bool outward = (v <= lo && d < 0.0f) || (v >= hi && d > 0.0f);
  v += outward ? d * kPullResistance : d;
  const float reach = axis_value(Vec2{content_size().w, content_size().h}) * 0.5f;
  set_current(std::clamp(v, lo - reach, hi + reach));
}

void ScrollList::note_move(float d) {
  const double t = now();
  const double dt = std::max(t - last_move_time_, static_cast<double>(kStep));
  const float v = static_cast<float>(d / dt);
  // Blend with the speed so far, so one jittery event does not decide the throw.
  velocity_ = std::clamp(0.5f * velocity_ + 0.5f * v, -kMaxSpeed, kMaxSpeed);
  last_move_time_ = t;
}

bool ScrollList::on_touch_began(const Touch& t) {
  if (touch_id_ != -1 || !enabled() || !visible_in_tree()) return false;
  const Size view = content_size();
  if (!Rect{0, 0, view.w, view.h}.contains(to_node(t.location))) return false;
  touch_id_ = t.id;
  dragging_ = true;
  stop_scrolling();
  last_move_time_ = now();
  return true;
}

void ScrollList::on_touch_moved(const Touch& t) {
  if (t.id != touch_id_ || !dragging_) return;
  const float d = axis_value(to_node(t.location)) - axis_value(to_node(t.previous));
  drag_by(d);
  note_move(d);
}

void ScrollList::release(bool glide) {
  dragging_ = false;
  touch_id_ = -1;
  if (!glide || now() - last_move_time_ > kRestTime) velocity_ = 0.0f;
  gliding_ = true;  // also brings a list pulled past an end back
}

void ScrollList::on_touch_ended(const Touch& t) {
  if (t.id != touch_id_) return;
  release(true);
}

void ScrollList::on_touch_cancelled(const Touch& t) {
  if (t.id != touch_id_) return;
  release(false);
}

bool ScrollList::intercepts_child_touches() const { return enabled() && visible_in_tree(); }

void ScrollList::on_child_touch_began(const Touch& t) {
  if (touch_id_ != -1) return;
  child_touch_id_ = t.id;
  child_start_ = axis_value(to_node(t.location));
  // A finger on the list catches a glide, but a timed scroll runs on unless the finger drags.
  gliding_ = false;
  velocity_ = 0.0f;
}

void ScrollList::on_child_touch_moved(const Touch& t) {
  if (t.id != child_touch_id_ || touch_id_ != -1 || !enabled()) return;
  const float along = axis_value(to_node(t.location));
  if (std::fabs(along - child_start_) <= drag_threshold_) return;
  child_touch_id_ = -1;
  take_over(t);
  touch_id_ = t.id;
  dragging_ = true;
  stop_scrolling();
  last_move_time_ = now();
  // The content catches up with the finger from where the touch began.
  drag_by(along - child_start_);
}

void ScrollList::on_child_touch_ended(const Touch& t) {
  if (t.id == child_touch_id_) child_touch_id_ = -1;
}

void ScrollList::update(float dt) {
  if (timed_) {
    timed_elapsed_ += dt;
    // Steps of 1/60 s add up to a hair under whole seconds; finish on the step that should end it.
    const float f = timed_elapsed_ >= timed_length_ - 1e-4f ? 1.0f : timed_elapsed_ / timed_length_;
    // Cubic ease-out: quick at first, slowing down into the end.
    const float eased = 1.0f - (1.0f - f) * (1.0f - f) * (1.0f - f);
    set_current(timed_from_ + (timed_to_ - timed_from_) * eased);
    if (f >= 1.0f) timed_ = false;
    return;
  }
  if (!gliding_ || dragging_) return;
  const float lo = min_offset(), hi = max_offset();
  float v = current();
  if (v < lo || v > hi) {
    if (!bounce_) {
      set_current(std::clamp(v, lo, hi));
      gliding_ = false;
      velocity_ = 0.0f;
      return;
    }
    // Past an end: a damped spring pulls the content back.
    const float target = std::clamp(v, lo, hi);
    const float damping = 2.0f * std::sqrt(kSpring);
    velocity_ += (kSpring * (target - v) - damping * velocity_) * dt;
    v += velocity_ * dt;
    const bool crossed = (target - v) * (target - current()) < 0.0f;
    if (crossed || (std::fabs(target - v) < 0.5f && std::fabs(velocity_) < kStopSpeed * 4.0f)) {
      set_current(target);
      gliding_ = false;
      velocity_ = 0.0f;
      return;
    }
    set_current(v);
    return;
  }
  velocity_ *= std::exp(-kFriction * dt);
  if (std::fabs(velocity_) < kStopSpeed) {
    velocity_ = 0.0f;
    gliding_ = false;
    return;
  }
  v += velocity_ * dt;
  if (!bounce_ && (v < lo || v > hi)) {
    v = std::clamp(v, lo, hi);
    velocity_ = 0.0f;
    gliding_ = false;
  }
  set_current(v);
}

void ScrollList::draw_tree(DrawList& out, const Affine& parent_world) const {
  if (!visible()) return;
  const Size view = content_size();
  DrawCmd push;
  push.kind = DrawCmd::Kind::ClipPush;
  push.clip = (parent_world * to_parent()).apply(Rect{0, 0, view.w, view.h});
  out.add(std::move(push));
  Node::draw_tree(out, parent_world);
  DrawCmd pop;
  pop.kind = DrawCmd::Kind::ClipPop;
  out.add(std::move(pop));
}

}  // namespace eng
