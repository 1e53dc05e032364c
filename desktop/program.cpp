#include "desktop/program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/application.h"
#include "app/scene_registry.h"
#include "bridge/builtin_host.h"
#include "bridge/parental_gate.h"
#include "desktop/browser.h"
#include "desktop/event_log.h"
#include "desktop/script.h"
#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/stage.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Backend diagnostics depend on whether anything is painted, so they stay out of the events
// file (a headless replay of a windowed session must write the same events).
bool backend_tag(const std::string& tag) { return tag == "sdl" || tag == "audio"; }

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string size_text(eng::Size s) {
  return std::to_string(static_cast<int>(s.w)) + "x" + std::to_string(static_cast<int>(s.h));
}

// Where ads would be: a dark translucent frame with a white border and its label.
void add_ad_frames(eng::DrawList& list, const std::vector<BuiltinHost::Frame>& frames,
                   eng::Backend& backend) {
  for (const auto& f : frames) {
    const eng::Rect& r = f.rect;
    const eng::DrawVertex quad[4] = {
        {r.min_x(), r.min_y(), 0, 0, 30, 30, 50, 170},
        {r.max_x(), r.min_y(), 0, 0, 30, 30, 50, 170},
        {r.max_x(), r.max_y(), 0, 0, 30, 30, 50, 170},
        {r.min_x(), r.max_y(), 0, 0, 30, 30, 50, 170},
    };
    list.add_quad("", quad);

    eng::DrawCmd border;
    border.kind = eng::DrawCmd::Kind::Lines;
    border.first = static_cast<std::uint32_t>(list.vertices.size());
    border.line_width = 3.0f;
    const eng::Vec2 c[4] = {
        {r.min_x(), r.min_y()}, {r.max_x(), r.min_y()}, {r.max_x(), r.max_y()}, {r.min_x(), r.max_y()}};
    for (int i = 0; i < 4; ++i) {
      list.vertices.push_back({c[i].x, c[i].y, 0, 0, 255, 255, 255, 255});
      list.vertices.push_back({c[(i + 1) % 4].x, c[(i + 1) % 4].y, 0, 0, 255, 255, 255, 255});
    }
    border.count = 8;
    list.add(border);

    eng::TextStyle style;
    style.size = std::clamp(r.size.h * 0.3f, 12.0f, 40.0f);
    style.fill = eng::kWhite;
    eng::Size ts = backend.text_size("", style, f.label);
    if (ts.w > r.size.w * 0.9f && ts.w > 0.0f) {
      style.size *= r.size.w * 0.9f / ts.w;  // small frames get a smaller label
      ts = backend.text_size("", style, f.label);
    }
    const eng::Vec2 m = r.center();
    const eng::DrawVertex t[4] = {
        {m.x - ts.w / 2, m.y - ts.h / 2, 0, 1, 255, 255, 255, 255},
        {m.x + ts.w / 2, m.y - ts.h / 2, 1, 1, 255, 255, 255, 255},
        {m.x + ts.w / 2, m.y + ts.h / 2, 1, 0, 255, 255, 255, 255},
        {m.x - ts.w / 2, m.y + ts.h / 2, 0, 0, 255, 255, 255, 255},
    };
    eng::DrawCmd text;
    text.kind = eng::DrawCmd::Kind::Text;
    text.first = static_cast<std::uint32_t>(list.vertices.size());
    text.count = 6;
    for (int i : {0, 1, 2, 0, 2, 3}) list.vertices.push_back(t[i]);
    text.text = f.label;
    text.style = style;
    list.add(text);
  }
}

// Everything fed to the game passes here: into the engine's input queue and the recording.
// Fingers and keys pass the parental gate, which hands the game what is not its own.
class Feeder : public ScriptPlayer::Sink {
 public:
  Feeder(eng::Engine& engine, ParentalGate& gate, std::function<void(const std::string&)> shoot)
      : engine_(engine), gate_(gate), shoot_(std::move(shoot)) {}

