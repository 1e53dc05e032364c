/*
 * Keeps a tree of nodes and turns their properties into transforms, draw order and calls on the
 * engine's services. Each parent holds its children twice, in owned_ for lifetime and in ordered_
 * for drawing, and both must list the same nodes. add_child and detach change the links and pass
 * the attached flag down the subtree; active() depends on that flag. Transforms are computed on
 * demand by walking up the parents, so setters have nothing to invalidate. Actions, timers and
 * input are forwarded to the engine with the node as owner.
 */
#include "engine/core/node.h"

#include <algorithm>

#include "engine/actions/action_runner.h"
#include "engine/core/draw.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/input/input.h"

namespace eng {

namespace detail {
std::size_t g_live_nodes = 0;
}

namespace {
// Global order of addition; set_z also draws a fresh number so the node goes last among equals.
std::uint64_t g_next_arrival = 1;

// Where a node's transform leaves the far-away point that never hits anything.
constexpr Vec2 kNowhere{-1e30f, -1e30f};
}  // namespace

Node::Node() { ++detail::g_live_nodes; }

Node::~Node() {
  if (Engine::exists()) {
    Engine& e = Engine::get();
    // The scheduler keeps raw owner pointers and calls active() on them each tick, so the entries
    // must go before the memory does.
    e.scheduler().cancel_all(this);
    e.actions().remove_all(this);
    e.input().remove_listeners_of(this);
  }
  // Children go first, while this node is still whole.
  ordered_.clear();
  owned_.clear();
  --detail::g_live_nodes;
}

// ---- tree -------------------------------------------------------------------------------------

Node* Node::add_child(std::unique_ptr<Node> child, int z) {
  if (!child) return nullptr;
  if (child->parent_) {
    // Already owned elsewhere: that cannot happen through unique_ptr, but keep the tree sane.
    return nullptr;
  }
  Node* raw = child.get();
  raw->parent_ = this;
  raw->z_ = z;
  raw->arrival_ = g_next_arrival++;
  owned_.push_back(std::move(child));
  ordered_.push_back(raw);
  order_dirty_ = true;
  // Runs after the links are set, so that on_attached can already use parent() and scene().
  if (attached_) raw->attach_state_changed(true);
  return raw;
}

std::unique_ptr<Node> Node::detach() {
  if (!parent_) return nullptr;
  Node* p = parent_;
  auto it =
      std::find_if(p->owned_.begin(), p->owned_.end(), [this](const auto& o) { return o.get() == this; });
  if (it == p->owned_.end()) return nullptr;
  // Ownership moves out before the erase, which would otherwise destroy this node while its own
  // method runs.
  std::unique_ptr<Node> self = std::move(*it);
  p->owned_.erase(it);
  p->ordered_.erase(std::find(p->ordered_.begin(), p->ordered_.end(), this));
  parent_ = nullptr;
  // The flag is cleared after unlinking, so in the on_detached hooks scene() gives null throughout
  // the subtree.
  if (attached_) attach_state_changed(false);
  return self;
}

void Node::remove_from_parent() {
  std::unique_ptr<Node> self = detach();
  if (!self) return;
  if (Engine::exists()) {
    Engine::get().bury(std::move(self));
  }
  // Without an engine nothing can be running on the node, so it may go at once.
}

void Node::remove_child(Node* child) {
  if (child && child->parent_ == this) child->remove_from_parent();
}

void Node::remove_all_children() {
  while (!owned_.empty()) owned_.back()->remove_from_parent();
}

void Node::sort_children() const {
  if (!order_dirty_) return;
  // Arrival numbers are unique, so no two children compare equal and an unstable sort still gives
  // a fixed order. With equal z and arrivals 5 and 7, set_z on the first might draw 8, which puts
  // it after 7.
  std::sort(ordered_.begin(), ordered_.end(), [](const Node* l, const Node* r) {
    if (l->z_ != r->z_) return l->z_ < r->z_;
    return l->arrival_ < r->arrival_;
  });
  order_dirty_ = false;
}

const std::vector<Node*>& Node::children() const {
  sort_children();
  return ordered_;
}

std::size_t Node::child_count() const { return owned_.size(); }

Node* Node::child_by_tag(int tag) const {
  // Searches in order of addition, unaffected by set_z, so the first added child wins when tags
  // repeat. Tags start at -1, so asking for -1 finds the first untagged child.
  for (const auto& c : owned_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

Node* Node::child_by_name(const std::string& name) const {
  for (const auto& c : owned_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Scene* Node::scene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // Only the stage attaches a root, and it only holds scenes.
  if (!n->attached_) return nullptr;
  return static_cast<Scene*>(const_cast<Node*>(n));
}

bool Node::attached() const { return attached_; }

bool Node::active() const {
  if (!attached_) return false;
  const Scene* s = scene();
  return s && !s->suspended();
}

void Node::attach_state_changed(bool now_attached) {
  // A child added inside on_attached was already attached by add_child; the copy below lists it
  // too, and this test keeps its hook from running twice.
  if (attached_ == now_attached) return;
  attached_ = now_attached;
  if (now_attached) on_attached();
  // Copy: a hook may change the children.
  std::vector<Node*> kids = ordered_;
  for (Node* c : kids) c->attach_state_changed(now_attached);
  // Children are told first on the way out, the reverse of attaching, where the parent's hook runs
  // before theirs.
  if (!now_attached) on_detached();
}

// ---- properties -------------------------------------------------------------------------------

void Node::set_position(Vec2 p) { position_ = p; }
void Node::set_anchor(Vec2 a) { anchor_ = a; }
void Node::set_content_size(Size s) { content_size_ = s; }
void Node::set_positions_by_corner(bool v) { positions_by_corner_ = v; }
void Node::set_scale(float sx, float sy) {
  scale_x_ = sx;
  scale_y_ = sy;
}
void Node::set_rotation(float deg) { rotation_ = deg; }

bool Node::visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

void Node::set_z(int z) {
  z_ = z;
  // A new number is drawn even when z is unchanged, so set_z(z()) moves the node last among its
  // equals.
  arrival_ = g_next_arrival++;
  if (parent_) parent_->order_dirty_ = true;
}

// ---- geometry ---------------------------------------------------------------------------------

Affine Node::to_parent() const {
  const Vec2 pivot{anchor_.x * content_size_.w, anchor_.y * content_size_.h};
  const Vec2 at = positions_by_corner_ ? position_ + pivot : position_;
  float cs = 1.0f, sn = 0.0f;
  if (rotation_ != 0.0f) {
    const float r = deg_to_rad(rotation_);
    cs = std::cos(r);
    sn = std::sin(r);
  }
  // Translate(at) * Rotate(clockwise) * Scale * Translate(-pivot)
  Affine m;
  m.a = cs * scale_x_;
  // The minus sign makes positive angles clockwise with y up: at 90 degrees and scale 1, (1, 0)
  // turns to about (0, -1).
  m.b = -sn * scale_x_;
  m.c = sn * scale_y_;
  m.d = cs * scale_y_;
  // Keeps the pivot at `at`. A 100 x 50 box with anchor (0.5, 0.5), placed by corner at (0, 0)
  // with scale 2, has pivot and `at` (50, 25), so tx is 50 - 100 = -50 and ty is 25 - 50 = -25: it
  // grows evenly about its centre.
  m.tx = at.x - (m.a * pivot.x + m.c * pivot.y);
  m.ty = at.y - (m.b * pivot.x + m.d * pivot.y);
  return m;
}

Affine Node::to_world() const {
  Affine m = to_parent();
  // Parents multiply from the left so that the node's own transform applies first; the root's
  // transform is included.
  for (const Node* p = parent_; p; p = p->parent_) m = p->to_parent() * m;
  return m;
}

// Drops the ok flag: a singular transform gives a matrix that sends ordinary points to the same
// place as kNowhere.
Affine Node::from_world() const { return to_world().inverse(); }

Vec2 Node::to_world(Vec2 local) const { return to_world().apply(local); }

Vec2 Node::to_node(Vec2 world) const {
  bool ok = false;
  Affine inv = to_world().inverse(&ok);
  if (!ok) return kNowhere;
  return inv.apply(world);
}

Rect Node::bounding_box() const { return to_parent().apply(Rect{0, 0, content_size_.w, content_size_.h}); }

Rect Node::world_box() const { return to_world().apply(Rect{0, 0, content_size_.w, content_size_.h}); }

// ---- actions ----------------------------------------------------------------------------------

void Node::run(ActionPtr action) {
  if (action && Engine::exists()) Engine::get().actions().add(this, std::move(action));
}
void Node::stop_all_actions() {
  if (Engine::exists()) Engine::get().actions().remove_all(this);
}
void Node::stop_action(const Action* action) {
  if (Engine::exists()) Engine::get().actions().remove(this, action);
}
void Node::stop_actions_with_tag(int tag) {
  if (Engine::exists()) Engine::get().actions().remove_with_tag(this, tag);
}
std::size_t Node::running_actions() const {
  return Engine::exists() ? Engine::get().actions().count(this) : 0;
}

// ---- timers -----------------------------------------------------------------------------------

void Node::schedule_once(const std::string& key, float delay, std::function<void()> fn) {
  if (Engine::exists()) Engine::get().scheduler().once(this, key, delay, std::move(fn));
}
void Node::schedule_every(const std::string& key, float interval, RepeatCount repeats, float first_delay,
                          std::function<void(float)> fn) {
  if (Engine::exists())
    Engine::get().scheduler().every(this, key, interval, repeats, first_delay, std::move(fn));
}
void Node::unschedule(const std::string& key) {
  if (Engine::exists()) Engine::get().scheduler().cancel(this, key);
}
bool Node::is_scheduled(const std::string& key) const {
  return Engine::exists() && Engine::get().scheduler().pending(this, key);
}
void Node::unschedule_all() {
  // Ends the per-frame update as well, because cancel_all also marks this node's update entries
  // dead.
  if (Engine::exists()) Engine::get().scheduler().cancel_all(this);
}
void Node::schedule_update() {
  if (Engine::exists()) Engine::get().scheduler().set_update(this, true);
}
void Node::unschedule_update() {
  if (Engine::exists()) Engine::get().scheduler().set_update(this, false);
}
void Node::update(float) {}

// ---- input ------------------------------------------------------------------------------------

ListenerId Node::listen_touches(TouchHandlers handlers) {
  if (!Engine::exists()) return 0;
  return Engine::get().input().add_touch_listener(this, std::move(handlers));
}
ListenerId Node::listen_all_touches(MultiTouchHandlers handlers) {
  if (!Engine::exists()) return 0;
  return Engine::get().input().add_multi_listener(this, std::move(handlers));
}
ListenerId Node::listen_keys(std::function<void(int)> released) {
  if (!Engine::exists()) return 0;
  return Engine::get().input().add_key_listener(this, std::move(released));
}
void Node::set_listener_enabled(ListenerId id, bool enabled) {
  if (Engine::exists()) Engine::get().input().set_listener_enabled(id, enabled);
}
void Node::remove_listener(ListenerId id) {
  if (Engine::exists()) Engine::get().input().remove_listener(id);
}

// ---- drawing ----------------------------------------------------------------------------------

void Node::draw_self(DrawList&, const Affine&, std::uint8_t, Color) const {}

void Node::draw_tree(DrawList& out, const Affine& parent_world) const {
  if (!visible_) return;
  const Affine world = parent_world * to_parent();
  const auto& kids = children();
  std::size_t i = 0;
  // Children are sorted by z, so negative ones come first. With z -1, 0 and 2, this loop draws one
  // child, the node's own picture follows, and the last loop continues from index 1.
  for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->draw_tree(out, world);
  draw_self(out, world, opacity_, color_);
  for (; i < kids.size(); ++i) kids[i]->draw_tree(out, world);
}

}  // namespace eng
