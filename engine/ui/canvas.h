#pragma once
// A picture that can be painted on and keeps what was painted: the canvas keeps its pixels
// itself and hands the platform only the rectangles that changed.
//
//   canvas->begin();
//   canvas->draw(*dot);   // a node with no parent, placed at window coordinates
//   canvas->end();        // what was drawn is now in the canvas's pixels, and shows
//
// make() gives a canvas the size of the visible window (the design size), anchor (0.5, 0.5),
// placed at the window centre: a point drawn at window coordinates (x, y) then shows under the
// window point (x, y). make_over(area) covers only `area` of the window, placed over it, in the
// same way. It starts fully transparent and is shown as one quad with the texture "@canvas:N";
// it has as many pixels as the screen shows of it.
//
// What is drawn into it is painted on the CPU: the triangles of pictures and plain colours
// (labels, lines, clips and masks are not painted). A stencil set with set_stencil limits paint
// to where the stencil's picture is opaque enough.
//
// If the platform loses the canvas's picture, it is sent again from the pixels (rebuild(), or
// rebuild_all() for every live canvas, which the backend's canvases_lost also calls).
#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/core/draw.h"
#include "engine/core/node.h"

namespace eng {

class Canvas : public Node {
 public:
  // The size of the visible window.
  static std::unique_ptr<Canvas> make();
  static std::unique_ptr<Canvas> make(Size size);
  static std::unique_ptr<Canvas> make_over(Rect window_area);
  explicit Canvas(Size size, Vec2 window_origin = {0.0f, 0.0f});
  ~Canvas() override;

  // Opens a batch; draws between begin() and end() are sent to the platform together at end().
  void begin();
  // Paints `node` (usually a parentless sprite; its own position, scale, rotation, colour and
  // opacity apply; its children too) in window coordinates. Outside begin()/end() it shows at once.
  void draw(const Node& node);
  void end();
  bool drawing() const { return open_; }
  // Back to fully transparent.
  void clear();

  // From now on paint lands only where `stencil` (drawn at window coordinates like draw()) has
  // an alpha above `alpha_threshold` (0..1). Its picture is read on another thread; painting
  // waits for it only if it comes before the picture is read.
  void set_stencil(const Node& stencil, float alpha_threshold);

  int canvas_id() const { return id_; }
  std::string texture_name() const;
  // Quads painted since the canvas was made or cleared.
  std::size_t quads_baked() const { return quads_; }

  // The pixels: RGBA8, straight alpha, top row first.
  int pixel_width() const { return w_; }
  int pixel_height() const { return h_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // The pixel under a window point (transparent black outside the canvas).
  std::array<std::uint8_t, 4> pixel_at(Vec2 window_point) const;
  // Bytes the canvas keeps (its pixels and its stencil).
  std::size_t bytes() const { return pixels_.capacity() + stencil_.capacity(); }

  // Makes a fresh picture on the platform and sends all the pixels.
  void rebuild();
  static void rebuild_all();

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  const char* kind() const override { return "Canvas"; }

 private:
  struct Pending;
  void paint(const DrawList& list);
  void send_dirty();
  void wait_for_stencil();
  void make_target();
  // Design units (window) -> canvas pixels.
  float px(float x) const { return (x - origin_.x) * sx_; }
  float py(float y) const { return (origin_.y + content_size().h - y) * sy_; }

  int id_ = 0;
  bool open_ = false;
  Vec2 origin_;
  float sx_ = 1.0f, sy_ = 1.0f;
  int w_ = 1, h_ = 1;
  std::vector<std::uint8_t> pixels_;
  // One byte a pixel, non-zero where paint may land; empty = everywhere.
  std::vector<std::uint8_t> stencil_;
  std::unique_ptr<Pending> pending_stencil_;
  PixelRect dirty_;
  std::size_t quads_ = 0;
};

}  // namespace eng