  void record_to(const std::string& path, std::vector<std::string> header) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_) recorder_.emplace(header, engine_.steps());
  }
  bool recording_ok() const { return file_ != nullptr; }

  void down(eng::Vec2 p) override {
    if (recorder_) recorder_->down(engine_.steps(), p);
    gate_.touch_down(0, p);
    fed();
  }
  void move(eng::Vec2 p) override {
    if (recorder_) recorder_->move(engine_.steps(), p);
    gate_.touch_move(0, p);
    fed();
  }
  void up(eng::Vec2 p) override {
    if (recorder_) recorder_->up(engine_.steps(), p);
    gate_.touch_up(0, p);
    fed();
  }
  void back() override {
    if (recorder_) recorder_->back(engine_.steps());
    gate_.key_released(eng::kKeyBack);
    fed();
  }
  void shot(const std::string& file) override { shoot_(file); }
  void quit() override {
    if (recorder_ && !quit_recorded_) recorder_->quit(engine_.steps());
    quit_recorded_ = true;
    quit_ = true;
    save();
  }

  bool quit_requested() const { return quit_; }
  // Inputs were queued since the last step.
  bool pending() const { return pending_; }
  void stepped() { pending_ = false; }

  void finish() {
    if (recorder_ && !quit_recorded_) recorder_->quit(engine_.steps());
    quit_recorded_ = true;
    save();
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  ~Feeder() override { finish(); }

 private:
  void fed() {
    pending_ = true;
    save();
  }
  // Written as it goes, so a session that crashes can still be replayed up to the crash.
  void save() {
    if (!file_ || !recorder_) return;
    const std::string& t = recorder_->text();
    if (t.size() > saved_) {
      std::fwrite(t.data() + saved_, 1, t.size() - saved_, file_);
      std::fflush(file_);
      saved_ = t.size();
    }
  }

  eng::Engine& engine_;
  ParentalGate& gate_;
  std::function<void(const std::string&)> shoot_;
  std::optional<ScriptRecorder> recorder_;
  std::FILE* file_ = nullptr;
  std::size_t saved_ = 0;
  bool pending_ = false;
  bool quit_ = false;
  bool quit_recorded_ = false;
};

// Paces the steps around the script and the parental gate. Before each step the script plays its
// inputs for that step; while the gate holds the game no step runs (so the game's timers and
// actions keep their time) but the script still plays, into the gate. After a quit, or the end of
// a headless script, the inputs already queued still get their step, then the program stops.
class Pacer {
 public:
  Pacer(Feeder& feeder, ParentalGate& gate, std::optional<ScriptPlayer>& player, bool headless)
      : feeder_(feeder), gate_(gate), player_(player), headless_(headless) {}

  // True once the program should stop.
  const bool& done() const { return done_; }

  // The engine's before-step hook: whether the coming step runs.
  bool before_step() {
    if (last_step_) {
      last_step_ = false;
      done_ = true;
      feeder_.stepped();
      return true;
    }
    if (done_) return false;
    // The gate opened during this frame: no more steps until it closes.
    if (gate_.holds_game()) return false;
    if (ticked_) {
      ticked_ = false;
    } else if (!script_tick()) {
      done_ = true;
      const bool queued = feeder_.pending();
      feeder_.stepped();
      return queued;
    }
    feeder_.stepped();
    return true;
  }

  // Stands in for a frame while the gate holds the game; says whether it did.
  bool held() {
    if (!gate_.holds_game() || done_) return false;
    if (!script_tick()) {
      if (!gate_.holds_game() && feeder_.pending()) {
        last_step_ = true;
        return false;
      }
      done_ = true;
      return true;
    }
    // The gate closed in this tick: the coming step's inputs are played already, so a
    // recording's inputs land on the same steps as they did live.
    if (!gate_.holds_game()) ticked_ = true;
    return true;
  }

 private:
  // The script's inputs for the coming step; false once the script (or the player) says stop.
  bool script_tick() {
    if (player_ && !feeder_.quit_requested()) player_->before_step(feeder_);
    const bool script_over = player_ && player_->finished() && headless_;
    return !(feeder_.quit_requested() || script_over);
  }

  Feeder& feeder_;
  ParentalGate& gate_;
  std::optional<ScriptPlayer>& player_;
  const bool headless_;
  bool done_ = false;
  bool ticked_ = false;     // the coming step's script tick was played under the gate
  bool last_step_ = false;  // the script ended as the gate closed, with inputs queued for the game
};

}  // namespace

