#pragma once
// Shows its children only where a stencil is drawn: where the stencil's alpha is greater than
// the threshold (0..1). The stencil itself is not visible. It is placed in the mask node's own
// space and belongs to the mask node (it is not one of its children()).
#include <memory>

#include "engine/core/node.h"

namespace eng {

class MaskNode : public Node {
 public:
  static std::unique_ptr<MaskNode> make(std::unique_ptr<Node> stencil, float alpha_threshold);
  MaskNode();
  ~MaskNode() override;

  // Replaces the stencil; returns it (still owned by the mask node).
  Node* set_stencil(std::unique_ptr<Node> stencil);
  Node* stencil() const { return stencil_.get(); }

  void set_alpha_threshold(float a) { alpha_threshold_ = a; }
  float alpha_threshold() const { return alpha_threshold_; }

  void draw_tree(DrawList& out, const Affine& parent_world) const override;
  const char* kind() const override { return "MaskNode"; }

 private:
  std::unique_ptr<Node> stencil_;
  float alpha_threshold_ = 0.0f;
};

}  // namespace eng
