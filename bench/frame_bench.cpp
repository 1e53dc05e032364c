// Frame benchmark: every registered scene played headless, its per-step update and draw cost
// through the SDL software renderer next to a raw SDL_RenderGeometry batch of the same quads.
// Reports; asserts nothing.
//
//   frame_bench [--steps N] [--scene NAME]... [--device WxH] [--gl]
//
// --gl paints through OpenGL on SDL's offscreen video driver instead (no display needed either),
// which is what a window on a desktop uses.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  int steps = 600;
  std::vector<std::string> only;
  eng::Size device{640, 1136};
  bool gl = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--steps" && i + 1 < argc) {
      steps = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--scene" && i + 1 < argc) {
      only.emplace_back(argv[++i]);
    } else if (a == "--gl") {
      gl = true;
    } else if (a == "--device" && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 15 && h > 15) device = {float(w), float(h)};
    } else {
      std::fprintf(stderr, "usage: frame_bench [--steps N] [--scene NAME]... [--device WxH] [--gl]\n");
      return 2;
    }
  }
  eng::set_log_to_stderr(false);

  // ---- start-up to first frame ----
  const auto boot = Clock::now();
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
  auto backend = eng::SdlBackend::make(std::move(bc), &why);
  if (!backend) {
    std::fprintf(stderr, "frame_bench: %s\n", why.c_str());
    return 1;
  }
  eng::SdlBackend* sdl = backend.get();
  eng::EngineConfig ec;
  ec.window_pixels = sdl->device_pixels();
  ec.resource_paths = desktop::asset_dirs();
  auto engine = std::make_unique<eng::Engine>(std::move(backend), ec);
  BuiltinHost host(BuiltinHost::Options{});
  host::install(&host);
  Application::host_start().launch();
  engine->render();
  const double first_frame = ms_since(boot);

  std::printf("frame benchmark: %d steps a scene, %gx%g, renderer %s, assets %s\n", steps,
              static_cast<double>(device.w), static_cast<double>(device.h), sdl->renderer_name().c_str(),
              ec.resource_paths.empty() ? "(none: placeholders)" : ec.resource_paths.front().c_str());
  std::printf(
      "times in ms per step: update = one 1/60 s step; draw = building the draw list and painting it;\n"
      "raw = one SDL_RenderGeometry call per texture run of the same quads, converted beforehand, all\n"
      "alpha-blended (draw copies opaque pictures instead of blending them)\n\n");
  std::printf("%-22s %6s %8s %8s %8s %8s %8s %8s %7s  %s\n", "scene", "quads", "upd med", "upd max",
              "draw med", "draw max", "raw med", "raw max", "ratio", "top at end");

  std::vector<std::string> scenes = only.empty() ? Registered_Scenes() : only;
  for (const std::string& name : scenes) {
    if (!Has_Scene(name)) {
      std::printf("%-22s (no such scene)\n", name.c_str());
      continue;
    }
    Reset_Globals();
    engine->stage().replace(Make_Scene(name));
    std::vector<double> upd, draw, raw;
    upd.reserve(steps);
    draw.reserve(steps);
    raw.reserve(steps);
    std::size_t quads = 0;
    for (int s = 0; s < steps; ++s) {
      auto t = Clock::now();
      engine->frame(eng::kStepSeconds);
      upd.push_back(ms_since(t));

      t = Clock::now();
      engine->render();
      sdl->finish();
      draw.push_back(ms_since(t));

      const eng::DrawList& list = engine->last_draw_list();
      quads = std::max(quads, list.quad_count());
      sdl->prepare_raw(list);
      t = Clock::now();
      sdl->paint_raw();
      sdl->finish();
      raw.push_back(ms_since(t));
    }
    const Stats u = stats(upd), d = stats(draw), r = stats(raw);
    const eng::Scene* top = engine->stage().top();
    std::printf("%-22s %6zu %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %7.2f  %s\n", name.c_str(), quads, u.median,
                u.worst, d.median, d.worst, r.median, r.worst, r.median > 0 ? d.median / r.median : 0.0,
                top ? top->class_name().c_str() : "-");
    std::fflush(stdout);
  }

  std::printf("\nstart-up to first frame: %.1f ms\n", first_frame);
  std::printf("peak memory (max resident set): %.1f MB\n", static_cast<double>(peak_kb()) / 1024.0);
  host::install(nullptr);
  Application::host_shutdown();
  engine.reset();
  return 0;
}
