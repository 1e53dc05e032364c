#pragma once
// Runs the actions of all nodes. Actions of nodes in a suspended scene stand still; actions die
// with their node. A call-back inside an action may stop its own node's actions (including the
// sequence it runs in) and start new ones, which survive.
#include <cstddef>
#include <memory>

#include "engine/actions/action.h"

namespace eng {

class Node;

class ActionRunner {
 public:
  ActionRunner();
  ~ActionRunner();
  // Starts `a` on `target` (captures its start values now); its first step is on the next tick.
  void add(Node* target, ActionPtr a);
  void remove(Node* target, const Action* a);
  void remove_with_tag(Node* target, int tag);
  void remove_all(Node* target);
  std::size_t count(const Node* target) const;
  std::size_t total() const;
  // Advances every live action by dt.
  void tick(float dt);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
