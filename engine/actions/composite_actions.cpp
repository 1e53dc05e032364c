// Sequences, spawns and repeats.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/actions/actions.h"

namespace eng::act {
namespace {

std::vector<ActionPtr> clone_all(const std::vector<ActionPtr>& v) {
  std::vector<ActionPtr> out;
  out.reserve(v.size());
  for (const auto& a : v) out.push_back(a->clone());
  return out;
}

std::vector<ActionPtr> drop_nulls(std::vector<ActionPtr> v) {
  v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
  return v;
}

// Runs its steps one after another. Time a step did not need goes on to the next one, and
// instant steps take none, so instants between two moves do not cost a frame and a sequence
// of instants is over in one step.
class Sequence : public Action {
 public:
  explicit Sequence(std::vector<ActionPtr> steps) : steps_(drop_nulls(std::move(steps))) {}
  ActionPtr clone() const override { return std::make_shared<Sequence>(clone_all(steps_)); }

  void start(Node* target) override {
    Action::start(target);
    index_ = 0;
    stepped_ = false;
    left_ = 0.0f;
    if (!steps_.empty()) steps_[0]->start(target);
  }
  void step(float dt) override {
    if (stopped_) return;
    stepped_ = true;
    const auto run = run_;
    float rest = std::max(dt, 0.0f);
    while (index_ < steps_.size()) {
      Action& current = *steps_[index_];
      current.step(rest);
      // A call-back stopped us (or started us again): leave everything as it now is.
      if (stopped_ || run != run_) return;
      if (!current.done()) return;
      rest = current.leftover();
      if (++index_ < steps_.size()) steps_[index_]->start(target_);
    }
    left_ = rest;
  }
  bool done() const override { return stepped_ && index_ >= steps_.size(); }
  float leftover() const override { return done() ? left_ : 0.0f; }
  float duration() const override {
    float d = 0.0f;
    for (const auto& s : steps_) d += s->duration();
    return d;
  }
  void stop() override {
    Action::stop();
    for (auto& s : steps_) s->stop();
  }

 private:
  std::vector<ActionPtr> steps_;
  std::size_t index_ = 0;
  bool stepped_ = false;
  float left_ = 0.0f;
};

// Runs its parts together; it ends when the longest part ends (shorter parts simply wait).
class Spawn : public Action {
 public:
  explicit Spawn(std::vector<ActionPtr> parts) : parts_(drop_nulls(std::move(parts))) {}
  ActionPtr clone() const override { return std::make_shared<Spawn>(clone_all(parts_)); }

  void start(Node* target) override {
    Action::start(target);
    finished_.assign(parts_.size(), false);
    remaining_ = parts_.size();
    stepped_ = false;
    left_ = 0.0f;
    for (auto& p : parts_) p->start(target);
  }
  void step(float dt) override {
    if (stopped_) return;
    const auto run = run_;
    const float rest = std::max(dt, 0.0f);
    const bool first = !stepped_;
    stepped_ = true;
    if (first && parts_.empty()) left_ = rest;
    float latest_left = rest;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (finished_[i]) continue;
      parts_[i]->step(rest);
      if (stopped_ || run != run_) return;
      if (parts_[i]->done()) {
        finished_[i] = true;
        --remaining_;
        latest_left = std::min(latest_left, parts_[i]->leftover());
      }
    }
    if (remaining_ == 0) left_ = latest_left;
  }
  bool done() const override { return stepped_ && remaining_ == 0; }
  float leftover() const override { return done() ? left_ : 0.0f; }
  float duration() const override {
    float d = 0.0f;
    for (const auto& p : parts_) d = std::max(d, p->duration());
    return d;
  }
  void stop() override {
    Action::stop();
    for (auto& p : parts_) p->stop();
  }

  bool has_fraction() const override {
    return std::all_of(parts_.begin(), parts_.end(), [](const ActionPtr& p) { return p->has_fraction(); });
  }
  // t of the whole spawn; a shorter part reaches its end early and stays there. The longest part
  // gets t as it is, so an eased overshoot shows.
  void update(float t) override {
    const float whole = duration();
    for (auto& p : parts_) {
      const float d = p->duration();
      if (d <= 0.0f) {
        p->update(1.0f);  // a zero-length part is at its end from the first step
        continue;
      }
      float local = t * whole / d;
      if (d < whole) local = std::min(local, 1.0f);
      p->update(local);
    }
  }

 private:
  std::vector<ActionPtr> parts_;
  std::vector<bool> finished_;
  std::size_t remaining_ = 0;
  bool stepped_ = false;
  float left_ = 0.0f;
};

// Runs its action `times` times over (kForever: until stopped). An iteration that takes no
// time (a repeated call-back) ends the step, so each step runs it once instead of forever.
class Repeat : public Action {
 public:
  Repeat(ActionPtr inner, RepeatCount times) : inner_(std::move(inner)), times_(times) {}
  ActionPtr clone() const override { return std::make_shared<Repeat>(inner_->clone(), times_); }

  void start(Node* target) override {
    Action::start(target);
    count_ = 0;
    finished_ = false;
    stepped_ = false;
    left_ = 0.0f;
    if (times_ > 0) inner_->start(target);
  }
  void step(float dt) override {
    if (stopped_ || finished_) return;
    stepped_ = true;
    float rest = std::max(dt, 0.0f);
    if (times_ == 0) {
      finished_ = true;
      left_ = rest;
      return;
    }
    const auto run = run_;
    for (;;) {
      inner_->step(rest);
      if (stopped_ || run != run_) return;
      if (!inner_->done()) return;
      const float left = inner_->leftover();
      ++count_;
      if (times_ != kForever && count_ >= times_) {
        finished_ = true;
        left_ = left;
        return;
      }
      const bool took_time = left < rest;
      inner_->start(target_);
      if (!took_time || left <= 0.0f) return;
      rest = left;
    }
  }
  bool done() const override { return stepped_ && finished_; }
  float leftover() const override { return done() ? left_ : 0.0f; }
  float duration() const override {
    if (times_ == kForever) return std::numeric_limits<float>::infinity();
    return inner_->duration() * static_cast<float>(times_);
  }
  void stop() override {
    Action::stop();
    inner_->stop();
  }

 private:
  ActionPtr inner_;
  RepeatCount times_;
  std::uint64_t count_ = 0;
  bool finished_ = false;
  bool stepped_ = false;
  float left_ = 0.0f;
};

}  // namespace

ActionPtr sequence(std::vector<ActionPtr> steps) { return std::make_shared<Sequence>(std::move(steps)); }
ActionPtr spawn(std::vector<ActionPtr> parts) { return std::make_shared<Spawn>(std::move(parts)); }
ActionPtr repeat(ActionPtr a, RepeatCount times) {
  if (!a) return sequence({});
  return std::make_shared<Repeat>(std::move(a), times);
}
ActionPtr forever(ActionPtr a) { return repeat(std::move(a), kForever); }

}  // namespace eng::act
