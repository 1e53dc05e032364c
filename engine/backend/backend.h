#pragma once
// What the engine needs from a platform: picture sizes, text measuring, painting a draw list,
// render targets, screenshots and an audio device. The headless backend paints nothing and
// plays nothing; the SDL backend (engine/backend/sdl) is the only code that names SDL.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/draw.h"
#include "engine/core/math.h"

namespace eng {

class Audio;

class Backend {
 public:
  virtual ~Backend() = default;

  // Pixel size of a picture file given by full path; nullopt if it cannot be read.
  virtual std::optional<Size> picture_size(const std::string& path) = 0;
  // Size in design units of a label's text (single line or with '\n').
  virtual Size text_size(const std::string& font_path, const TextStyle& style, const std::string& text) = 0;

  // Paints one frame. Texture names in the list are picture file names as the game uses them;
  // `resolve` turns them into full paths.
  virtual void present(const DrawList& list) = 0;

  // Render targets ("@canvas:N" in draw lists). Size in design units.
  virtual int create_canvas(Size size) = 0;
  // Draws `list` into the canvas on top of what it holds (baked in).
  virtual void draw_into_canvas(int canvas, const DrawList& list) = 0;
  virtual void destroy_canvas(int canvas) = 0;

  // Writes the last presented frame as PNG; false if this backend cannot.
  virtual bool screenshot(const std::string& png_path) = 0;

  virtual Audio& audio() = 0;
};

}  // namespace eng
