#pragma once
// A full-screen node (content of the design size, kDesignSize). It is placed by its lower-left corner and
// scaled and rotated about its centre.
#include <memory>

#include "engine/core/node.h"

namespace eng {

class Layer : public Node {
 public:
  Layer();
  static std::unique_ptr<Layer> make() { return std::make_unique<Layer>(); }
  const char* kind() const override { return "Layer"; }
};

}  // namespace eng
