#pragma once
// What the engine needs from a platform: picture sizes, text measuring, painting a draw list,
// render targets, screenshots and an audio device. The headless backend paints nothing and
// plays nothing; the SDL backend (engine/backend/sdl) is the only code that names SDL.
//
// A backend reads the game's pictures, fonts and sounds only through the file source the engine
// hands it (set_files, when the engine takes the backend); it never reaches for the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/math.h"

namespace eng {

class Audio;
class FileSource;

// A picture a scene is about to show: `drawn` is the size in design units that the whole picture
// spans where it is drawn largest (0 x 0 when it is not shown yet).
struct PictureUse {
  std::string name;
  Size drawn;
};

// Pixels of a picture: RGBA8 with straight alpha, row-major from the top row.
struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

// A rectangle of pixels, top-left origin.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Where pictures, fonts and sounds are read from. Null: none (everything shows as missing).
  virtual void set_files(const FileSource* files) { files_ = files; }
  const FileSource* files() const { return files_; }

  // The design resolution draw lists are given in (set by the engine).
  virtual void set_design_size(Size s) { design_ = s; }
  Size design_size() const { return design_; }

  // Pixel size of a picture file (a name the game uses); nullopt if it cannot be read.
  virtual std::optional<Size> picture_size(const std::string& name) = 0;
  // Size in design units of a label's text (single line or with '\n'); `font` is a font file
  // name ("" = the default font).
  virtual Size text_size(const std::string& font, const TextStyle& style, const std::string& text) = 0;

  // Paints one frame. Texture names in the list are picture file names as the game uses them.
  virtual void present(const DrawList& list) = 0;
  // Paints one frame while a scene not shown yet is coming (a fade's incoming scene in its first
  // half): a backend may paint `coming` ahead where the frame does not show, so that the frame
  // that first shows it costs little more than any other. `frames_left`: this frame and those
  // after it before it shows (0: not known).
  virtual void present_with_coming(const DrawList& list, const DrawList& coming, int frames_left) {
    (void)coming;
    (void)frames_left;
    present(list);
  }
  // The same while the frame before a new scene stays up for it (see painting_ahead): no frame is
  // due to show `coming` yet, so it may be painted ahead in smaller slices.
  virtual void present_holding(const DrawList& list, const DrawList& coming) {
    present_with_coming(list, coming, 0);
  }

  // Whether the scene coming in the last frame (see present_with_coming) has more to paint ahead
  // before a frame can show it cheaply; true too when no scene was coming then. An engine holding
  // the frame before a new scene for its pictures holds it for this too. False: this backend
  // paints nothing ahead.
  virtual bool painting_ahead() { return false; }

  // Render targets ("@canvas:N" in draw lists). Size in design units.
  virtual int create_canvas(Size size) = 0;
  // Draws `list` into the canvas on top of what it holds (baked in).
  virtual void draw_into_canvas(int canvas, const DrawList& list) = 0;
  virtual void destroy_canvas(int canvas) = 0;

  // Canvases whose pixels the engine keeps (engine/ui/canvas): a picture of w x h pixels shown
  // as "@canvas:N", fully transparent at first, and changed only by update_canvas, which copies
  // the rectangle `r` of `rgba` (the canvas's whole picture, w * 4 bytes a row) into it. Freed
  // by destroy_canvas.
  virtual int create_pixel_canvas(int w, int h) = 0;
  virtual void update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) = 0;
  // The platform lost the pictures of pixel canvases (a lost graphics device): whoever keeps
  // their pixels sends them again. Set by the canvases; called by the backend.
  std::function<void()> canvases_lost;
  // Pictures (names as the game uses them) a scene is about to show, most needed first: a
  // backend may read them ahead, off the main thread, and keep them at the size they are drawn.
  virtual void preload(const std::vector<PictureUse>& pictures) { (void)pictures; }
  // Whether pictures handed to preload are still being read (drawing them now would wait).
  virtual bool pictures_pending() { return false; }
  // The decoded pixels of a picture file's bytes (read through the file source by the caller);
  // nullopt if they cannot be decoded or this backend does not decode pictures. Safe to call
  // from any thread.
  virtual std::optional<Pixels> decode_pixels(const std::string& bytes) {
    (void)bytes;
    return std::nullopt;
  }

  // Writes the last presented frame as PNG; false if this backend cannot.
  virtual bool screenshot(const std::string& png_path) = 0;

  virtual Audio& audio() = 0;

 private:
  const FileSource* files_ = nullptr;
  Size design_ = kDesignSize;
};

}  // namespace eng
