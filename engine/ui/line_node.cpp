/*
 * Stores lines in the node's space and, at draw time, emits them all as one command with a shared
 * width. Each line adds two vertices carrying its own colour and alpha, combined with the node's.
 */
#include "engine/ui/line_node.h"

#include "engine/core/draw.h"
#include "engine/ui/picture.h"

namespace eng {

std::unique_ptr<LineNode> LineNode::make() { return std::make_unique<LineNode>(); }

void LineNode::draw_line(Vec2 from, Vec2 to, Color color, std::uint8_t alpha) {
  lines_.push_back(Line{from, to, color, alpha});
}

void LineNode::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  if (lines_.empty()) return;
  DrawCmd cmd;
  cmd.kind = DrawCmd::Kind::Lines;
  cmd.first = static_cast<std::uint32_t>(out.vertices.size());
  cmd.count = static_cast<std::uint32_t>(lines_.size() * 2);
  cmd.line_width = line_width_;
  for (const Line& l : lines_) {
    const Color c = ui::modulate(l.color, color);
    // Adding 127 rounds to the nearest value: 200 and 200 give 40127 / 255 = 157, where plain
    // division would give 156. Two full values still give 255.
    const auto a = static_cast<std::uint8_t>((l.alpha * opacity + 127) / 255);
    const Vec2 p0 = world.apply(l.from);
    const Vec2 p1 = world.apply(l.to);
    out.vertices.push_back(DrawVertex{p0.x, p0.y, 0, 0, c.r, c.g, c.b, a});
    out.vertices.push_back(DrawVertex{p1.x, p1.y, 0, 0, c.r, c.g, c.b, a});
  }
  out.add(std::move(cmd));
}

}  // namespace eng
