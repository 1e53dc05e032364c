#pragma once
// The desktop backend: an SDL2 window (or an offscreen software surface), a renderer that paints
// draw lists with batched triangle geometry, SDL2_image pictures, SDL2_ttf labels, render targets
// for canvases and masks, screenshots, and window/input events translated into plain engine terms.
// This header names no SDL type, so the program and the tests stay free of SDL.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/events.h"
#include "engine/backend/sdl/sdl_tally.h"
#include "engine/platform/audio.h"

namespace eng {

struct SdlBackendConfig {
  // No window and no display: a software renderer on an offscreen surface of `device` pixels.
  bool headless = false;
  // The screen size used for fitting. Unset: headless uses the design size, a window picks a portrait
  // size that fits the display.
  std::optional<Size> device;
  std::string title = "Tobrella";
  bool vsync = true;
  // The window is exactly `device` pixels even if the display is smaller (benchmarks).
  bool exact_window = false;
  // "" = SDL's choice; otherwise an SDL render driver name ("software", "opengl", ...).
  std::string render_driver;
  // The audio the engine will use. Null: SDL2_mixer for a window, silence when headless.
  std::unique_ptr<Audio> audio;
  // Design units of the picture (the engine's design resolution).
  Size design = kDesignSize;
  // Screenshots keep the frame's alpha: 0 where nothing was drawn, below 255 where only
  // see-through pictures were (testers checking that the picture covers the whole screen).
  bool shots_keep_alpha = false;
  // Draw fewer pixels: the unchanging bottom layers kept in a texture, what an opaque picture
  // covers left out, the see-through margins of large pictures trimmed. The frames look the
  // same either way; off (or TOBRELLA_FILL_SAVING=0 in the environment) paints everything.
  bool fill_saving = true;
  // A window with no render driver named, whose OpenGL turns out to draw on the processor (no
  // graphics card: llvmpipe, softpipe, swrast), uses SDL's software renderer instead, which is
  // faster there.
  bool avoid_processor_gl = false;
};

// Whether an OpenGL renderer string names a rasteriser that runs on the processor.
bool processor_gl(const std::string& gl_renderer);
// Whether a window should swap the renderer SDL gave it (`active`, e.g. "opengl") for SDL's
// software one: no driver was asked for (`requested` empty), the active one is OpenGL, and its
// GL_RENDERER string (`gl_renderer`) is a processor rasteriser.
bool software_instead(const std::string& requested, const std::string& active,
                      const std::string& gl_renderer);

class SdlBackend : public Backend {
 public:
  // Null (and `error` set) when SDL could not give us a window or a renderer.
  static std::unique_ptr<SdlBackend> make(SdlBackendConfig config, std::string* error = nullptr);
  ~SdlBackend() override;

  // ---- Backend --------------------------------------------------------------------------
  void set_files(const FileSource* files) override;
  void set_design_size(Size s) override;
  std::optional<Size> picture_size(const std::string& name) override;
  Size text_size(const std::string& font, const TextStyle& style, const std::string& text) override;
  void present(const DrawList& list) override;
  void present_with_coming(const DrawList& list, const DrawList& coming, int frames_left) override;
  void present_holding(const DrawList& list, const DrawList& coming) override;
  int create_canvas(Size size) override;
  void draw_into_canvas(int canvas, const DrawList& list) override;
  void destroy_canvas(int canvas) override;
  int create_pixel_canvas(int w, int h) override;
  void update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) override;
  std::optional<Pixels> decode_pixels(const std::string& bytes) override;
  void preload(const std::vector<PictureUse>& pictures) override;
  bool pictures_pending() override;
  bool painting_ahead() override;
  bool screenshot(const std::string& png_path) override;
  Audio& audio() override;

