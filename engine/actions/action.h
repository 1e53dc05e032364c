#pragma once
// Base of all actions. An action runs on one target node; interval actions map elapsed time to
// a fraction t in [0, 1] (eased values may leave that range) and set properties from it.
//
// Actions are stateful: running the same ActionPtr on two nodes at once is not allowed;
// clone() makes a fresh copy.
#include <memory>

namespace eng {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action {
 public:
  virtual ~Action() = default;
  // Captures start values from the target (called when the action starts on its node, and by
  // sequences / repeats when they reach it).
  virtual void start(Node* target) { target_ = target; }
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  virtual bool done() const = 0;
  virtual float duration() const { return 0.0f; }
  virtual void stop() {}
  virtual ActionPtr clone() const = 0;
  Node* target() const { return target_; }
  int tag() const { return tag_; }
  void set_tag(int t) { tag_ = t; }

 protected:
  Node* target_ = nullptr;
  int tag_ = -1;
};

}  // namespace eng
