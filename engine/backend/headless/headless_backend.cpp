/*
 * Answers the engine's drawing calls with bookkeeping in place of painting. Picture sizes come
 * from file headers through the file source and are cached by name, so set_files has to drop them.
 * Frames are copied and counted, while canvases live in a map as records that the draw, update and
 * destroy calls look up by id. Both kinds of canvas take ids from one counter.
 */
#include "engine/backend/headless/headless_backend.h"

#include <algorithm>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::set_files(const FileSource* files) {
  Backend::set_files(files);
  // Cached sizes, failed lookups included, belong to the old source.
  size_cache_.clear();
}

std::optional<Size> HeadlessBackend::picture_size(const std::string& name) {
  // Frame animations ask for the same files again and again; read each header once.
  auto it = size_cache_.find(name);
  if (it != size_cache_.end()) return it->second;
  std::optional<Size> size;
  if (files()) {
    if (auto head = files()->read_head(name, kPngHeadBytes)) {
      // A picture too big to decode is not drawn at all: no size, as for an unreadable file.
      std::string problem;
      if (auto wh = png_layout_size(*head, &problem); wh && !png_over_budget(*head))
        size = Size{static_cast<float>(wh->first), static_cast<float>(wh->second)};
      if (!problem.empty()) log_once("engine", "picture \"" + name + "\": " + problem);
    }
  }
  // A failure is stored as well, so a missing picture is looked up once until set_files is called
  // again.
  size_cache_.emplace(name, size);
  return size;
}

// "ab\nc" at size 20 with outline 1 has 2 lines and a longest of 2, giving 2 * 20 * 0.55 + 2 = 24
// wide and 2 * 20 * 1.2 + 2 = 50 high.
Size HeadlessBackend::text_size(const std::string&, const TextStyle& style, const std::string& text) {
  // Without a font renderer: an average glyph is about 0.55 em wide, a line 1.2 em high.
  std::size_t lines = 1, longest = 0, current = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++lines;
      longest = std::max(longest, current);
      current = 0;
    } else if ((c & 0xC0) != 0x80) {  // count code points, not UTF-8 continuation bytes
      ++current;
    }
  }
  // The last line has no '\n' after it to bring it into the maximum.
  longest = std::max(longest, current);
  const float w = static_cast<float>(longest) * style.size * 0.55f + 2.0f * style.outline_width;
  const float h = static_cast<float>(lines) * style.size * 1.2f + 2.0f * style.outline_width;
  return Size{w, h};
}

void HeadlessBackend::present(const DrawList& list) {
  last_ = list;
  ++frames_;
}

int HeadlessBackend::create_canvas(Size size) {
  const int id = next_canvas_++;
  CanvasInfo info;
  info.size = size;
  canvases_[id] = std::move(info);
  return id;
}

void HeadlessBackend::draw_into_canvas(int canvas, const DrawList& list) {
  auto it = canvases_.find(canvas);
  // An id that is unknown or already destroyed is ignored.
  if (it != canvases_.end()) it->second.quads_drawn += list.quad_count();
}

void HeadlessBackend::destroy_canvas(int canvas) { canvases_.erase(canvas); }

int HeadlessBackend::create_pixel_canvas(int w, int h) {
  const int id = next_canvas_++;
  CanvasInfo info;
  info.size = {static_cast<float>(w), static_cast<float>(h)};
  // Zero bytes make the picture fully transparent; a negative side counts as 0 and gives no
  // pixels.
  info.pixels.assign(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0) * 4, 0);
  canvases_[id] = std::move(info);
  return id;
}

void HeadlessBackend::update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) {
  auto it = canvases_.find(canvas);
  if (it == canvases_.end() || !rgba) return;
  CanvasInfo& c = it->second;
  const int w = static_cast<int>(c.size.w), h = static_cast<int>(c.size.h);
  ++c.updates;
  // Kept as it was passed, before the loops below clip it to the canvas.
  c.last_update = r;
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, h); ++y) {
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, w); ++x) {
      // `rgba` is the whole picture, so one index serves both sides: with w = 10, pixel (3, 2)
      // starts at byte (2 * 10 + 3) * 4 = 92.
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
      for (int k = 0; k < 4; ++k) c.pixels[i + k] = rgba[i + k];
    }
  }
}

bool HeadlessBackend::screenshot(const std::string&) { return false; }

}  // namespace eng
