#pragma once
// A backend with no window and no audio device, for tests and benchmarks.
// Picture sizes come from the PNG headers of the real files; text is measured from the font size;
// present() keeps the last draw list so tests can look at what would have been painted.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/backend/backend.h"
#include "engine/platform/audio.h"

namespace eng {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  std::optional<Size> picture_size(const std::string& name) override;
  Size text_size(const std::string& font, const TextStyle& style, const std::string& text) override;
  void present(const DrawList& list) override;
  int create_canvas(Size size) override;
  void draw_into_canvas(int canvas, const DrawList& list) override;
  void destroy_canvas(int canvas) override;
  int create_pixel_canvas(int w, int h) override;
  void update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) override;
  bool screenshot(const std::string& png_path) override;
  Audio& audio() override { return audio_; }
  void set_files(const FileSource* files) override;

  // Effects are stamped with the game time `clock` gives (the test's engine).
  void set_clock(std::function<double()> clock) { audio_.clock = std::move(clock); }
  RecordingAudio& recording_audio() { return audio_; }
  const DrawList& last_frame() const { return last_; }
  std::uint64_t frames_presented() const { return frames_; }
  // Canvases alive, with their sizes and how many quads were drawn into each; for pixel
  // canvases how many updates came, the last rectangle and the pixels sent so far.
  struct CanvasInfo {
    Size size;
    std::size_t quads_drawn = 0;
    std::size_t updates = 0;
    PixelRect last_update;
    std::vector<std::uint8_t> pixels;
  };
  const std::map<int, CanvasInfo>& canvases() const { return canvases_; }

 private:
  RecordingAudio audio_;
  DrawList last_;
  std::uint64_t frames_ = 0;
  std::map<int, CanvasInfo> canvases_;
  int next_canvas_ = 1;
  std::unordered_map<std::string, std::optional<Size>> size_cache_;
};

}  // namespace eng
