#pragma once
// A node that draws straight lines between points given in its own space. All its lines share
// one width (design units, default 2). Lines stay until clear().
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class LineNode : public Node {
 public:
  struct Line {
    Vec2 from;
    Vec2 to;
    Color color;
    std::uint8_t alpha = 255;
  };

  static std::unique_ptr<LineNode> make();

  void draw_line(Vec2 from, Vec2 to, Color color, std::uint8_t alpha = 255);
  void clear() { lines_.clear(); }
  const std::vector<Line>& lines() const { return lines_; }

  void set_line_width(float w) { line_width_ = w; }
  float line_width() const { return line_width_; }

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  const char* kind() const override { return "LineNode"; }

 private:
  std::vector<Line> lines_;
  float line_width_ = 2.0f;
};

}  // namespace eng
