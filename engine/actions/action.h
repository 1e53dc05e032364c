#pragma once
// Base of all actions. An action runs on one target node; interval actions map elapsed time to
// a fraction t in [0, 1] (eased values may leave that range) and set properties from it.
//
// Actions are stateful: running the same ActionPtr on two nodes at once is not allowed;
// clone() makes a fresh copy.
//
// Time: an action is given whole steps of time. When it finishes part-way through a step, the
// part it did not need is its leftover(); sequences and repeats hand that on to what comes next,
// so a chain of actions keeps the sum of its durations instead of rounding each to whole steps.
// Instant actions need no time at all: inside a sequence they run in the same step as what
// precedes them.
#include <cstdint>
#include <memory>

namespace eng {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action {
 public:
  virtual ~Action() = default;
  // Captures start values from the target (called when the action starts on its node, and by
  // sequences / repeats when they reach it). Starting again resets the action.
  virtual void start(Node* target) {
    target_ = target;
    stopped_ = false;
    ++run_;
  }
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  virtual bool done() const = 0;
  virtual float duration() const { return 0.0f; }
  // Ends the action early (its node stopped it or died). Composite actions pass it on, and
  // stop at once when it happens inside one of their own call-backs.
  virtual void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  virtual ActionPtr clone() const = 0;
  Node* target() const { return target_; }
  int tag() const { return tag_; }
  void set_tag(int t) { tag_ = t; }

  // The part of the last step's time that this action did not need to finish (0 while running).
  virtual float leftover() const { return 0.0f; }
  // Actions that can be driven straight from a fraction of their duration (interval actions and
  // spawns of them). Easing uses this; other actions are eased by warping the time they get.
  virtual bool has_fraction() const { return false; }
  virtual void update(float /*t*/) {}

 protected:
  Node* target_ = nullptr;
  int tag_ = -1;
  bool stopped_ = false;
  // Changes on every start; a composite compares it around a child's step to notice that a
  // call-back stopped or restarted it underneath.
  std::uint32_t run_ = 0;
};

}  // namespace eng
