/*
 * Queues touch and key events and, on deliver(), hands them to the widgets and listeners of the
 * top scene. A new touch is offered to widgets first; if none takes it, single-touch listeners may
 * claim it and multi-touch listeners hear it as well. `touches` remembers for each finger id who
 * took the touch, and its later events are routed by that record. Handlers can remove listeners,
 * destroy widgets or move a touch to another widget while they run, which is why the code works
 * with ids, weak handles, copies and repeated lookups.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/stage.h"
#include "engine/input/widget.h"

namespace eng {

namespace {

enum class Phase { Began, Moved, Ended, Cancelled };

struct Event {
  enum class Type { Down, Move, Up, Cancel, Key } type;
  int id = 0;
  Vec2 p;
  int code = 0;
};

// Nodes of a tree in draw order (what is drawn last is front-most).
void draw_order(Node* n, std::vector<Node*>& out) {
  // Children with a negative z come before the node itself, the others after it. The first loop
  // stops at the first z that is not negative, so this relies on children() being sorted by z:
  // kids at -1, 0 and 2 give kid -1, node, kid 0, kid 2.
  const auto& kids = n->children();
  std::size_t i = 0;
  for (; i < kids.size() && kids[i]->z() < 0; ++i) draw_order(kids[i], out);
  out.push_back(n);
  for (; i < kids.size(); ++i) draw_order(kids[i], out);
}

}  // namespace

struct Input::Impl {
  enum class Kind { One, All, Key };
  // `kind` tells which of the handler members is filled. `owner` is a plain pointer that hears()
  // follows, so the listeners of a node must be removed before the node dies.
  struct Listener {
    Node* owner = nullptr;
    Kind kind = Kind::One;
    bool enabled = true;
    TouchHandlers one;
    MultiTouchHandlers all;
    std::function<void(int)> key;
  };
  struct TouchState {
    Touch touch;
    bool dropped = false;                // began while input was off: the rest is dropped too
    Weak<Node> scene;                    // the scene it began in
    Weak<Widget> holder;                 // the widget that took it, if any
    bool held = false;                   // taken by a widget (even if it has gone since)
    std::vector<Weak<Widget>> watchers;  // intercepting ancestors of the holder
    // Single-touch listeners whose `began` returned true; of their kind, they alone get the rest
    // of the touch.
    std::vector<ListenerId> claimers;
  };

  std::deque<Event> queue;
  std::map<ListenerId, Listener> listeners;  // ids grow, so this is registration order
  std::map<int, TouchState> touches;
  ListenerId next_id = 1;

  // Null without an engine, with an empty stage or with a suspended top scene; touches and key
  // listeners then get nothing.
  static Scene* top_scene() {
    if (!Engine::exists()) return nullptr;
    Scene* s = Engine::get().stage().top();
    return (s && !s->suspended()) ? s : nullptr;
  }

  // During a transition the top scene is the incoming one, so listeners in the outgoing scene hear
  // nothing.
  bool hears(const Listener& l, Scene* top) const {
    return l.enabled && l.owner->attached() && l.owner->scene() == top;
  }

  // Listener ids of one kind, front-most owner first; ties in registration order.
  std::vector<ListenerId> ordered(Kind kind, Scene* top, const std::vector<Node*>& order) const {
    std::unordered_map<const Node*, std::size_t> rank;
    rank.reserve(order.size());
    // The rank is the place in draw order, so a higher one is nearer the front and the sort is
    // descending. Owners with ranks 5, 2, 5 and ids 1, 2, 3 come out as 1, 3, 2. Owners that are
    // not in the tree are skipped.
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    std::vector<std::pair<std::size_t, ListenerId>> found;
    for (const auto& [id, l] : listeners) {
      if (l.kind != kind || !hears(l, top)) continue;
      auto it = rank.find(l.owner);
      if (it == rank.end()) continue;
      found.push_back({it->second, id});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ListenerId> ids;
    ids.reserve(found.size());
    for (auto& f : found) ids.push_back(f.second);
    return ids;
  }

  // Looks a listener up again just before its call, because an earlier handler in the same round
  // may have removed or disabled it, or detached its owner.
  Listener* live(ListenerId id, Scene* top) {
    auto it = listeners.find(id);
    if (it == listeners.end() || !hears(it->second, top)) return nullptr;
    return &it->second;
  }

  // Offers a new touch to the widgets, front-most first. True if one took it.
  bool offer_to_widgets(TouchState& st, const std::vector<Node*>& order) {
    const Vec2 p = st.touch.location;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      auto* w = dynamic_cast<Widget*>(*it);
      if (!w || !w->enabled() || !w->visible_in_tree() || !w->attached()) continue;
      bool clipped = false;
      std::vector<Widget*> watchers;
      for (Node* a = w->parent(); a; a = a->parent()) {
        auto* aw = dynamic_cast<Widget*>(a);
        if (!aw) continue;
        // A widget cannot be touched where an ancestor clips it away, even if its own box reaches
        // there.
        if (aw->clips_children() && !aw->clip_rect_world().contains(p)) {
          clipped = true;
          break;
        }
        // Collected from the nearest ancestor outwards; take_over() depends on this order.
        if (aw->intercepts_child_touches()) watchers.push_back(aw);
      }
      if (clipped) continue;
      // Made before the call, since the widget may be destroyed by its own handler. The touch then
      // still counts as held, with a null holder, and does not fall through to the listeners.
      Weak<Widget> guard(w);
      if (!w->on_touch_began(st.touch)) continue;
      st.held = true;
      st.holder = guard;
      for (Widget* aw : watchers) {
        st.watchers.push_back(Weak<Widget>(aw));
      }
      // Walks a copy, because a watcher may call take_over(), which replaces st.watchers.
      for (auto& ww : std::vector<Weak<Widget>>(st.watchers))
        if (Widget* aw = ww.get()) aw->on_child_touch_began(st.touch);
      return true;
    }
    return false;
  }

  // All-at-once listeners, front-most first. `order` is the draw order if already known.
  void to_all(Phase ph, const Touch& t, Scene* top, const std::vector<Node*>* order) {
    bool any = false;
    // Looks for a listener first, so the tree is not walked for nothing on each move.
    for (const auto& [id, l] : listeners) any = any || (l.kind == Kind::All && hears(l, top));
    if (!any) return;
    std::vector<Node*> own;
    if (!order) {
      draw_order(top, own);
      order = &own;
    }
    const std::vector<Touch> one{t};
    for (ListenerId id : ordered(Kind::All, top, *order)) {
      Listener* l = live(id, top);
      if (!l) continue;
      // Copy the handler: the call may remove its own listener.
      std::function<void(const std::vector<Touch>&)> fn;
      switch (ph) {
        case Phase::Began:
          fn = l->all.began;
          break;
        case Phase::Moved:
          fn = l->all.moved;
          break;
        case Phase::Ended:
          fn = l->all.ended;
          break;
        case Phase::Cancelled:
          fn = l->all.cancelled;
          break;
      }
      if (fn) fn(one);
    }
  }

  void touch_event(Input& self, const Event& e) {
    Scene* top = top_scene();
    if (e.type == Event::Type::Down) {
      TouchState& st = touches[e.id];
      st = TouchState{};
      st.touch.id = e.id;
      st.touch.location = st.touch.previous = st.touch.start = e.p;
      // The record stays, with no scene set. Later events of this touch fail the scene check
      // below, and its end erases the record.
      if (!top) return;
      st.scene = Weak<Node>(top);
      if (self.on_touch) self.on_touch("began", st.touch);
      std::vector<Node*> order;
      draw_order(top, order);
      if (offer_to_widgets(st, order)) return;
      for (ListenerId id : ordered(Kind::One, top, order)) {
        Listener* l = live(id, top);
        if (!l || !l->one.began) continue;
        auto fn = l->one.began;
        const Touch t = touches[e.id].touch;
        // Claiming does not stop the round: several listeners may claim the same touch, and the
        // multi-touch listeners still hear it afterwards.
        if (fn(t)) touches[e.id].claimers.push_back(id);
      }
      if (touches.count(e.id)) to_all(Phase::Began, touches[e.id].touch, top, &order);
      return;
    }

    auto found = touches.find(e.id);
    if (found == touches.end() || found->second.dropped) {
      if (e.type != Event::Type::Move && found != touches.end()) touches.erase(found);
      return;
    }
    TouchState& st = found->second;
    if (!top || st.scene.get() != top) {
      // The scene it began in has gone or been covered: nobody here saw its beginning.
      if (e.type != Event::Type::Move) touches.erase(found);
      return;
    }
    // A cancel carries no position, so the touch keeps its last known one.
    if (e.type != Event::Type::Cancel) {
      st.touch.previous = st.touch.location;
      st.touch.location = e.p;
    }
    const Touch t = st.touch;
    const Phase ph = e.type == Event::Type::Move ? Phase::Moved
                     : e.type == Event::Type::Up ? Phase::Ended
                                                 : Phase::Cancelled;
    const bool finished = ph != Phase::Moved;
    if (self.on_touch)
      self.on_touch(ph == Phase::Moved ? "moved" : ph == Phase::Ended ? "ended" : "cancelled", t);

    if (st.held) {
      // Intercepting ancestors look first; one may take the touch over.
      std::vector<Weak<Widget>> watchers = st.watchers;
      Widget* before = st.holder.get();
      for (auto& ww : watchers) {
        Widget* aw = ww.get();
        if (!aw) continue;
        if (ph == Phase::Moved) aw->on_child_touch_moved(t);
        if (ph == Phase::Ended) aw->on_child_touch_ended(t);
        auto again = touches.find(e.id);
        if (again == touches.end()) return;
        // The holder has changed, by take_over() or because it is gone, so the watchers further
        // out are not told of this event.
        if (again->second.holder.get() != before) break;
      }
      auto again = touches.find(e.id);
      if (again == touches.end()) return;
      Widget* w = again->second.holder.get();
      const bool taken_now = w != before;
      // A widget that took the touch over during this move has already seen the move as a watcher,
      // so its own moves start with the next event. An end is passed on to it at once.
      if (w && w->active() && !(taken_now && ph == Phase::Moved)) {
        if (ph == Phase::Moved) w->on_touch_moved(t);
        if (ph == Phase::Ended) w->on_touch_ended(t);
        if (ph == Phase::Cancelled) w->on_touch_cancelled(t);
      }
      if (finished) touches.erase(e.id);
      return;
    }

    // Copied because the handlers may change the touch records. Claims of listeners removed since
    // are skipped by live().
    const std::vector<ListenerId> claimers = st.claimers;
    for (ListenerId id : claimers) {
      Listener* l = live(id, top);
      if (!l) continue;
      std::function<void(const Touch&)> fn = ph == Phase::Moved   ? l->one.moved
                                             : ph == Phase::Ended ? l->one.ended
                                                                  : l->one.cancelled;
      if (fn) fn(t);
    }
    to_all(ph, t, top, nullptr);
    if (finished) touches.erase(e.id);
  }

  void key_event(Input& self, const Event& e) {
    Scene* top = top_scene();
    // on_key hears keys even when no scene can.
    if (self.on_key) self.on_key(e.code);
    if (!top) return;
    // Ids are gathered before the calls, so a listener added by a handler waits for the next key.
    // All key listeners of the scene hear the key in registration order; draw order plays no part.
    std::vector<ListenerId> ids;
    for (const auto& [id, l] : listeners)
      if (l.kind == Kind::Key && hears(l, top)) ids.push_back(id);
    for (ListenerId id : ids) {
      Listener* l = live(id, top);
      if (!l || !l->key) continue;
      auto fn = l->key;
      fn(e.code);
    }
  }
};

Input::Input() : impl_(std::make_unique<Impl>()) {}
Input::~Input() = default;

void Input::touch_down(int id, Vec2 p) { impl_->queue.push_back({Event::Type::Down, id, p, 0}); }
void Input::touch_move(int id, Vec2 p) { impl_->queue.push_back({Event::Type::Move, id, p, 0}); }
void Input::touch_up(int id, Vec2 p) { impl_->queue.push_back({Event::Type::Up, id, p, 0}); }
void Input::touch_cancel(int id) { impl_->queue.push_back({Event::Type::Cancel, id, {}, 0}); }
void Input::key_released(int code) { impl_->queue.push_back({Event::Type::Key, 0, {}, code}); }

void Input::deliver() {
  // Events queued by the handlers themselves wait for the next step.
  std::deque<Event> events;
  events.swap(impl_->queue);
  for (const Event& e : events) {
    // Checked for each event, so when a handler starts a transition, which turns input off, the
    // rest of the same batch is dropped. A touch that began while input was on keeps its record
    // through dropped moves and can go on if input returns before it ends.
    if (!enabled_) {
      // Dropped. A touch that began while off stays dropped to its end, so no listener sees a
      // move or an end without its beginning.
      if (e.type == Event::Type::Down) {
        Impl::TouchState& st = impl_->touches[e.id];
        st = Impl::TouchState{};
        st.dropped = true;
      } else if (e.type == Event::Type::Up || e.type == Event::Type::Cancel) {
        impl_->touches.erase(e.id);
      }
      continue;
    }
    if (e.type == Event::Type::Key) {
      impl_->key_event(*this, e);
    } else {
      impl_->touch_event(*this, e);
    }
  }
}

ListenerId Input::add_touch_listener(Node* owner, TouchHandlers handlers) {
  // Ids count up from 1 and are not handed out again after removal, so an old id kept in a touch's
  // claims cannot reach a newer listener.
  ListenerId id = impl_->next_id++;
  Impl::Listener l;
  l.owner = owner;
  l.kind = Impl::Kind::One;
  l.one = std::move(handlers);
  impl_->listeners.emplace(id, std::move(l));
  return id;
}

ListenerId Input::add_multi_listener(Node* owner, MultiTouchHandlers handlers) {
  ListenerId id = impl_->next_id++;
  Impl::Listener l;
  l.owner = owner;
  l.kind = Impl::Kind::All;
  l.all = std::move(handlers);
  impl_->listeners.emplace(id, std::move(l));
  return id;
}

ListenerId Input::add_key_listener(Node* owner, std::function<void(int)> released) {
  ListenerId id = impl_->next_id++;
  Impl::Listener l;
  l.owner = owner;
  l.kind = Impl::Kind::Key;
  l.key = std::move(released);
  impl_->listeners.emplace(id, std::move(l));
  return id;
}

// Unknown ids are ignored. Claims survive disabling: switched on again in time, the listener hears
// the rest of a touch it had claimed.
void Input::set_listener_enabled(ListenerId id, bool on) {
  auto it = impl_->listeners.find(id);
  if (it != impl_->listeners.end()) it->second.enabled = on;
}

void Input::remove_listener(ListenerId id) { impl_->listeners.erase(id); }

void Input::remove_listeners_of(const Node* owner) {
  auto& ls = impl_->listeners;
  for (auto it = ls.begin(); it != ls.end();) {
    if (it->second.owner == owner)
      it = ls.erase(it);
    else
      ++it;
  }
}

// Moves a touch from the widget holding it to `by`, as when an ancestor watching its child's touch
// decides to use it. Touches that no widget took, and ones `by` already holds, are left alone.
void Input::take_over(Widget* by, const Touch& t) {
  auto it = impl_->touches.find(t.id);
  if (it == impl_->touches.end() || !it->second.held) return;
  Impl::TouchState& st = it->second;
  Widget* old = st.holder.get();
  if (old == by) return;
  st.holder = Weak<Widget>(by);
  // The new holder and whatever lies between it and the old holder stop watching.
  std::vector<Weak<Widget>> keep;
  bool past = false;
  // Watchers are listed from the inside out, so those after `by` are its own ancestors: with A, B,
  // C and B taking over, C is kept. If `by` is not among them, none is kept.
  for (auto& w : st.watchers) {
    if (w.get() == by)
      past = true;
    else if (past)
      keep.push_back(w);
  }
  st.watchers = std::move(keep);
  // Told last, when holder and watchers are already settled, so a call back into Input from here
  // sees the new state.
  if (old) old->on_touch_cancelled(st.touch);
}

std::size_t Input::listener_count() const { return impl_->listeners.size(); }
std::size_t Input::queued() const { return impl_->queue.size(); }
// Counts records, so touches dropped because they began while input was off are included until
// they end.
std::size_t Input::touches_down() const { return impl_->touches.size(); }

}  // namespace eng