std::vector<std::string> asset_dirs() {
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("TOBRELLA_ASSETS"); env && *env) candidates.emplace_back(env);
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    candidates.push_back(exe.parent_path() / "assets");
    candidates.push_back(exe.parent_path().parent_path() / "share" / "tobrella" / "assets");
  }
#ifdef TB_BUILD_ASSET_DIR
  candidates.emplace_back(TB_BUILD_ASSET_DIR);
#endif
  std::vector<std::string> out;
  for (const fs::path& c : candidates) {
    if (!fs::is_directory(c, ec)) continue;
    std::string canon = fs::weakly_canonical(c, ec).string();
    if (canon.empty()) canon = c.string();
    if (std::find(out.begin(), out.end(), canon) == out.end()) out.push_back(canon);
  }
  return out;
}

int run(const std::vector<std::string>& args) {
  ParsedOptions p = parse_options(args);
  if (!p.error.empty()) {
    std::fprintf(stderr, "tobrella: %s\n", p.error.c_str());
    return 2;
  }
  return run(p.options);
}

namespace {

// Reads the script first: a bad line stops us before anything opens. 0, or the exit code.
int load_script(const Options& o, std::optional<ScriptPlayer>& player) {
  if (o.script.empty()) return 0;
  std::error_code ec;
  if (fs::is_directory(o.script, ec)) {
    std::fprintf(stderr, "tobrella: script \"%s\" is a folder, not a file\n", o.script.c_str());
    return 2;
  }
  auto text = read_file(o.script);
  if (!text) {
    std::fprintf(stderr, "tobrella: cannot read script \"%s\"\n", o.script.c_str());
    return 2;
  }
  Script s = parse_script(*text);
  if (!s.ok()) {
    std::fprintf(stderr, "tobrella: script \"%s\", %s\n", o.script.c_str(), s.error.c_str());
    return 2;
  }
  // Screenshots go into folders that exist: a typo in a folder name is an error, not a new folder.
  for (const Command& c : s.commands) {
    if (c.kind != Command::Kind::Shot) continue;
    const fs::path folder = fs::path(c.file).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      std::fprintf(stderr, "tobrella: script \"%s\", line %d: no folder \"%s\" for the screenshot\n",
                   o.script.c_str(), c.line, folder.string().c_str());
      return 2;
    }
  }
  player.emplace(expand(s.commands));
  return 0;
}

// The window (or offscreen surface) with its audio, every sound also written to the events.
std::unique_ptr<eng::SdlBackend> make_backend(const Options& o, EventLog& events, std::string* why) {
  eng::SdlBackendConfig bc;
  bc.headless = o.headless;
  bc.device = o.device;
  bc.vsync = o.vsync;
  bc.shots_keep_alpha = o.shot_alpha;
  bc.render_driver = o.render_driver;
  // Without a graphics card SDL's software renderer beats OpenGL drawn on the processor.
  bc.avoid_processor_gl = true;
  bc.title = Application::kViewName;
  std::unique_ptr<eng::Audio> device_audio;
  if (o.headless) {
    device_audio = std::make_unique<eng::SilentAudio>();
  } else {
    device_audio = std::make_unique<eng::SdlAudio>();
  }
  bc.audio = std::make_unique<EventAudio>(std::move(device_audio), events);
  return eng::SdlBackend::make(std::move(bc), why);
}

