/*
 * Appends quads to the frame's shared vertex array as six vertices each, and records commands that
 * refer to them by range. Quads that follow one another with equal state extend the last command,
 * while a veil always gets its own.
 */
#include "engine/core/draw.h"

namespace eng {

void DrawList::add_quad(const std::string& texture, const DrawVertex corners[4], bool additive) {
  const auto first = static_cast<std::uint32_t>(vertices.size());
  // bottom-left, bottom-right, top-right / bottom-left, top-right, top-left
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int i : kOrder) vertices.push_back(corners[i]);
  // Consecutive quads of the same picture and blending share one command (one batch).
  if (!cmds.empty()) {
    // The range check matters because vertices is public: anything pushed in between would
    // otherwise be drawn as part of this batch. Veils are excluded since their empty texture would
    // match a plain-colour quad.
    DrawCmd& last = cmds.back();
    if (last.kind == DrawCmd::Kind::Triangles && last.texture == texture && last.additive == additive &&
        !last.veil && last.first + last.count == first) {
      last.count += 6;
      return;
    }
  }
  DrawCmd cmd;
  cmd.kind = DrawCmd::Kind::Triangles;
  cmd.texture = texture;
  cmd.first = first;
  cmd.count = 6;
  cmd.additive = additive;
  cmds.push_back(std::move(cmd));
}

void DrawList::add_veil(const Rect& r, std::uint8_t alpha) {
  const DrawVertex corners[4] = {
      {r.min_x(), r.min_y(), 0, 1, 0, 0, 0, alpha},
      {r.max_x(), r.min_y(), 1, 1, 0, 0, 0, alpha},
      {r.max_x(), r.max_y(), 1, 0, 0, 0, 0, alpha},
      {r.min_x(), r.max_y(), 0, 0, 0, 0, 0, alpha},
  };
  DrawCmd cmd;
  cmd.kind = DrawCmd::Kind::Triangles;
  cmd.first = static_cast<std::uint32_t>(vertices.size());
  cmd.count = 6;
  cmd.veil = true;
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int i : kOrder) vertices.push_back(corners[i]);
  cmds.push_back(std::move(cmd));
}

std::size_t DrawList::quad_count() const {
  std::size_t n = 0;
  // Merged quads count singly: a command with 18 vertices gives 3. Veils are included, labels are
  // not.
  for (const DrawCmd& c : cmds) {
    if (c.kind == DrawCmd::Kind::Triangles) n += c.count / 6;
  }
  return n;
}

}  // namespace eng
