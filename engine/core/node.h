#pragma once
// The scene-graph node. A parent owns its children; everything else refers to a node through
// a raw pointer that must not outlive it, or through Weak<> which reads null once it is gone.
//
// Geometry: position is where the anchor point of the content box sits in the parent's space.
// The node's own space has its origin at the lower-left of its content box. Rotation is in
// degrees, clockwise. Scale may be 0 or negative (negative mirrors the node and its children).
//
// Draw order: children sorted by local z, ties by order of addition; children with negative z
// draw before (behind) the node's own picture. Changing z at run time puts the node last among
// the children of equal z.
//
// Visibility cascades to the subtree; opacity and colour do not. A hidden node keeps running
// its actions and timers and keeps its box (hidden nodes make good invisible hit areas), but
// receives no widget touches.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/weak.h"

namespace eng {

class Action;
class Scene;
class DrawList;
using ActionPtr = std::shared_ptr<Action>;

// Repeat counts are unsigned 32-bit: passing -1 gives 4294967295, in effect "until stopped".
using RepeatCount = std::uint32_t;
inline constexpr RepeatCount kForever = 0xFFFFFFFFu;

struct Touch;
using ListenerId = std::uint64_t;

// One-by-one touch listener: `began` returns whether the touch is claimed; only a claiming
// listener gets moved/ended/cancelled of that touch. Claiming does not swallow: other layer
// listeners see the same touch.
struct TouchHandlers {
  std::function<bool(const Touch&)> began = {};
  std::function<void(const Touch&)> moved = {};
  std::function<void(const Touch&)> ended = {};
  std::function<void(const Touch&)> cancelled = {};
};

// All-at-once listener: receives every touch of every phase.
struct MultiTouchHandlers {
  std::function<void(const std::vector<Touch>&)> began = {};
  std::function<void(const std::vector<Touch>&)> moved = {};
  std::function<void(const std::vector<Touch>&)> ended = {};
  std::function<void(const std::vector<Touch>&)> cancelled = {};
};

class Node {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // ---- tree ---------------------------------------------------------------------------
  // Adds a child and returns it (still owned by this node).
  template <class T>
  T* add(std::unique_ptr<T> child, int z = 0) {
    T* raw = child.get();
    add_child(std::unique_ptr<Node>(std::move(child)), z);
    return raw;
  }
  Node* add_child(std::unique_ptr<Node> child, int z = 0);
  // Detaches this node from its parent. It stops taking part at once (no drawing, touches,
  // actions or timers); it is destroyed at the end of the current step, so a call-back may
  // safely remove its own node.
  void remove_from_parent();
  // Takes this node out of its parent and hands over ownership (to move it to another parent).
  // Unlike remove_from_parent the caller decides when it dies; null if it has no parent.
  std::unique_ptr<Node> detach();
  void remove_child(Node* child);
  void remove_all_children();
  Node* parent() const { return parent_; }
  // Children in draw order (z, then order of addition). Adding, removing or re-ordering children
  // changes this vector: copy it first to change the tree while walking it.
  const std::vector<Node*>& children() const;
  std::size_t child_count() const;
  Node* child_by_tag(int tag) const;
  Node* child_by_name(const std::string& name) const;
  // The scene this node is in (walks up), or null when detached.
  Scene* scene() const;
  // Whether this node is in the tree of a scene on the stage.
  bool attached() const;
  // Attached and not in a suspended scene: its timers, actions and listeners run.
  bool active() const;

  // ---- properties ---------------------------------------------------------------------------
  Vec2 position() const { return position_; }
  void set_position(Vec2 p);
  void set_position(float x, float y) { set_position(Vec2{x, y}); }
  float x() const { return position_.x; }
  float y() const { return position_.y; }
  void set_x(float x) { set_position(Vec2{x, position_.y}); }
  void set_y(float y) { set_position(Vec2{position_.x, y}); }

  Vec2 anchor() const { return anchor_; }
  void set_anchor(Vec2 a);
  Size content_size() const { return content_size_; }
  virtual void set_content_size(Size s);
  // When set, position places the lower-left corner of the box and the anchor is only the
  // pivot for scale and rotation (layers work this way).
  bool positions_by_corner() const { return positions_by_corner_; }
  void set_positions_by_corner(bool v);

  float scale_x() const { return scale_x_; }
  float scale_y() const { return scale_y_; }
  // Uniform scale; reads scale_x.
  float scale() const { return scale_x_; }
  void set_scale(float s) { set_scale(s, s); }
  void set_scale(float sx, float sy);
  void set_scale_x(float sx) { set_scale(sx, scale_y_); }
  void set_scale_y(float sy) { set_scale(scale_x_, sy); }