std::uint32_t session_seed(const Options& o) {
  return o.seed.value_or(
      o.headless ? 1u
                 : static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

eng::EngineConfig engine_config(const Options& o, std::uint32_t seed, eng::Size device) {
  eng::EngineConfig ec;
  ec.seed = seed;
  ec.window_pixels = device;
  // In a window, a level's first scene (which comes at once, after the loading screen) shows
  // when its pictures are read rather than stalling on them; headless runs show every step.
  if (!o.headless) ec.hold_frames_for_pictures = 30;
  ec.settings_dir = o.settings_dir.value_or(o.headless ? std::string() : eng::Settings::default_dir());
  ec.resource_paths = asset_dirs();
  if (ec.resource_paths.empty())
    eng::log("desktop", "no asset folder found; pictures show as placeholders (set TOBRELLA_ASSETS)");
  return ec;
}

// Log lines go to the events file. Returns the log sink.
int tap_log(EventLog& events) {
  return eng::add_log_sink([&events](const std::string& tag, const std::string& text) {
    if (backend_tag(tag)) return;
    events.write("log", [&](JsonLine& j) { j.add("tag", tag).add("text", text); });
  });
}

// Scene changes, touches and keys go to the events file.
void tap_engine(eng::Engine& engine, EventLog& events) {
  engine.stage().add_observer([&events](eng::SceneOp op, eng::Scene* top) {
    events.write("scene", [&](JsonLine& j) {
      j.add("class", top ? top->class_name() : std::string()).add("op", eng::scene_op_name(op));
    });
  });
  engine.input().on_touch = [&events](const char* phase, const eng::Touch& t) {
    events.write("touch", [&](JsonLine& j) {
      j.add("phase", phase).add("id", t.id).add("x", t.location.x).add("y", t.location.y);
    });
  };
  engine.input().on_key = [&events](int code) {
    events.write("key", [&](JsonLine& j) { j.add("code", code); });
  };
}

BuiltinHost::Options host_options(const Options& o) {
  BuiltinHost::Options ho;
  ho.level_order = o.level_order.value_or("");
  ho.online = o.online;
  ho.ads = o.ads_frames ? BuiltinHost::Ads::Frames : BuiltinHost::Ads::Off;
  return ho;
}

// The header of a recording: the command line that replays it.
std::vector<std::string> recording_header(const Options& o, std::uint32_t seed, eng::Size device,
                                          bool gate_on) {
  return {"tobrella recording",
          "replay: tobrella --headless --script THIS_FILE --seed " + std::to_string(seed) + " --device " +
              size_text(device) + (o.start.empty() ? "" : " --start " + o.start) +
              (o.online ? " --online" : "") + (o.level_order ? " --level-order " + *o.level_order : "") +
              (o.ads_frames ? " --ads frames" : "") + (gate_on ? " --parental-gate" : "")};
}

// Replaces the first scene with --start's; false (and a message) if there is no such scene.
bool start_scene(eng::Engine& engine, const std::string& name) {
  if (name.empty()) return true;
  if (!Has_Scene(name)) {
    std::string known;
    for (const std::string& n : Registered_Scenes()) known += " " + n;
    std::fprintf(stderr, "tobrella: no scene \"%s\"; scenes:%s\n", name.c_str(), known.c_str());
    return false;
  }
  engine.stage().replace(Make_Scene(name));
  return true;
}

// Window and input events: into the feeder (and so the recording) or to the application.
void handle(const eng::BackendEvent& e, Feeder& feeder, Application& app) {
  using K = eng::BackendEvent::Kind;
  switch (e.kind) {
    case K::Quit:
      feeder.quit();
      break;
    case K::TouchDown:
      feeder.down(e.position);
      break;
    case K::TouchMove:
      feeder.move(e.position);
      break;
    case K::TouchUp:
      feeder.up(e.position);
      break;
    case K::Back:
      feeder.back();
      break;
    case K::Background:
      app.enter_background();
      break;
    case K::Foreground:
      app.enter_foreground();
      break;
  }
}

// Headless: one step a frame, as fast as it goes; SDL still turns Ctrl-C into a quit event.
// `held` stands in for a frame while the parental gate holds the game (it says whether it did).
void run_headless(eng::Engine& engine, eng::SdlBackend& sdl, Feeder& feeder, Application& app,
                  const bool& done, const std::function<bool()>& held) {
  for (std::uint64_t n = 0;; ++n) {
    if ((n & 63) == 0)
      for (const auto& e : sdl.poll_events()) handle(e, feeder, app);
    if (!engine.loop_running()) {
      for (const auto& e : sdl.wait_events(100)) handle(e, feeder, app);
      continue;
    }
    if (!held()) engine.frame(eng::kStepSeconds);
    if (done || engine.stage().ended()) return;
  }
}

// A window: a frame per display refresh (or per step's worth of time without vsync).
void run_window(eng::Engine& engine, eng::SdlBackend& sdl, Feeder& feeder, Application& app, const bool& done,
                const std::function<bool()>& held) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (;;) {
    for (const auto& e : sdl.poll_events()) handle(e, feeder, app);
    if (feeder.quit_requested()) {
      // The inputs queued before the quit still get their step.
      engine.frame(eng::kStepSeconds);
      return;
    }
    if (!engine.loop_running()) {
      // In the background nothing moves; wait for the window to come back.
      for (const auto& e : sdl.wait_events(100)) handle(e, feeder, app);
      last = Clock::now();
      continue;
    }
    const auto now = Clock::now();
    // Time under the parental gate is not the game's: it stands still there.
    if (!held()) engine.frame(std::chrono::duration<double>(now - last).count());
    last = now;
    if (done || engine.stage().ended()) return;
    engine.render();
    if (!sdl.vsync_active()) {
      const double wait = engine.time_to_next_step();
      if (wait > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(wait * 0.9));
    }
  }
}

// Every page the game opens waits behind the parental gate. A headless run never starts a
// browser: it only says what it would have opened.
std::unique_ptr<ParentalGate> make_gate(const Options& o, eng::Engine& engine, std::uint32_t seed) {
  ParentalGate::Opener system_opener = open_in_browser;
  if (o.headless)
    system_opener = [](const std::string& address) {
      eng::log("url", "headless run: %s not opened", address.c_str());
      return true;
    };
  return std::make_unique<ParentalGate>(engine, system_opener, seed, o.parental_gate.value_or(!o.headless));
}

}  // namespace

