/*
 * Draws the children between mask commands, in the order the backend gets them: begin, the
 * stencil's drawing, the content marker with the threshold, the children, end. The list is written
 * first and inspected afterwards; if the children added nothing to paint, everything this node
 * appended is cut off again.
 */
#include "engine/ui/mask_node.h"

#include <algorithm>
#include <cstddef>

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
  const std::size_t cmds_before = out.cmds.size(), vertices_before = out.vertices.size();
  DrawCmd begin;
  begin.kind = DrawCmd::Kind::MaskBegin;
  out.add(std::move(begin));
  // The stencil starts from world because it sits in this node's space; the children's pass below
  // is handed parent_world, just as this function was.
  if (stencil_) stencil_->draw_tree(out, world);
  DrawCmd content;
  content.kind = DrawCmd::Kind::MaskContent;
  content.alpha_threshold = alpha_threshold_;
  out.add(std::move(content));
  // Taken after the content marker, so the stencil's own drawing does not count as something to
  // show.
  const std::size_t content_from = out.cmds.size();
  Node::draw_tree(out, parent_world);
  // Nothing to show through the mask (no sticker on the page yet, say): no mask at all, which
  // spares the platform two offscreen pictures a frame.
  const bool shows = std::any_of(
      out.cmds.begin() + static_cast<std::ptrdiff_t>(content_from), out.cmds.end(), [](const DrawCmd& c) {
        return (c.kind == DrawCmd::Kind::Triangles || c.kind == DrawCmd::Kind::Lines)
                   ? c.count > 0
                   : c.kind == DrawCmd::Kind::Text;
      });
  if (!shows) {
    // Commands and vertices are cut back together, since a command finds its vertices by their
    // index in the shared list.
    out.cmds.resize(cmds_before);
    out.vertices.resize(vertices_before);
    return;
  }
  DrawCmd end;
  end.kind = DrawCmd::Kind::MaskEnd;
  out.add(std::move(end));
}

}  // namespace eng
