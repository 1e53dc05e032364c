#include "engine/actions/action_runner.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"

namespace eng {

// All running actions in one list, stepped in the order they were started, so a run is the
// same every time. Removing only marks an entry; the list is compacted when no tick is running,
// which makes it safe for call-backs (and node destructors) to stop actions in the middle of a
// tick.
struct ActionRunner::Impl {
  struct Entry {
    Node* target;
    ActionPtr action;
    bool alive;
  };
  std::vector<Entry> entries;
  std::unordered_map<const Node*, std::size_t> per_node;
  std::unordered_set<const Action*> running;
  std::size_t alive = 0;
  int ticking = 0;
  bool dirty = false;

  void kill(std::size_t i) {
    Entry& e = entries[i];
    e.alive = false;
    auto it = per_node.find(e.target);
    if (it != per_node.end() && --it->second == 0) per_node.erase(it);
    running.erase(e.action.get());
    --alive;
    dirty = true;
  }

  template <class Match>
  void remove_if(Node* target, Match match) {
    if (per_node.find(target) == per_node.end()) return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (!e.alive || e.target != target || !match(*e.action)) continue;
      ActionPtr a = e.action;
      kill(i);
      a->stop();
    }
    if (ticking == 0) compact();
  }

  void compact() {
    if (!dirty) return;
    dirty = false;
    // Destroying an action can destroy what its call-back captured, and that may reach back
    // in here; let go of the dead ones only after the list is consistent again.
    std::vector<ActionPtr> dead;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].alive) {
        if (keep != i) entries[keep] = std::move(entries[i]);
        ++keep;
      } else {
        dead.push_back(std::move(entries[i].action));
      }
    }
    entries.resize(keep);
  }

  // Actions of nodes that are off the stage or in a suspended scene stand still.
  static bool live(const Node* n) {
    if (!n->attached()) return false;
    const Scene* s = n->scene();
    return !(s && s->suspended());
  }
};

ActionRunner::ActionRunner() : impl_(std::make_unique<Impl>()) {}

ActionRunner::~ActionRunner() {
  auto entries = std::move(impl_->entries);
  impl_->entries.clear();
  impl_->per_node.clear();
  impl_->running.clear();
  impl_->alive = 0;
  for (auto& e : entries) e.action->stop();
}

void ActionRunner::add(Node* target, ActionPtr a) {
  if (!target || !a) return;
  if (impl_->running.count(a.get())) {
    // One action object cannot be in two places at once; run a fresh copy instead.
    log_once("actions", "an action that is already running was run again; running a copy of it");
    const int tag = a->tag();
    a = a->clone();
    a->set_tag(tag);
  }
  a->start(target);
  impl_->entries.push_back(Impl::Entry{target, a, true});
  ++impl_->per_node[target];
  impl_->running.insert(a.get());
  ++impl_->alive;
}

void ActionRunner::remove(Node* target, const Action* a) {
  impl_->remove_if(target, [a](const Action& x) { return &x == a; });
}

void ActionRunner::remove_with_tag(Node* target, int tag) {
  impl_->remove_if(target, [tag](const Action& x) { return x.tag() == tag; });
}

void ActionRunner::remove_all(Node* target) {
  impl_->remove_if(target, [](const Action&) { return true; });
}

std::size_t ActionRunner::count(const Node* target) const {
  auto it = impl_->per_node.find(target);
  return it == impl_->per_node.end() ? 0 : it->second;
}

std::size_t ActionRunner::total() const { return impl_->alive; }

void ActionRunner::tick(float dt) {
  Impl& m = *impl_;
  ++m.ticking;
  // Actions started by call-backs during this tick are appended past `n`: they take their first
  // step on the next tick.
  const std::size_t n = m.entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!m.entries[i].alive || !Impl::live(m.entries[i].target)) continue;
    ActionPtr a = m.entries[i].action;  // stays alive even if a call-back stops it
    a->step(dt);
    // The entry may have been stopped (or its node destroyed) by a call-back in the step.
    if (m.entries[i].alive && a->done()) m.kill(i);
  }
  --m.ticking;
  if (m.ticking == 0) m.compact();
}

}  // namespace eng
