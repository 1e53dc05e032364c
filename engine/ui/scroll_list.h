#pragma once
// A scrolling list: a view of `view_size` (its content size) onto an inner container of
// `inner_size` that slides along one axis. Items are added to inner() and placed in the inner
// container's space (origin at its lower-left). Children are clipped to the view, for drawing
// and for touches: the part of an item outside the view cannot be touched.
//
// Dragging anywhere inside the view scrolls it, including a drag that begins on a button inside
// the list: once the finger has moved further than the drag threshold along the list's axis the
// list takes the touch over and the button gets Cancelled. A released drag glides on and slows
// down; with bounce on, the list may be pulled past its ends and springs back.
//
// Offsets: offset() is the position of the inner container's lower-left corner in the list's
// space. A vertical list is at its top end when the inner top meets the view top
// (offset.y = view.h - inner.h) and at its bottom end at offset.y = 0; a horizontal list is at
// its left end at offset.x = 0 and at its right end at offset.x = view.w - inner.w. An inner
// container smaller than the view sits at the top (vertical) or the left (horizontal).
//
// A disabled list does not scroll by touch (the items inside still take their own touches);
// jumps and timed scrolls still work. Hiding the list hides and silences everything in it.
#include <memory>

#include "engine/input/widget.h"

namespace eng {

enum class ScrollAxis { Vertical, Horizontal };

class ScrollList : public Widget {
 public:
  static std::unique_ptr<ScrollList> make(ScrollAxis axis, Size view_size, Size inner_size);
  explicit ScrollList(ScrollAxis axis);

  ScrollAxis axis() const { return axis_; }

  // The view size is the content size.
  void set_view_size(Size s) { set_content_size(s); }
  Size view_size() const { return content_size(); }
  void set_content_size(Size s) override;
  // Changing the inner size keeps the content's leading edge (top, or left) where it is, then
  // keeps the offset inside the scroll range.
  void set_inner_size(Size s);
  Size inner_size() const;

  // The container that holds the items.
  Node* inner() const { return inner_; }
  template <class T>
  T* add_item(std::unique_ptr<T> item, int z = 0) {
    return inner_->add(std::move(item), z);
  }

  void set_bounce(bool on) { bounce_ = on; }
  bool bounce() const { return bounce_; }
  // Distance (design units, in the list's space) a finger must travel along the axis before a
  // touch that began on an item becomes a scroll.
  void set_drag_threshold(float d) { drag_threshold_ = d; }
  float drag_threshold() const { return drag_threshold_; }

  Vec2 offset() const;
  // Offsets of the two ends along the axis (see above).
  float start_offset() const;  // top (vertical) or left (horizontal)
  float end_offset() const;    // bottom (vertical) or right (horizontal)

  // Jumps stop any glide or timed scroll.
  void jump_to_top();
  void jump_to_bottom();
  void jump_to_left();
  void jump_to_right();
  // Scrolls to an end over `seconds`, fast at first and slowing down towards the end.
  void scroll_to_top(float seconds);
  void scroll_to_bottom(float seconds);
  void scroll_to_left(float seconds);
  void scroll_to_right(float seconds);
  // True while a timed scroll, a glide or a spring back is under way, or a finger drags the list.
  bool scrolling() const;
  void stop_scrolling();

  bool on_touch_began(const Touch& t) override;
  void on_touch_moved(const Touch& t) override;
  void on_touch_ended(const Touch& t) override;
  void on_touch_cancelled(const Touch& t) override;
  bool intercepts_child_touches() const override;
  void on_child_touch_began(const Touch& t) override;
  void on_child_touch_moved(const Touch& t) override;
  void on_child_touch_ended(const Touch& t) override;
  bool clips_children() const override { return true; }
  Rect clip_rect_world() const override { return world_box(); }

  void update(float dt) override;
  void draw_tree(DrawList& out, const Affine& parent_world) const override;
  const char* kind() const override { return "ScrollList"; }

 private:
  float axis_value(Vec2 v) const { return axis_ == ScrollAxis::Vertical ? v.y : v.x; }
  float min_offset() const;
  float max_offset() const;
  float current() const;
  void set_current(float v);
  void jump_to(float v);
  void scroll_to(float v, float seconds);
  void drag_by(float d);
  void release(bool glide);
  void note_move(float d);

  ScrollAxis axis_;
  Node* inner_ = nullptr;
  bool bounce_ = true;
  float drag_threshold_ = 12.0f;

  // Finger state.
  int touch_id_ = -1;
  bool dragging_ = false;
  int child_touch_id_ = -1;
  float child_start_ = 0.0f;  // along the axis, list space
  float velocity_ = 0.0f;     // units per second along the axis
  double last_move_time_ = 0.0;

  // Timed scroll.
  bool timed_ = false;
  float timed_from_ = 0.0f;
  float timed_to_ = 0.0f;
  float timed_length_ = 0.0f;
  float timed_elapsed_ = 0.0f;
  // Glide and spring back after a release.
  bool gliding_ = false;
};

}  // namespace eng
