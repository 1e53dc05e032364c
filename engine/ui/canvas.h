#pragma once
// A render target: a picture that can be drawn into and keeps what was drawn.
//
//   canvas->begin();
//   canvas->draw(*dot);   // a node with no parent, placed at window coordinates
//   canvas->end();        // what was drawn is now baked into the canvas
//
// make() gives a canvas the size of the visible window (the design size), anchor (0.5, 0.5),
// placed at the window centre: a point drawn at window coordinates (x, y) then shows under the
// window point (x, y). The lists handed to Backend::draw_into_canvas are in canvas units with the
// origin at the canvas's lower-left corner, which for such a canvas are window coordinates. It starts fully
// transparent and is shown as one quad with the texture "@canvas:N".
//
// Everything baked in is remembered, so the canvas can rebuild its picture if the platform loses
// its render targets (rebuild(), or rebuild_all() for every live canvas).
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/draw.h"
#include "engine/core/node.h"

namespace eng {

class Canvas : public Node {
 public:
  // The size of the visible window.
  static std::unique_ptr<Canvas> make();
  static std::unique_ptr<Canvas> make(Size size);
  explicit Canvas(Size size);
  ~Canvas() override;

  // Opens a batch; draws between begin() and end() are baked in together at end().
  void begin();
  // Draws `node` (usually a parentless sprite; its own position, scale, rotation, colour and
  // opacity apply; its children too) in window coordinates. Outside begin()/end() it is baked in
  // at once.
  void draw(const Node& node);
  void end();
  bool drawing() const { return open_; }
  // Back to fully transparent; forgets the history.
  void clear();

  int canvas_id() const { return id_; }
  std::string texture_name() const;
  // Quads baked in since the canvas was made or cleared.
  std::size_t quads_baked() const { return history_.quad_count(); }

  // Makes a fresh render target and replays everything baked in so far.
  void rebuild();
  static void rebuild_all();

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  const char* kind() const override { return "Canvas"; }

 private:
  void bake(const DrawList& list);
  int id_ = 0;
  bool open_ = false;
  DrawList pending_;
  DrawList history_;
};

}  // namespace eng
