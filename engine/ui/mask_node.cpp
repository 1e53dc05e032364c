#include "engine/ui/mask_node.h"

#include "engine/core/draw.h"

namespace eng {

MaskNode::MaskNode() = default;
MaskNode::~MaskNode() = default;

std::unique_ptr<MaskNode> MaskNode::make(std::unique_ptr<Node> stencil, float alpha_threshold) {
  auto m = std::make_unique<MaskNode>();
  m->set_stencil(std::move(stencil));
  m->set_alpha_threshold(alpha_threshold);
  return m;
}

Node* MaskNode::set_stencil(std::unique_ptr<Node> stencil) {
  stencil_ = std::move(stencil);
  return stencil_.get();
}

void MaskNode::draw_tree(DrawList& out, const Affine& parent_world) const {
  if (!visible()) return;
  const Affine world = parent_world * to_parent();
  DrawCmd begin;
  begin.kind = DrawCmd::Kind::MaskBegin;
  out.add(std::move(begin));
  if (stencil_) stencil_->draw_tree(out, world);
  DrawCmd content;
  content.kind = DrawCmd::Kind::MaskContent;
  content.alpha_threshold = alpha_threshold_;
  out.add(std::move(content));
  Node::draw_tree(out, parent_world);
  DrawCmd end;
  end.kind = DrawCmd::Kind::MaskEnd;
  out.add(std::move(end));
}

}  // namespace eng
