#pragma once
// Touch and key dispatch.
//
// Order for each touch event: widgets first (buttons, menus, scrolling lists), front-most first,
// and a widget that takes a touch swallows it; then one-by-one listeners of layers, front-most
// first (claiming does not swallow); then all-at-once listeners. Only listeners of nodes in the
// top, non-suspended scene hear anything, and only while their node is attached.
//
// The app-wide input switch gates every touch, widget and key listener; events arriving while
// it is off are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/input/touch.h"

namespace eng {

class Widget;

class Input {
 public:
  Input();
  ~Input();

  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }

  // Raw events from the backend or the test driver, in design units. They are queued and
  // delivered at the start of the next step.
  void touch_down(int id, Vec2 p);
  void touch_move(int id, Vec2 p);
  void touch_up(int id, Vec2 p);
  void touch_cancel(int id);
  void key_released(int code);

  // Engine internal: delivers the queued events (first part of a step).
  void deliver();

  // Engine internals used by Node and Widget.
  ListenerId add_touch_listener(Node* owner, TouchHandlers handlers);
  ListenerId add_multi_listener(Node* owner, MultiTouchHandlers handlers);
  ListenerId add_key_listener(Node* owner, std::function<void(int)> released);
  void set_listener_enabled(ListenerId id, bool enabled);
  void remove_listener(ListenerId id);
  void remove_listeners_of(const Node* owner);
  void take_over(Widget* by, const Touch& t);
  std::size_t listener_count() const;
  // Queued events not yet delivered, and touches currently down.
  std::size_t queued() const;
  std::size_t touches_down() const;

  // Observers see every delivered event (for event logs), after the gate.
  std::function<void(const char* phase, const Touch&)> on_touch;
  std::function<void(int code)> on_key;

 private:
  friend class Node;
  friend class Widget;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool enabled_ = true;
};

}  // namespace eng
