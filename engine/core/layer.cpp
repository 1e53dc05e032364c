/*
 * Sets up a node that exactly covers the design area at position (0, 0).
 */
#include "engine/core/layer.h"

namespace eng {

Layer::Layer() {
  set_content_size(kDesignSize);
  set_anchor({0.5f, 0.5f});
  set_positions_by_corner(true);
}

}  // namespace eng
