#pragma once
// A full-screen node (640 x 1136 content). It is placed by its lower-left corner and scaled and
// rotated about its centre (320, 568).
#include <memory>

#include "engine/core/node.h"

namespace eng {

inline constexpr Size kDesignSize{640.0f, 1136.0f};

class Layer : public Node {
 public:
  Layer();
  static std::unique_ptr<Layer> make() { return std::make_unique<Layer>(); }
  const char* kind() const override { return "Layer"; }
};

}  // namespace eng
