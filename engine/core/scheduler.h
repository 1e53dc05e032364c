#pragma once
// Timers of all nodes. Timers of nodes in a suspended scene stand still (their remaining time
// is kept); timers die with their node.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  void once(Node* owner, const std::string& key, float delay, std::function<void()> fn);
  void every(Node* owner, const std::string& key, float interval, RepeatCount repeats, float first_delay,
             std::function<void(float)> fn);
  void cancel(Node* owner, const std::string& key);
  bool pending(const Node* owner, const std::string& key) const;
  void cancel_all(Node* owner);
  void set_update(Node* owner, bool on);
  // The engine brackets each step with these, so that timers made during a step (by input,
  // actions or other timers) wait for the next one. tick() outside a bracket counts as a step.
  void begin_step();
  void end_step();
  // Runs what is due this step, in due order (ties: order scheduled), then per-frame updates.
  void tick(float dt);
  std::size_t pending_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