  float rotation() const { return rotation_; }  // degrees, clockwise
  void set_rotation(float deg);

  bool visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }
  // True when this node and every ancestor is visible.
  bool visible_in_tree() const;

  std::uint8_t opacity() const { return opacity_; }
  void set_opacity(std::uint8_t o) { opacity_ = o; }
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }

  int tag() const { return tag_; }
  void set_tag(int t) { tag_ = t; }
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  int z() const { return z_; }
  void set_z(int z);  // re-sorts among siblings: last among equals

  // ---- geometry -----------------------------------------------------------------------------
  Affine to_parent() const;   // node space -> parent space
  Affine to_world() const;    // node space -> world (scene root) space
  Affine from_world() const;  // world -> node space (singular: never hits, see below)
  Vec2 to_world(Vec2 local) const;
  // World point into node space. If the node (or an ancestor) has scale 0 the result is a
  // point far outside every box, so it never hits.
  Vec2 to_node(Vec2 world) const;
  // Axis-aligned bounds of the content box in the parent's space (anchor, negative scale and
  // rotation applied). A node at scale 0 gives a point-sized box at its position.
  Rect bounding_box() const;
  // Same, in world space.
  Rect world_box() const;

  // ---- actions ------------------------------------------------------------------------------
  // Runs an action on this node; it takes effect from the next step.
  void run(ActionPtr action);
  void stop_all_actions();
  void stop_action(const Action* action);
  void stop_actions_with_tag(int tag);
  // Number of actions currently running on this node (a delay counts until it ends).
  std::size_t running_actions() const;
  bool is_running_action() const { return running_actions() > 0; }

  // ---- timers -------------------------------------------------------------------------------
  // One-shot timer keyed by (this node, key). Delay 0 runs on the next step. Scheduling a key
  // that is still pending does nothing.
  void schedule_once(const std::string& key, float delay, std::function<void()> fn);
  // Repeating timer: first call after `first_delay`, then every `interval`; `repeats` extra
  // calls after the first (kForever = until unscheduled).
  void schedule_every(const std::string& key, float interval, RepeatCount repeats, float first_delay,
                      std::function<void(float dt)> fn);
  void unschedule(const std::string& key);
  bool is_scheduled(const std::string& key) const;
  void unschedule_all();
  // Per-frame update: calls update(dt) every step while scheduled.
  void schedule_update();
  void unschedule_update();
  virtual void update(float dt);

  // ---- input --------------------------------------------------------------------------------
  ListenerId listen_touches(TouchHandlers handlers);
  ListenerId listen_all_touches(MultiTouchHandlers handlers);
  // Key listener, called on key release with the key code (the back key is kKeyBack = 6).
  ListenerId listen_keys(std::function<void(int code)> released);
  void set_listener_enabled(ListenerId id, bool enabled);
  void remove_listener(ListenerId id);

  // ---- drawing ------------------------------------------------------------------------------
  // Draws this node's own picture (nothing for a plain node). `world` maps node space to world.
  virtual void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const;
  // Widgets draw children in their own way (clipping, masks); the default walks the subtree.
  virtual void draw_tree(DrawList& out, const Affine& parent_world) const;
  // The picture files this node itself may show (not its children's), shown now or later.
  virtual void list_pictures(std::vector<std::string>& out) const { (void)out; }

  // ---- identity -----------------------------------------------------------------------------
  const Lifetime& lifetime() const { return lifetime_; }
  // Debug name of the node's class, used by the test driver's finders and event logs.
  virtual const char* kind() const { return "Node"; }

 protected:
  virtual void on_attached() {}
  virtual void on_detached() {}

 private:
  friend class Stage;
  friend class Scene;
  void attach_state_changed(bool now_attached);
  void sort_children() const;

  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> owned_;
  mutable std::vector<Node*> ordered_;
  mutable bool order_dirty_ = false;
  std::uint64_t arrival_ = 0;  // order of addition, for draw-order ties

  Vec2 position_;
  Vec2 anchor_{0.0f, 0.0f};
  Size content_size_;
  bool positions_by_corner_ = false;
  float scale_x_ = 1.0f;
  float scale_y_ = 1.0f;
  float rotation_ = 0.0f;
  bool visible_ = true;
  std::uint8_t opacity_ = 255;
  Color color_;
  int tag_ = -1;
  std::string name_;
  int z_ = 0;
  bool attached_ = false;

  Lifetime lifetime_;
};

}  // namespace eng
