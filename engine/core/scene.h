#pragma once
// The root of a node tree on the stage. A scene remembers the class name of the layer it was
// made for (shown in event logs and used by the test driver).
#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Scene : public Node {
 public:
  Scene();
  explicit Scene(std::string class_name);
  const std::string& class_name() const { return class_name_; }
  void set_class_name(std::string n) { class_name_ = std::move(n); }
  // A suspended scene (pushed under another) runs no actions, timers, updates or listeners.
  bool suspended() const { return suspended_; }
  const char* kind() const override { return "Scene"; }

 private:
  friend class Stage;
  std::string class_name_;
  bool suspended_ = false;
};

}  // namespace eng
