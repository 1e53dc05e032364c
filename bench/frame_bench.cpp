// Frame benchmark: every registered scene played in one process, one after the other, each
// brought in by the game's usual half-second fade, as a full play through every level and
// minigame would. Per scene it reports the whole frame (a 1/60 s step, building the draw list
// and painting it): the first frame (the one that builds the scene and starts its transition),
// the worst frame after it, p95 and median, the engine's own update cost, the draw next to a raw
// SDL_RenderGeometry batch of the same quads, and memory; then a stretch of painting on the
// colouring page, and a table of the figures beside their goals. Reports; asserts nothing.
//
//   frame_bench [--steps N] [--scene NAME]... [--device WxH] [--gl] [--paint-minutes M] [--timeline]
//               [--pace-seconds S] [--mappings] [--check-fill] [--tap STEP X Y]...
//
// The first second of each scene (its transition and the frames after) is paced at 60 frames a
// second, as a display would pace it: each frame is timed alone and then the rest of its 1/60 s
// is slept out, so the threads that read a coming scene's pictures get the time they would have
// on a device (--pace-seconds S, 0 = every frame back to back).
//
// --timeline prints, per scene, each frame of the transition and every later frame over twice the
// median or over 16.7 ms, split into building the scene, the step, the draw list, painting and
// waiting for the renderer to finish, with what the backend did on the main thread in that frame
// (pictures decoded, waited for or uploaded, labels rendered).
//
// --tap STEP X Y: at step STEP of every scene a finger goes down at design point (X, Y) and
// lifts the step after (a HUD button opening its popup, say), so that what follows is timed too.
//
// --mappings prints, after start-up and after each scene, where the resident memory is (by
// library, heap and anonymous mappings).
//
// --check-fill: at a few frames of each scene (two of them in the fade that brings it), the
// frame as painted (fewer pixels drawn) is compared with the same frame painted whole, and the
// differences are printed (timings are then not comparable with a plain run).
//
// Paints through the SDL software renderer on an offscreen surface; --gl paints through OpenGL
// on SDL's offscreen video driver instead (no display needed either), as a desktop window does.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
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
#include "minigames/PaintView.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Stats {
  double median = 0, p95 = 0, worst = 0;
};
Stats stats(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t p95 = std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(0.95 * v.size())) - 1);
  return {v[v.size() / 2], v[p95], v.back()};
}

// The most memory the process has had resident since start, or since the last
// restart_peak() (MB).
double peak_mb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Starts measuring the peak afresh (so that each scene has its own); the process's peak is kept
// by the caller as the largest of them.
void restart_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Where the resident memory is, by what is mapped: each library, the heap, and anonymous
// mappings (big blocks, thread stacks, what a GL driver keeps), largest first.
void print_mappings(int top) {
  std::ifstream f("/proc/self/smaps");
  std::vector<std::pair<std::string, double>> by_name;
  std::string line, name;
  while (std::getline(f, line)) {
    const auto dash = line.find('-');
    if (dash != std::string::npos && dash > 0 && line.find(' ') > dash &&
        line.find_first_not_of("0123456789abcdef") == dash) {
      // "start-end perms offset dev inode [path]"
      std::size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
      const std::size_t path = at == std::string::npos ? at : line.find_first_not_of(' ', at);
      name = path == std::string::npos ? "[anonymous]" : line.substr(path);
      if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    } else if (line.rfind("Rss:", 0) == 0) {
      const double mb = std::atof(line.c_str() + 4) / 1024.0;
      auto it = std::find_if(by_name.begin(), by_name.end(), [&](auto& e) { return e.first == name; });
      if (it == by_name.end()) {
        by_name.emplace_back(name, mb);
      } else {
        it->second += mb;
      }
    }
  }
  std::sort(by_name.begin(), by_name.end(), [](auto& a, auto& b) { return a.second > b.second; });
  double total = 0;
  for (auto& e : by_name) total += e.second;
  std::printf("resident now %.1f MB, by mapping:", total);
  for (int i = 0; i < top && i < static_cast<int>(by_name.size()); ++i)
    std::printf("%s %s %.1f", i ? "," : "", by_name[i].first.c_str(), by_name[i].second);
  std::printf("\n");
}

