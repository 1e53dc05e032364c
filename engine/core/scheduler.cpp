#include "engine/core/scheduler.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/stage.h"

namespace eng {

namespace {
// Float steps of 1/60 s add up with rounding error; a timer within this of its due time is due.
constexpr double kDueSlack = 1e-6;
}  // namespace

struct Scheduler::Impl {
  struct Timer {
    Node* owner = nullptr;
    std::string key;
    double remaining = 0.0;   // time until the next call, counted only while the owner is active
    double since_call = 0.0;  // time since the last call (or since scheduling), handed to `every`
    float interval = 0.0f;
    RepeatCount repeats_left = 0;
    bool repeating = false;
    bool dead = false;
    std::uint64_t made_in = 0;  // step it was made in (0 = between steps)
    std::uint64_t seq = 0;
    std::function<void()> once;
    std::function<void(float)> every;
  };
  struct Update {
    Node* owner = nullptr;
    bool dead = false;
    std::uint64_t made_in = 0;
  };

  std::vector<std::unique_ptr<Timer>> timers;  // in scheduling order
  std::unordered_map<const Node*, std::vector<Timer*>> by_owner;
  std::vector<Update> updates;  // in scheduling order
  std::size_t live_timers = 0;
  std::uint64_t next_seq = 1;
  std::uint64_t step_id = 0;
  bool in_step = false;
  bool ticking = false;

  std::uint64_t stamp() const { return in_step ? step_id : 0; }

  Timer* find(const Node* owner, const std::string& key) const {
    auto it = by_owner.find(owner);
    if (it == by_owner.end()) return nullptr;
    for (Timer* t : it->second)
      if (!t->dead && t->key == key) return t;
    return nullptr;
  }

  void kill(Timer* t) {
    if (t->dead) return;
    t->dead = true;
    --live_timers;
    // Drop the callable now: it may hold the last reference to something of the owner.
    t->once = nullptr;
    t->every = nullptr;
    auto it = by_owner.find(t->owner);
    if (it != by_owner.end()) {
      auto& v = it->second;
      v.erase(std::remove(v.begin(), v.end(), t), v.end());
      if (v.empty()) by_owner.erase(it);
    }
  }

  Timer* add(Node* owner, const std::string& key) {
    auto t = std::make_unique<Timer>();
    t->owner = owner;
    t->key = key;
    t->made_in = stamp();
    t->seq = next_seq++;
    Timer* raw = t.get();
    timers.push_back(std::move(t));
    by_owner[owner].push_back(raw);
    ++live_timers;
    return raw;
  }

  void compact() {
    if (ticking) return;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->dead; }),
                 timers.end());
    updates.erase(std::remove_if(updates.begin(), updates.end(), [](const Update& u) { return u.dead; }),
                  updates.end());
  }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::once(Node* owner, const std::string& key, float delay, std::function<void()> fn) {
  if (!owner || !fn) return;
  if (impl_->find(owner, key)) return;  // still pending: the first one stands
  Impl::Timer* t = impl_->add(owner, key);
  t->remaining = std::max(0.0f, delay);
  t->once = std::move(fn);
}

void Scheduler::every(Node* owner, const std::string& key, float interval, RepeatCount repeats,
                      float first_delay, std::function<void(float)> fn) {
  if (!owner || !fn) return;
  if (impl_->find(owner, key)) return;
  Impl::Timer* t = impl_->add(owner, key);
  t->repeating = true;
  t->interval = std::max(0.0f, interval);
  t->repeats_left = repeats;
  t->remaining = std::max(0.0f, first_delay);
  t->every = std::move(fn);
}

void Scheduler::cancel(Node* owner, const std::string& key) {
  if (Impl::Timer* t = impl_->find(owner, key)) impl_->kill(t);
}

bool Scheduler::pending(const Node* owner, const std::string& key) const {
  return impl_->find(owner, key) != nullptr;
}

void Scheduler::cancel_all(Node* owner) {
  auto it = impl_->by_owner.find(owner);
  if (it != impl_->by_owner.end()) {
    std::vector<Impl::Timer*> mine = it->second;
    for (Impl::Timer* t : mine) impl_->kill(t);
  }
  for (auto& u : impl_->updates)
    if (u.owner == owner) u.dead = true;
}

void Scheduler::set_update(Node* owner, bool on) {
  if (!owner) return;
  auto& ups = impl_->updates;
  auto it = std::find_if(ups.begin(), ups.end(),
                         [owner](const Impl::Update& u) { return !u.dead && u.owner == owner; });
  if (on) {
    if (it == ups.end()) ups.push_back({owner, false, impl_->stamp()});
  } else if (it != ups.end()) {
    it->dead = true;
  }
}

void Scheduler::begin_step() {
  ++impl_->step_id;
  impl_->in_step = true;
}

void Scheduler::end_step() {
  impl_->in_step = false;
  impl_->compact();
}

void Scheduler::tick(float dt) {
  Impl& m = *impl_;
  const bool own_step = !m.in_step;
  if (own_step) begin_step();
  m.ticking = true;

  // Advance the clocks of every active timer made before this step, then call the due ones in
  // the order they fell due (ties: order scheduled). Timers made by these calls wait a step.
  struct Due {
    Impl::Timer* t;
    double overshoot;
  };
  std::vector<Due> due;
  const std::size_t n = m.timers.size();
  for (std::size_t i = 0; i < n; ++i) {
    Impl::Timer* t = m.timers[i].get();
    if (t->dead || t->made_in == m.step_id || !t->owner->active()) continue;
    t->remaining -= dt;
    t->since_call += dt;
    if (t->remaining <= kDueSlack) due.push_back({t, t->remaining});
  }
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    if (std::fabs(a.overshoot - b.overshoot) > kDueSlack) return a.overshoot < b.overshoot;
    return a.t->seq < b.t->seq;
  });
  for (const Due& d : due) {
    Impl::Timer* t = d.t;
    // An earlier call this step may have cancelled it or suspended/removed its node.
    if (t->dead || !t->owner->active()) continue;
    Stage::Acting acting(t->owner->scene());
    if (!t->repeating) {
      auto fn = std::move(t->once);
      m.kill(t);
      fn();
      continue;
    }
    const float elapsed = static_cast<float>(t->since_call);
    t->since_call = 0.0;
    const bool last = t->repeats_left == 0;
    if (!last && t->repeats_left != kForever) --t->repeats_left;
    // Keep the phase, but call at most once a step (an interval of 0 means every step).
    t->remaining = std::max(t->remaining + static_cast<double>(t->interval), 0.0);
    if (last) {
      auto fn = std::move(t->every);
      m.kill(t);
      fn(elapsed);
    } else {
      // Copy: the call may cancel its own timer, which drops the stored callable.
      auto fn = t->every;
      fn(elapsed);
    }
  }

  // Per-frame updates, in the order they were scheduled.
  const std::size_t nu = m.updates.size();
  for (std::size_t i = 0; i < nu; ++i) {
    const Impl::Update u = m.updates[i];
    if (u.dead || u.made_in == m.step_id || !u.owner->active()) continue;
    Stage::Acting acting(u.owner->scene());
    u.owner->update(dt);
  }

  m.ticking = false;
  if (own_step) end_step();
}

std::size_t Scheduler::pending_count() const { return impl_->live_timers; }

}  // namespace eng