  // ---- desktop --------------------------------------------------------------------------
  // The screen size used for fitting (the window's size at start-up, or the --device size).
  Size device_pixels() const;
  bool headless() const;
  // Drains the SDL event queue. Also rebuilds lost render targets.
  std::vector<BackendEvent> poll_events();
  // Sleeps until an event arrives or `ms` pass, then drains like poll_events.
  std::vector<BackendEvent> wait_events(int ms);
  // Window pixels (top-left origin) -> design units, through the letterboxed picture area.
  Vec2 window_to_design(float px, float py) const;
  // Name of the SDL render driver in use ("software", "opengl", ...).
  std::string renderer_name() const;
  // Whether presenting waits for the display's refresh.
  bool vsync_active() const;

  // ---- measuring ------------------------------------------------------------------------
  // Paints the triangles of `list` as one raw SDL_RenderGeometry call per texture run, with
  // the vertices converted beforehand: the floor that present() is compared against.
  // prepare_raw converts, paint_raw draws (clear + geometry + flush).
  void prepare_raw(const DrawList& list);
  void paint_raw();
  // Waits until the renderer has finished what was submitted (GL finish, nothing for software).
  void finish();

  // What SDL_RENDER_TARGETS_RESET does: every canvas is painted again from its saved pixels and
  // the strokes drawn since. `wipe` first clears them, as a platform that lost them would.
  void render_targets_lost(bool wipe);

  // Draw fewer pixels (see SdlBackendConfig::fill_saving); switching it drops the kept layer.
  void set_fill_saving(bool on);
  // Times the kept layer was painted (made or grown) and shown since start.
  std::size_t layer_builds() const;
  std::size_t layer_uses() const;
  // Frames painted only where they changed (through a GPU), and the pixels painted for them.
  std::size_t frames_patched() const;
  // Frames copied to the screen only where they changed, the screen keeping the rest; whether the
  // screen was found to keep its pixels from one frame to the next.
  std::size_t screens_patched() const;
  bool screen_keeps_pixels() const;
  // The screen's pixels as they are now (after present(): the frame shown, where the screen keeps
  // its pixels), top row first.
  std::optional<Pixels> screen_pixels();
  // Fills the screen with magenta, as a platform whose screen does not keep its pixels would hand
  // the next frame something else.
  void forget_screen();
  // The software renderer's layer with a hole: made, and frames painted on it.
  std::size_t cut_builds() const;
  std::size_t cut_uses() const;
  // Pixels the software renderer's copies of pictures filled or scaled, and the pictures of one
  // colour (a popup's shade) it copied only where they show.
  double copied_pixels() const;
  std::size_t shown_copies() const;
  // Pictures the software renderer drew turned by other than quarter turns through its own
  // smoothing (see Painter::turned_copy) instead of SDL's triangles.
  std::size_t turned_copies() const;
  // Commands painted for the frames (into the screen or a kept layer, not painted ahead), and kept
  // layers made from the layer with a hole.
  std::size_t commands_painted() const;
  std::size_t cut_taken() const;
  double patched_pixels() const;
  // Slices of a coming scene painted ahead, times it was painted again from the start (it
  // changed), and times it became the kept layer on the frame that first showed it.
  std::size_t ahead_slices() const;
  std::size_t ahead_restarts() const;
  std::size_t ahead_taken() const;

  // What the backend did on the main thread since the last call (see sdl_tally.h), and a fresh
  // start for the next.
  SdlFrameTally take_tally();

  // Texture lookups that missed (placeholder shown) since start.
  std::size_t missing_pictures() const;
  // Bytes of the pictures held as textures now (as 4-byte pixels).
  std::size_t picture_bytes() const;

 private:
  SdlBackend();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Pixels of a PNG file, RGBA8, row-major from the top row.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
};
std::optional<Image> load_png(const std::string& path);
bool save_png(const Image& image, const std::string& path);

struct ImageDiff {
  bool same_size = false;
  double mean_abs = 0.0;       // mean absolute channel difference, 0..255
  std::size_t bad_pixels = 0;  // pixels where some channel differs by more than the tolerance
  int max_channel = 0;         // largest channel difference
};
ImageDiff compare_images(const Image& a, const Image& b, int tolerance);

}  // namespace eng