double resident_mb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(f >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes of heap in use, big blocks that malloc maps on their own included.
double heap_bytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

PaintView* paint_view(eng::Engine& engine) {
  eng::Scene* top = engine.stage().top();
  if (!top) return nullptr;
  for (eng::Node* n : top->children())
    if (auto* p = dynamic_cast<PaintView*>(n)) return p;
  return nullptr;
}

// One frame as --timeline shows it.
struct FrameLine {
  double total = 0, build = 0, step = 0, list = 0, finish = 0;
  eng::SdlFrameTally tally;
};

void print_timeline(const std::string& name, const std::vector<FrameLine>& lines, int transition_frames,
                    double median) {
  std::printf("  %s (median %.2f ms): frames of the transition, then any over 2x median or 16.7 ms\n",
              name.c_str(), median);
  std::printf("  %5s %7s %6s %6s %6s %6s %6s  %s\n", "frame", "total", "build", "step", "list", "paint",
              "finish", "on the main thread: count (ms)");
  auto part = [](const char* what, int n, double ms) {
    if (n > 0) std::printf(" %s %d (%.1f)", what, n, ms);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const FrameLine& l = lines[i];
    const bool slow = i > 0 && (l.total > 2.0 * median || l.total > 1000.0 / 60.0);
    if (static_cast<int>(i) > transition_frames && !slow) continue;
    std::printf("  %5zu %7.2f %6.2f %6.2f %6.2f %6.2f %6.2f %s", i, l.total, l.build, l.step, l.list,
                l.tally.present_ms, l.finish, slow ? "*" : " ");
    part("decoded", l.tally.decoded, l.tally.decoded_ms);
    part("waited", l.tally.waited, l.tally.waited_ms);
    part("uploaded", l.tally.uploaded, l.tally.uploaded_ms);
    part("sized", l.tally.sized, l.tally.sized_ms);
    part("labels", l.tally.labels, l.tally.labels_ms);
    part("measured", l.tally.measured, l.tally.measured_ms);
    if (l.tally.slowest_ms >= 1.0)
      std::printf("; slowest %s (%.1f)", l.tally.slowest.c_str(), l.tally.slowest_ms);
    std::printf("\n");
  }
}

struct SceneRow {
  std::string name;
  std::size_t quads = 0;
  Stats frame, update, draw, raw;
  double first = 0, worst_after_first = 0;
  int over_60hz = 0;  // frames from the transition on slower than one 60 Hz frame
  // On a 60 Hz display a frame stays up for whole refreshes: one that took 20 ms is shown for
  // two of them (the one before it is seen twice). The worst frame from the transition on in
  // refreshes, over the median frame in refreshes: what a child sees as a stutter.
  double shown_ratio = 0;
  double resident = 0, peak = 0, pictures = 0, heap = 0;
};

struct PaintResult {
  bool ran = false;
  double warm_minutes = 0, minutes = 0;
  double heap_growth_mb = 0;  // over `minutes` after the warm-up
  double step_ms = 0;         // median step while painting (stamping included)
  double draw_ms = 0, raw_ms = 0;
};

// A child painting for a long time: the finger goes back and forth over the page with the
// brush, lifted and put down again every few seconds.
PaintResult paint_for(eng::Engine& engine, eng::SdlBackend& sdl, double warm_minutes, double minutes) {
  PaintResult r;
  Reset_Globals();
  engine.stage().replace(Make_Scene("PaintView"), eng::Transition::Fade, 0.5f);
  for (int i = 0; i < 120; ++i) {
    engine.frame(eng::kStepSeconds);
    engine.render();
  }
  PaintView* view = paint_view(engine);
  if (!view) return r;
  view->Tool_Category = PaintView::kBrush;
  view->Tool_Mode = PaintView::kBrush;
  view->Colour_Index = 3;
  r.ran = true;
  r.warm_minutes = warm_minutes;
  r.minutes = minutes;
  const eng::Rect page{150.0f, 330.0f, 340.0f, 520.0f};
  eng::Vec2 at{180.0f, 400.0f};
  eng::Vec2 dir{std::cos(0.6f), std::sin(0.6f)};
  const long warm = std::lround(warm_minutes * 3600.0);
  const long total = warm + std::lround(minutes * 3600.0);
  std::vector<double> steps, draws, raws;
  double heap_start = 0;
  bool down = false;
  for (long i = 0; i < total; ++i) {
    if (i == warm) heap_start = heap_bytes();
    if (i % 300 == 0) {  // lifted and put down again every five seconds
      if (down) engine.input().touch_up(0, at);
      engine.frame(eng::kStepSeconds);
      engine.input().touch_down(0, at);
      down = true;
    }
    at = at + dir * 12.0f;
    if (at.x < page.min_x() || at.x > page.max_x()) {
      dir.x = -dir.x;
      at.x = std::clamp(at.x, page.min_x(), page.max_x());
    }
    if (at.y < page.min_y() || at.y > page.max_y()) {
      dir.y = -dir.y;
      at.y = std::clamp(at.y, page.min_y(), page.max_y());
    }
    engine.input().touch_move(0, at);
    auto t = Clock::now();
    engine.frame(eng::kStepSeconds);
    if (i >= warm) steps.push_back(ms_since(t));
    // One frame in four is drawn during the first minute, then one in thirty (the heap is what
    // counts then).
    if ((i < 3600 && i % 4 == 0) || i % 30 == 0) {
      t = Clock::now();
      engine.render();
      sdl.finish();
      const double d = ms_since(t);
      if (i >= 600 && i < 3600 && i % 20 == 0) {
        draws.push_back(d);
        sdl.prepare_raw(engine.last_draw_list());
        t = Clock::now();
        sdl.paint_raw();
        sdl.finish();
        raws.push_back(ms_since(t));
      }
    }
  }
  if (down) engine.input().touch_up(0, at);
  engine.frame(eng::kStepSeconds);
  r.heap_growth_mb = (heap_bytes() - heap_start) / (1024.0 * 1024.0);
  r.step_ms = stats(steps).median;
  r.draw_ms = stats(draws).median;
  r.raw_ms = stats(raws).median;
  return r;
}

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  int steps = 600;
  std::vector<std::string> only;
  eng::Size device{640, 1136};
  bool gl = false, check_fill = false;
  bool hold = true;  // frames held while a scene that comes at once reads its pictures (and is painted ahead)
  double paint_minutes = 10.0;
  bool timeline = false;
  double pace_seconds = 1.0;
  bool smaps = false;
  struct Tap {
    int step;
    float x, y;
  };
  std::vector<Tap> taps;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--steps" && i + 1 < argc) {
      steps = std::max(2, std::atoi(argv[++i]));
    } else if (a == "--scene" && i + 1 < argc) {
      only.emplace_back(argv[++i]);
    } else if (a == "--check-fill") {
      check_fill = true;
    } else if (a == "--gl") {
      gl = true;
    } else if (a == "--no-hold") {
      hold = false;
    } else if (a == "--timeline") {
      timeline = true;
    } else if (a == "--pace-seconds" && i + 1 < argc) {
      pace_seconds = std::max(0.0, std::atof(argv[++i]));
    } else if (a == "--tap" && i + 3 < argc) {
      taps.push_back({std::atoi(argv[i + 1]), static_cast<float>(std::atof(argv[i + 2])),
                      static_cast<float>(std::atof(argv[i + 3]))});
      i += 3;
    } else if (a == "--mappings") {
      smaps = true;
    } else if (a == "--paint-minutes" && i + 1 < argc) {
      paint_minutes = std::max(0.0, std::atof(argv[++i]));
    } else if (a == "--device" && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 15 && h > 15) device = {float(w), float(h)};
    } else {
      std::fprintf(
          stderr,
          "usage: frame_bench [--steps N] [--scene NAME]... [--device WxH] [--gl] "
          "[--paint-minutes M] [--timeline] [--pace-seconds S] [--mappings] [--check-fill] [--no-hold] "
          "[--tap STEP X Y]...\n");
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
  ec.hold_frames_for_pictures = hold ? 30 : 0;  // as a desktop window has it
  auto engine = std::make_unique<eng::Engine>(std::move(backend), ec);
  BuiltinHost host(BuiltinHost::Options{});
  host::install(&host);
  Application::host_start().launch();
  engine->render();
  sdl->finish();
  const double first_frame = ms_since(boot);

  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t set;
  const int usable = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : static_cast<int>(cpus);
  std::printf("frame benchmark: %d steps a scene, %gx%g, renderer %s, %d of %ld cores, assets %s\n", steps,
              static_cast<double>(device.w), static_cast<double>(device.h), sdl->renderer_name().c_str(),
              usable, cpus,
              ec.resource_paths.empty() ? "(none: placeholders)" : ec.resource_paths.front().c_str());
  std::printf(
      "frame = one 1/60 s step + building the draw list + painting it, in ms. 1st = the frame that\n"
      "builds the scene and starts the half-second fade that brings it; worst = the worst frame after\n"
      "it. upd = the step alone. draw/raw = the median draw next to one SDL_RenderGeometry call per\n"
      "texture run of the same quads (converted beforehand, all alpha-blended). RSS = resident\n"
      "memory after the scene, peak = the most resident during the scene, pics = pictures held as\n"
      "textures (4 bytes a pixel), heap = malloc's bytes in use, all in MB. wst/med = the worst frame\n"
      "from the transition on over the median; 60Hz = the same counted in the refreshes of a 60 Hz\n"
      "display each frame stays up for (a 20 ms frame is up for two). >16.7 = frames from the\n"
      "transition on slower than one 60 Hz frame.\n\n");
  std::printf("%-22s %5s %7s %7s %7s %7s %7s %5s %5s %7s %7s %7s %6s %6s %6s %6s %6s\n", "scene", "quads",
              "1st", "worst", "p95", "median", "wst/med", "60Hz", ">16.7", "upd med", "draw", "raw", "ratio",
              "RSS", "peak", "pics", "heap");
  if (smaps) print_mappings(8);
  double peak_all = peak_mb();

  std::vector<std::string> scenes = only.empty() ? Registered_Scenes() : only;
  std::vector<SceneRow> rows;
  for (const std::string& name : scenes) {
    if (!Has_Scene(name)) {
      std::printf("%-22s (no such scene)\n", name.c_str());
      continue;
    }
    SceneRow row;
    row.name = name;
    restart_peak();
    std::vector<double> frame, upd, draw, raw;
    std::vector<FrameLine> lines;
    frame.reserve(steps);
    sdl->take_tally();
    const std::size_t patched_before = sdl->frames_patched(), screens_before = sdl->screens_patched();
    const std::size_t slices_before = sdl->ahead_slices(), restarts_before = sdl->ahead_restarts(),
                      taken_before = sdl->ahead_taken();
    const double patched_pixels_before = sdl->patched_pixels();
    const int paced = static_cast<int>(std::lround(pace_seconds * 60.0));
    // A transition the scene itself started near its end (a loading screen moving on) is timed to
    // its end as this scene's, before the next scene is brought in.
    for (int s = 0; s < steps || (engine->stage().in_transition() && s < steps + 600); ++s) {
      const auto t0 = Clock::now();
      FrameLine line;
      if (s == 0) {
        Reset_Globals();
        std::unique_ptr<eng::Scene> scene = Make_Scene(name);
        line.build = ms_since(t0);
        engine->stage().replace(std::move(scene), eng::Transition::Fade, 0.5f);
      }
      for (const Tap& tap : taps) {
        if (s == tap.step) engine->input().touch_down(0, {tap.x, tap.y});
        if (s == tap.step + 1) engine->input().touch_up(0, {tap.x, tap.y});
      }
      auto t = Clock::now();
      engine->frame(eng::kStepSeconds);
      const double u = ms_since(t);
      t = Clock::now();
      engine->render();
      const double r = ms_since(t);
      t = Clock::now();
      sdl->finish();
      line.finish = ms_since(t);
      frame.push_back(ms_since(t0));
      if (s > 0) upd.push_back(u);
      if (timeline) {
        line.total = frame.back();
        line.step = frame.back() - line.build - r - line.finish;
        line.tally = sdl->take_tally();
        line.list = r - line.tally.present_ms;
        lines.push_back(line);
      }
      if (check_fill && (s == 10 || s == 20 || s == 30 || s == 100 || s == 200 || s == steps - 1)) {
        const std::string a = "/tmp/frame_bench_fill_on.png", b = "/tmp/frame_bench_fill_off.png";
        sdl->screenshot(a);
        sdl->set_fill_saving(false);
        engine->render();
        sdl->screenshot(b);
        sdl->set_fill_saving(true);
        auto on = eng::load_png(a), off = eng::load_png(b);
        const eng::ImageDiff d = on && off ? eng::compare_images(*on, *off, 0) : eng::ImageDiff{};
        std::printf("  check %-20s step %3d: %s, %zu pixels differ, largest difference %d\n", name.c_str(), s,
                    d.same_size ? "compared" : "NOT COMPARED", d.bad_pixels, d.max_channel);
      }

      // The raw batch of the same quads, every tenth frame (it does not change what is timed).
      if (s % 10 == 1) {
        draw.push_back(frame.back() - u);
        const eng::DrawList& list = engine->last_draw_list();
        row.quads = std::max(row.quads, list.quad_count());
        sdl->prepare_raw(list);
        t = Clock::now();
        sdl->paint_raw();
        sdl->finish();
        raw.push_back(ms_since(t));
        sdl->take_tally();  // what the raw batch did is no frame's
      }
      if (s < paced) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    row.first = frame.front();
    row.worst_after_first = *std::max_element(frame.begin() + 1, frame.end());
    row.frame = stats(std::vector<double>(frame.begin() + 1, frame.end()));
    row.over_60hz = static_cast<int>(
        std::count_if(frame.begin(), frame.end(), [](double ms) { return ms > 1000.0 / 60.0; }));
    {
      std::vector<double> shown(frame.size());
      std::transform(frame.begin(), frame.end(), shown.begin(),
                     [](double ms) { return std::max(1.0, std::ceil(ms / (1000.0 / 60.0))); });
      const Stats s = stats(std::vector<double>(shown.begin() + 1, shown.end()));
      row.shown_ratio = *std::max_element(shown.begin(), shown.end()) / s.median;
    }
    row.update = stats(upd);
    row.draw = stats(draw);
    row.raw = stats(raw);
    row.resident = resident_mb();
    row.peak = peak_mb();
    row.pictures = static_cast<double>(sdl->picture_bytes()) / (1024.0 * 1024.0);
    row.heap = heap_bytes() / (1024.0 * 1024.0);
    peak_all = std::max(peak_all, row.peak);
    const double ratio = row.raw.median > 0 ? row.draw.median / row.raw.median : 0.0;
    std::printf(
        "%-22s %5zu %7.2f %7.2f %7.2f %7.2f %7.1f %5.1f %5d %7.3f %7.2f %7.2f %6.2f %6.0f %6.0f %6.1f "
        "%6.1f\n",
        name.c_str(), row.quads, row.first, row.worst_after_first, row.frame.p95, row.frame.median,
        row.frame.median > 0 ? std::max(row.first, row.worst_after_first) / row.frame.median : 0.0,
        row.shown_ratio, row.over_60hz, row.update.median, row.draw.median, row.raw.median, ratio,
        row.resident, row.peak, row.pictures, row.heap);
    if (const std::size_t patched = sdl->frames_patched() - patched_before; patched > 0) {
      std::printf(
          "  %-20s kept frame: %zu of %zu frames painted again only where they changed, %.0fk pixels a "
          "frame; %zu copied to the screen only there\n",
          "", patched, frame.size(), (sdl->patched_pixels() - patched_pixels_before) / patched / 1000.0,
          sdl->screens_patched() - screens_before);
    }
    if (const std::size_t slices = sdl->ahead_slices() - slices_before; slices > 0) {
      std::printf(
          "  %-20s painted ahead (the scene coming in, then the kept layer's base): %zu slices, %zu fresh "
          "starts, taken as the kept layer %zu times\n",
          "", slices, sdl->ahead_restarts() - restarts_before, sdl->ahead_taken() - taken_before);
    }
    // 0.5 s of fade at 60 steps a second, and the frame that starts it.
    if (timeline) print_timeline(name, lines, 31, row.frame.median);
    if (smaps) print_mappings(8);
    std::fflush(stdout);
    rows.push_back(row);
  }

  // ---- level starts: the loading screen hands over to a level's first scene at once ----
  double worst_start = 0;
  int worst_start_over = 0;
  std::string worst_start_at;
  if (only.empty() && Has_Scene("Loading_Screen")) {
    std::printf(
        "\nlevel starts: the loading screen's 5 s, then its level's first scene with no transition; the\n"
        "frames from the hand-over on (a second), in ms; held = frames the loading screen stayed up\n"
        "while the scene's pictures were read and it was painted ahead\n");
    std::printf("%-6s %-22s %8s %8s %6s %6s\n", "level", "first scene", "worst", "median", ">16.7", "held");
    for (int level = 1; level <= kLevel_Count; ++level) {
      Reset_Globals();
      First_Time_Enter = true;
      Selected_Level = level;
      const std::string first = Level_First_Scene(level, Minigame_Level);
      if (first.empty()) continue;
      engine->stage().replace(Make_Scene("Loading_Screen"), eng::Transition::Fade, 0.5f);
      std::vector<double> after;
      int held = 0;
      eng::Scene* loading = nullptr;
      for (int s = 0; s < 30 + 300 + 60 + 60; ++s) {
        const auto t0 = Clock::now();
        engine->frame(eng::kStepSeconds);
        engine->render();
        sdl->finish();
        const double ms = ms_since(t0);
        if (s == 40) loading = engine->stage().top();
        if (loading && engine->stage().top() != loading) {
          after.push_back(ms);
          if (engine->held_last_frame()) ++held;
        }
        // The hand-over and the frames around it as a display paces them (the read-ahead
        // threads have the time between frames).
        if (s >= 300 && pace_seconds > 0)
          std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        if (after.size() >= 60) break;
      }
      const Stats st = stats(after);
      const int over =
          static_cast<int>(std::count_if(after.begin(), after.end(), [](double v) { return v > 16.7; }));
      std::printf("%-6d %-22s %8.2f %8.2f %6d %6d\n", level, first.c_str(), st.worst, st.median, over, held);
      std::fflush(stdout);
      if (st.worst > worst_start) {
        worst_start = st.worst;
        worst_start_at = std::to_string(level) + " " + first;
      }
      worst_start_over = std::max(worst_start_over, over);
    }
  }

  PaintResult paint;
  if (paint_minutes > 0 && Has_Scene("PaintView")) {
    std::printf("\npainting: 1 minute, then %.0f minutes measured (brush, finger 12 units a step)...\n",
                paint_minutes);
    std::fflush(stdout);
    restart_peak();
    paint = paint_for(*engine, *sdl, 1.0, paint_minutes);
    std::printf("painting: resident %.0f MB, peak %.0f MB, pictures %.1f MB\n", resident_mb(), peak_mb(),
                static_cast<double>(sdl->picture_bytes()) / (1024.0 * 1024.0));
    if (smaps) print_mappings(8);
  }
  const double peak_full = std::max(peak_all, peak_mb());

  // ---- the table ----
  double worst_engine = 0, worst_hitch = 0, worst_median = 0, paint_ratio = 0, worst_shown = 0;
  std::string worst_engine_at, worst_hitch_at, worst_median_at, most_slow_at, worst_shown_at;
  int most_slow = 0;
  for (const SceneRow& r : rows) {
    if (r.over_60hz > most_slow) {
      most_slow = r.over_60hz;
      most_slow_at = r.name;
    }
    if (r.update.median > worst_engine) {
      worst_engine = r.update.median;
      worst_engine_at = r.name;
    }
    const double hitch = r.frame.median > 0 ? std::max(r.first, r.worst_after_first) / r.frame.median : 0;
    if (hitch > worst_hitch) {
      worst_hitch = hitch;
      worst_hitch_at = r.name;
    }
    if (r.shown_ratio > worst_shown) {
      worst_shown = r.shown_ratio;
      worst_shown_at = r.name;
    }
    if (r.frame.median > worst_median) {
      worst_median = r.frame.median;
      worst_median_at = r.name;
    }
    if (r.name == "PaintView" && r.raw.median > 0) paint_ratio = r.draw.median / r.raw.median;
  }
  const double frame_goal = gl ? 8.0 : 16.0;
  std::printf("\n%-66s %10s %10s  %s\n", "goal", "figure", "goal", "");
  auto line = [](const std::string& what, const std::string& fig, const std::string& goal, bool met) {
    std::printf("%-66s %10s %10s  %s\n", what.c_str(), fig.c_str(), goal.c_str(), verdict(met));
  };
  char buf[128];
  auto num = [&](const char* fmt, double v) {
    std::snprintf(buf, sizeof buf, fmt, v);
    return std::string(buf);
  };
  line("start-up to first frame (ms)", num("%.0f", first_frame), "<= 300", first_frame <= 300);
  line("engine update, worst scene median (ms): " + worst_engine_at, num("%.3f", worst_engine), "<= 0.050",
       worst_engine <= 0.050);
  line("worst frame from the transition on / median: " + worst_hitch_at, num("%.1fx", worst_hitch), "<= 2.0x",
       worst_hitch <= 2.0);
  line("the same, as shown at 60 Hz (in refreshes): " + worst_shown_at, num("%.1fx", worst_shown), "<= 2.0x",
       worst_shown <= 2.0);
  line("frames over 16.7 ms from the transition on, worst scene: " + most_slow_at, num("%.0f", most_slow),
       "0", most_slow == 0);
  line("frame median, worst scene (ms): " + worst_median_at, num("%.2f", worst_median),
       num("<= %.0f", frame_goal), worst_median <= frame_goal);
  line("PaintView draw / its raw batch", num("%.2fx", paint_ratio), "<= 1.10x",
       paint_ratio > 0 && paint_ratio <= 1.10);
  if (paint.ran) {
    line("painting: draw / its raw batch while painting",
         num("%.2fx", paint.raw_ms > 0 ? paint.draw_ms / paint.raw_ms : 0), "<= 1.10x",
         paint.raw_ms > 0 && paint.draw_ms / paint.raw_ms <= 1.10);
    const double per10 = paint.heap_growth_mb * 10.0 / paint.minutes;
    line(num("painting: heap growth over 10 min after the first (MB, %g min run)", paint.minutes),
         num("%.2f", per10), "<= 1.0", per10 <= 1.0);
  }
  if (!worst_start_at.empty())
    line("level start, worst frame from the hand-over on (ms): " + worst_start_at, num("%.2f", worst_start),
         "<= 16.7", worst_start <= 16.7);
  line("peak resident, all scenes in one process (MB)", num("%.0f", peak_full), "<= 150", peak_full <= 150);
  std::fflush(stdout);

  host::install(nullptr);
  Application::host_shutdown();
  engine.reset();
  return 0;
}
