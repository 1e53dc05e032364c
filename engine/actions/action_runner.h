#pragma once
// Runs the actions of all nodes. Actions of nodes in a suspended scene, or of nodes that are not
// on the stage, stand still; actions die with their node. A call-back inside an action may stop
// its own node's actions (including the sequence it runs in) and start new ones, which survive;
// it may also remove nodes (its own too) and change scenes.
//
// When an action first moves: at the next tick of the runner (phase 3 of a step). An action run
// by a touch handler, a timer or code between steps takes its first step in the coming action
// phase, with the full 1/60 s; one run by a call-back during the action phase waits for the next
// step. Until its first step an action has changed nothing. Actions are stepped in the order
// they were run, so a run is the same every time.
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
  // Actions running on `target` (a delay counts until it ends; a finished action is gone).
  std::size_t count(const Node* target) const;
  std::size_t total() const;
  // Advances every live action by dt.
  void tick(float dt);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
