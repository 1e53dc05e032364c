#pragma once
// The browser backend: WebGL (the GLES2 subset) on the page's canvas, batched triangle runs per
// picture and blend mode as on the desktop, framebuffers for canvases and masks, screenshots by
// reading the pixels back, pictures decoded by stb_image and labels by stb_truetype. The page
// (web/) feeds it pointer and key events; it turns them into engine terms through the same
// letterboxed picture area it paints.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/platform/audio.h"

namespace eng {

struct WebBackendConfig {
  std::string canvas = "#canvas";  // CSS selector of the page's canvas
  // The screen the game fits itself to, in drawing-buffer pixels (the canvas at start-up).
  Size device{640.0f, 1136.0f};
  // The page lays the canvas upside down (a test aid): pointer y then grows with design y.
  bool flipped_input = false;
  std::unique_ptr<Audio> audio;
  Size design{640.0f, 1136.0f};
};

class WebBackend : public Backend {
 public:
  // Null (and `error` set) when the page gives no WebGL context.
  static std::unique_ptr<WebBackend> make(WebBackendConfig config, std::string* error = nullptr);
  ~WebBackend() override;

  void set_files(const FileSource* files) override;
  std::optional<Size> picture_size(const std::string& name) override;
  Size text_size(const std::string& font_path, const TextStyle& style, const std::string& text) override;
  void present(const DrawList& list) override;
  int create_canvas(Size size) override;
  void draw_into_canvas(int canvas, const DrawList& list) override;
  void destroy_canvas(int canvas) override;
  int create_pixel_canvas(int w, int h) override;
  void update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) override;
  std::optional<Pixels> decode_pixels(const std::string& bytes) override;
  bool screenshot(const std::string& png_path) override;
  Audio& audio() override;

  Size device_pixels() const;
  // The canvas's drawing buffer changed size (resize, rotation, zoom): the fitted picture
  // keeps its shape with bars around it.
  void resize(int width, int height);
  // Canvas CSS pixels (from its top-left corner) times the device pixel ratio -> design units.
  Vec2 buffer_to_design(double x, double y) const;
  // While files are still arriving, a picture that is not there yet is not remembered as missing.
  void set_files_pending(bool pending);
  std::size_t missing_pictures() const;
  // Waits until the GPU has finished what was submitted (benchmarks).
  void finish();

 private:
  WebBackend();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
