// Painting benchmark: a child's finger dragged across the colouring page without lifting, one
// move a step, for each tool and a few finger speeds. Per step it reports the update (the step,
// painting the segment's dots into the canvas's pixels included, without the upload), the upload
// of the rectangle that changed to the renderer, and the draw submission (building the draw list
// and painting it); then what the canvas keeps and the heap's growth per second of painting.
// Reports; asserts nothing.
//
//   paint_bench [--steps N] [--device WxH] [--gl]
//
// Paints through the SDL software renderer on an offscreen surface; --gl uses OpenGL on SDL's
// offscreen video driver instead (no display needed either), as a desktop window does.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/builtin_host.h"
#include "desktop/program.h"
#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/stage.h"
#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "minigames/PaintView.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Stats {
  double median = 0, worst = 0;
};
Stats stats(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// Bytes of heap in use, big blocks that malloc maps on their own included.
double heap_bytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// The SDL backend with the time spent painting into canvases counted (and, on OpenGL, waited
// for, so that the work is not billed to the next frame instead).
class TimedBackend : public eng::Backend {
 public:
  explicit TimedBackend(std::unique_ptr<eng::SdlBackend> sdl) : sdl_(std::move(sdl)) {}
  eng::SdlBackend& sdl() { return *sdl_; }
  // Milliseconds spent stamping since the last call.
  double take_stamp_ms() {
    const double ms = stamp_ms_;
    stamp_ms_ = 0;
    return ms;
  }

  void set_files(const eng::FileSource* files) override {
    eng::Backend::set_files(files);
    sdl_->set_files(files);
  }
  void set_design_size(eng::Size s) override {
    eng::Backend::set_design_size(s);
    sdl_->set_design_size(s);
  }
  std::optional<eng::Size> picture_size(const std::string& name) override { return sdl_->picture_size(name); }
  eng::Size text_size(const std::string& font, const eng::TextStyle& style,
                      const std::string& text) override {
    return sdl_->text_size(font, style, text);
  }
  void present(const eng::DrawList& list) override { sdl_->present(list); }
  void present_with_coming(const eng::DrawList& list, const eng::DrawList& coming, int frames_left) override {
    sdl_->present_with_coming(list, coming, frames_left);
  }
  int create_canvas(eng::Size size) override { return sdl_->create_canvas(size); }
  void draw_into_canvas(int canvas, const eng::DrawList& list) override {
    const auto t = Clock::now();
    sdl_->draw_into_canvas(canvas, list);
    sdl_->finish();
    stamp_ms_ += ms_since(t);
  }
  void destroy_canvas(int canvas) override { sdl_->destroy_canvas(canvas); }
  int create_pixel_canvas(int w, int h) override { return sdl_->create_pixel_canvas(w, h); }
  void update_canvas(int canvas, const eng::PixelRect& r, const std::uint8_t* rgba) override {
    const auto t = Clock::now();
    sdl_->update_canvas(canvas, r, rgba);
    sdl_->finish();
    stamp_ms_ += ms_since(t);
  }
  std::optional<eng::Pixels> decode_pixels(const std::string& bytes) override {
    return sdl_->decode_pixels(bytes);
  }
  bool screenshot(const std::string& png_path) override { return sdl_->screenshot(png_path); }
  eng::Audio& audio() override { return sdl_->audio(); }

 private:
  std::unique_ptr<eng::SdlBackend> sdl_;
  double stamp_ms_ = 0;
};

PaintView* paint_view(eng::Engine& engine) {
  eng::Scene* top = engine.stage().top();
  if (!top) return nullptr;
  for (eng::Node* n : top->children())
    if (auto* p = dynamic_cast<PaintView*>(n)) return p;
  return nullptr;
}

struct Stroke {
  const char* name;
  int tool;     // PaintView::kBrush, kPencil or kEraser
  float speed;  // design units the finger travels in one step
};

// A finger going back and forth over the page at a steady speed, turning at its edges.
struct Finger {
  eng::Vec2 at{180.0f, 400.0f};
  eng::Vec2 dir{std::cos(0.6f), std::sin(0.6f)};
  static constexpr eng::Rect kPage{150.0f, 330.0f, 340.0f, 520.0f};
  void move(float d) {
    at = at + dir * d;
    if (at.x < kPage.min_x() || at.x > kPage.max_x()) {
      dir.x = -dir.x;
      at.x = std::clamp(at.x, kPage.min_x(), kPage.max_x());
    }
    if (at.y < kPage.min_y() || at.y > kPage.max_y()) {
      dir.y = -dir.y;
      at.y = std::clamp(at.y, kPage.min_y(), kPage.max_y());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  int steps = 600;
  eng::Size device{640, 1136};
  bool gl = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--steps" && i + 1 < argc) {
      steps = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--gl") {
      gl = true;
    } else if (a == "--device" && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 15 && h > 15) device = {float(w), float(h)};
    } else {
      std::fprintf(stderr, "usage: paint_bench [--steps N] [--device WxH] [--gl]\n");
      return 2;
    }
  }
  eng::set_log_to_stderr(false);

  eng::SdlBackendConfig bc;
  bc.headless = !gl;
  bc.device = device;
  if (gl) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bc.render_driver = "opengl";
    bc.vsync = false;  // otherwise we would time the display's refresh
    bc.exact_window = true;
    bc.audio = std::make_unique<eng::SilentAudio>();
  }
  std::string why;
  auto sdl_backend = eng::SdlBackend::make(std::move(bc), &why);
  if (!sdl_backend) {
    std::fprintf(stderr, "paint_bench: %s\n", why.c_str());
    return 1;
  }
  auto timed = std::make_unique<TimedBackend>(std::move(sdl_backend));
  TimedBackend* backend = timed.get();
  eng::SdlBackend* sdl = &timed->sdl();
  eng::EngineConfig ec;
  ec.window_pixels = sdl->device_pixels();
  ec.resource_paths = desktop::asset_dirs();
  auto engine = std::make_unique<eng::Engine>(std::move(timed), ec);
  BuiltinHost host(BuiltinHost::Options{});
  host::install(&host);
  Application::host_start().launch();
  engine->render();

  std::printf(
      "painting benchmark: %d steps of one finger move each (%.1f s of painting), %gx%g, renderer %s\n",
      steps, steps / 60.0, static_cast<double>(device.w), static_cast<double>(device.h),
      sdl->renderer_name().c_str());
  std::printf(
      "times in ms per step: update = the step, painting the dots into the canvas's pixels included;\n"
      "upload = sending the changed rectangle to the renderer; draw = building the draw list and\n"
      "painting it; 1st = the whole first step of the stroke. canvas = the KB the canvas keeps (its\n"
      "pixels and stencil, the same however long one paints); heap = all heap growth per second\n\n");
  std::printf("%-18s %5s %7s %7s %7s %7s %7s %7s %7s %8s %8s\n", "stroke", "dots", "upd med", "upd max",
              "upl med", "upl max", "drw med", "drw max", "1st", "canvas KB", "heap KB/s");

  const Stroke strokes[] = {
      {"brush, slow", PaintView::kBrush, 3.0f},     {"brush, child", PaintView::kBrush, 12.0f},
      {"brush, swipe", PaintView::kBrush, 40.0f},   {"brush, fling", PaintView::kBrush, 100.0f},
      {"pencil, child", PaintView::kPencil, 12.0f}, {"eraser, child", PaintView::kEraser, 12.0f},
  };
  for (const Stroke& s : strokes) {
    Reset_Globals();
    engine->stage().replace(Make_Scene("PaintView"));
    // The brush is picked and its panel is up after a second and a half.
    for (int i = 0; i < 120; ++i) {
      engine->frame(eng::kStepSeconds);
      engine->render();
    }
    PaintView* view = paint_view(*engine);
    if (!view || !view->Paint_Canvas) {
      std::printf("%-18s (no painting page)\n", s.name);
      continue;
    }
    view->Tool_Category = s.tool == PaintView::kPencil ? PaintView::kBrush : s.tool;
    view->Tool_Mode = s.tool;
    view->Colour_Index = s.tool == PaintView::kEraser ? 0 : 3;
    const std::size_t quads_before = view->Paint_Canvas->quads_baked();

    std::vector<double> upd, stamp, draw;
    upd.reserve(steps);
    stamp.reserve(steps);
    draw.reserve(steps);
    Finger finger;
    engine->input().touch_down(0, finger.at);
    engine->frame(eng::kStepSeconds);
    engine->render();
    backend->take_stamp_ms();
    const double heap_before = heap_bytes();
    double first = 0;
    for (int i = 0; i < steps; ++i) {
      finger.move(s.speed);
      engine->input().touch_move(0, finger.at);
      auto t = Clock::now();
      engine->frame(eng::kStepSeconds);
      const double step_ms = ms_since(t);
      const double stamp_ms = backend->take_stamp_ms();
      upd.push_back(step_ms - stamp_ms);
      stamp.push_back(stamp_ms);

      t = Clock::now();
      engine->render();
      sdl->finish();
      draw.push_back(ms_since(t));
      if (i == 0) first = step_ms + draw.back();
    }
    const double heap_after = heap_bytes();
    const std::size_t dots = view->Paint_Canvas->quads_baked() - quads_before;
    engine->input().touch_up(0, finger.at);
    engine->frame(eng::kStepSeconds);

    const double seconds = steps / 60.0;
    const double kept = static_cast<double>(view->Paint_Canvas->bytes()) / 1024.0;
    const Stats u = stats(upd), st = stats(stamp), d = stats(draw);
    std::printf("%-18s %5.0f %7.3f %7.3f %8.3f %8.3f %7.3f %7.3f %7.2f %9.1f %9.1f\n", s.name,
                static_cast<double>(dots) / steps, u.median, u.worst, st.median, st.worst, d.median, d.worst,
                first, kept, (heap_after - heap_before) / 1024.0 / seconds);
    std::fflush(stdout);
  }
  std::printf("\ndots = dots stamped a step (one design unit apart along the finger's path)\n");

  host::install(nullptr);
  Application::host_shutdown();
  engine.reset();
  return 0;
}