int run(const Options& o) {
  if (o.help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  std::optional<ScriptPlayer> player;
  if (int rc = load_script(o, player)) return rc;

  EventLog events([] { return eng::Engine::exists() ? eng::Engine::get().steps() : 0; });
  if (!o.events.empty() && !events.open(o.events)) {
    std::fprintf(stderr, "tobrella: cannot write events file \"%s\"\n", o.events.c_str());
    return 2;
  }

  // From here on every log line is an event too, the settings store's start-up lines included.
  const int sink = tap_log(events);

  std::string why;
  std::unique_ptr<eng::SdlBackend> backend = make_backend(o, events, &why);
  if (!backend) {
    std::fprintf(stderr, "tobrella: %s\n", why.c_str());
    eng::remove_log_sink(sink);
    return 1;
  }
  eng::SdlBackend& sdl = *backend;
  const eng::Size device = sdl.device_pixels();
  const std::uint32_t seed = session_seed(o);
  auto engine = std::make_unique<eng::Engine>(std::move(backend), engine_config(o, seed, device));
  tap_engine(*engine, events);

  BuiltinHost builtin(host_options(o));
  EventHost tapped_host(builtin, events);
  host::install(&tapped_host);

  std::unique_ptr<ParentalGate> gate = make_gate(o, *engine, seed);
  engine->url().open_impl = [g = gate.get()](const std::string& address) { return g->request(address); };

  engine->set_overlay([&](eng::DrawList& list, eng::Backend& b) {
    add_ad_frames(list, builtin.frames(engine->time()), b);
    gate->draw(list);
  });
  Feeder feeder(*engine, *gate, [&](const std::string& file) {
    engine->render();
    if (!sdl.screenshot(file)) std::fprintf(stderr, "tobrella: screenshot \"%s\" failed\n", file.c_str());
  });

  Pacer pacer(feeder, *gate, player, o.headless);
  engine->set_before_step([&] { return pacer.before_step(); });
  auto held = [&] { return pacer.held(); };

  // ---- start-up, as the host does it ----
  Application& app = Application::host_start();
  int exit_code = 0;
  if (!app.launch()) {
    std::fprintf(stderr, "tobrella: the game did not start\n");
    exit_code = 1;
  } else if (!start_scene(*engine, o.start)) {
    exit_code = 2;
  } else if (!o.record.empty()) {
    feeder.record_to(o.record, recording_header(o, seed, device, gate->enabled()));
    if (!feeder.recording_ok()) {
      std::fprintf(stderr, "tobrella: cannot write recording \"%s\"\n", o.record.c_str());
      exit_code = 2;
    }
  }
  if (exit_code == 0) {
    if (o.headless) {
      run_headless(*engine, sdl, feeder, app, pacer.done(), held);
    } else {
      run_window(*engine, sdl, feeder, app, pacer.done(), held);
    }
  }

  feeder.finish();
  host::install(nullptr);
  Application::host_shutdown();
  engine->url().open_impl = nullptr;
  gate.reset();
  engine.reset();
  eng::remove_log_sink(sink);
  events.close();
  return exit_code;
}

}  // namespace desktop
