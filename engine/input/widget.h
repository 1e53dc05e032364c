#pragma once
// Base of nodes that take touches themselves (buttons, menus, scrolling lists). The dispatcher
// offers each touch to widgets before layer listeners, front-most first (reverse draw order);
// the first widget whose on_touch_began returns true takes the touch and it goes no further.
//
// A widget gets no touches while it is disabled, hidden, under a hidden ancestor, or where the
// touch falls outside the clip rectangle of an ancestor that clips (a scrolling list).
//
// Interception: a widget ancestor that returns true from intercepts_child_touches() sees the
// moves of touches taken by its descendants through on_child_touch_moved(); if it calls
// take_over(touch), the descendant gets on_touch_cancelled and the ancestor gets the rest of
// that touch (moved/ended) through its own handlers.
#include "engine/core/node.h"
#include "engine/input/touch.h"

namespace eng {

class Widget : public Node {
 public:
  bool enabled() const { return enabled_; }
  void set_enabled(bool e) { enabled_ = e; }

  virtual bool on_touch_began(const Touch& t) = 0;
  virtual void on_touch_moved(const Touch&) {}
  virtual void on_touch_ended(const Touch&) {}
  virtual void on_touch_cancelled(const Touch&) {}

  virtual bool intercepts_child_touches() const { return false; }
  virtual void on_child_touch_began(const Touch&) {}
  virtual void on_child_touch_moved(const Touch&) {}
  virtual void on_child_touch_ended(const Touch&) {}

  // Descendant touches outside this rectangle (world space) are not delivered to descendants.
  virtual bool clips_children() const { return false; }
  virtual Rect clip_rect_world() const { return world_box(); }

  const char* kind() const override { return "Widget"; }

 protected:
  // Takes the touch away from the descendant widget that holds it.
  void take_over(const Touch& t);

 private:
  bool enabled_ = true;
};

}  // namespace eng
