// The game in a browser page. The page (web/page/) fetches the program and the files into the
// in-memory file system, sizes the canvas and calls main() with the options of its address;
// from then on the browser's animation frames drive the fixed-step loop, and the page's pointer
// and key events come in through the tb_* functions below. In test mode nothing moves until
// the test asks for steps.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/scene_registry.h"
#include "bridge/host.h"
#include "bridge/parental_gate.h"
#include "desktop/event_log.h"
#include "desktop/script.h"
#include "engine/backend/web/web_audio.h"
#include "engine/backend/web/web_backend.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "web/web_host.h"
#include "web/web_settings.h"

// In web/tobrella_library.js.
extern "C" {
void tb_page_ended();
int tb_open_page(const char* url);
}

namespace {

constexpr const char* kAssetDir = "/assets";
// While files are still arriving the game goes no further than the loading screen's last step
// (it hands over to the title screen after exactly 5 s), so no later screen misses a picture.
constexpr std::uint64_t kHoldStep = 5 * 60 - 1;

struct Options {
  std::uint32_t seed = 0;
  bool seed_given = false;
  std::string level_order;
  bool test = false;
  bool flip = false;
  std::string net = "auto";  // auto (navigator.onLine), on, off
  std::string events;        // path of the events file in the page's memory, "" = none
  std::string start;         // first scene instead of the loading screen (testers)
  eng::Size device{640.0f, 1136.0f};
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto eq = a.find('=');
    const std::string key = a.substr(0, eq), value = eq == std::string::npos ? "" : a.substr(eq + 1);
    if (key == "--seed") {
      o.seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
      o.seed_given = true;
    } else if (key == "--level-order") {
      o.level_order = value;
    } else if (key == "--test") {
      o.test = true;
    } else if (key == "--flip") {
      o.flip = true;
    } else if (key == "--net") {
      o.net = value;
    } else if (key == "--events") {
      o.events = value;
    } else if (key == "--start") {
      o.start = value;
    } else if (key == "--device") {
      int w = 0, h = 0;
      if (std::sscanf(value.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
        o.device = {static_cast<float>(w), static_cast<float>(h)};
    }
  }
  return o;
}

// Backend diagnostics depend on whether anything is painted: they stay out of the events file.
bool backend_tag(const std::string& tag) { return tag == "web" || tag == "audio"; }

struct Page {
  Options options;
  desktop::EventLog events{[] { return eng::Engine::exists() ? eng::Engine::get().steps() : 0; }};
  web::PageHost page_host;
  std::unique_ptr<desktop::EventHost> tapped_host;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<ParentalGate> gate;
  eng::WebBackend* backend = nullptr;
  int sink = 0;
  bool files_ready = false;
  bool ended = false;
  double last_time = 0.0;
  // Pointer ids of the browser -> touch ids of the game (the lowest free one).
  std::map<int, int> touches;
  std::string reply;  // text handed back to the page by the tb_* functions
};

Page* g_page = nullptr;

// Whether the game may take its next step now: not while the parental gate holds it, and not
// past the loading screen while files are still arriving.
bool may_step() {
  const Page& p = *g_page;
  if (p.ended || (p.gate && p.gate->holds_game())) return false;
  return p.files_ready || p.engine->steps() < kHoldStep;
}

void after_steps() {
  if (!g_page->ended && g_page->engine->stage().ended()) {
    g_page->ended = true;
    tb_page_ended();
  }
}

void render() { g_page->engine->render(); }

// One animation frame of the page: the steps that are due, then the picture.
void frame() {
  Page& p = *g_page;
  const double now = emscripten_get_now() / 1000.0;
  const double dt = now - p.last_time;
  p.last_time = now;
  if (p.ended) return;
  // Time under the parental gate, or waiting for files, is not the game's: it stands still.
  if (may_step()) p.engine->frame(dt);
  after_steps();
  render();
}

}  // namespace

extern "C" {

// ---- input from the page -------------------------------------------------------------------

// phase 0 down, 1 move, 2 up, 3 cancel; x, y in drawing-buffer pixels from the canvas's top left.
EMSCRIPTEN_KEEPALIVE void tb_pointer(int phase, int pointer, double x, double y) {
  if (!g_page || !g_page->engine) return;
  Page& p = *g_page;
  const eng::Vec2 at = p.backend->buffer_to_design(x, y);
  // Every finger passes the parental gate, which hands the game what is not its own.
  ParentalGate& in = *p.gate;
  if (phase == 0) {
    if (p.touches.count(pointer)) return;
    int id = 0;
    for (bool taken = true; taken; ++id) {
      taken = false;
      for (auto& [ptr, t] : p.touches) taken |= t == id;
      if (!taken) break;
    }
    p.touches[pointer] = id;
    in.touch_down(id, at);
    return;
  }
  auto it = p.touches.find(pointer);
  if (it == p.touches.end()) return;
  const int id = it->second;
  if (phase == 1) {
    in.touch_move(id, at);
  } else if (phase == 2) {
    in.touch_up(id, at);
    p.touches.erase(it);
  } else {
    in.touch_cancel(id);
    p.touches.erase(it);
  }
}

// Escape, Backspace or the browser's back.
EMSCRIPTEN_KEEPALIVE void tb_back() {
  if (g_page && g_page->gate) g_page->gate->key_released(eng::kKeyBack);
}

EMSCRIPTEN_KEEPALIVE void tb_visibility(int hidden) {
  if (!g_page || !g_page->engine || !Application::instance()) return;
  if (hidden) {
    // A finger held while the page goes away would otherwise never be lifted.
    for (auto& [ptr, id] : g_page->touches) g_page->gate->touch_cancel(id);
    g_page->touches.clear();
    Application::instance()->enter_background();
  } else {
    Application::instance()->enter_foreground();
    g_page->last_time = emscripten_get_now() / 1000.0;
  }
}

EMSCRIPTEN_KEEPALIVE void tb_resize(int width, int height) {
  if (g_page && g_page->backend) g_page->backend->resize(width, height);
}

// Every file of the game is in the page's file system now.
EMSCRIPTEN_KEEPALIVE void tb_files_ready() {
  if (!g_page) return;
  g_page->files_ready = true;
  if (g_page->backend) g_page->backend->set_files_pending(false);
}

// ---- for tests and benchmarks ----------------------------------------------------------------

// Runs `n` fixed steps (the test mode's clock), then paints once unless `paint` is 0. Returns
// the step count.
EMSCRIPTEN_KEEPALIVE double tb_step(int n, int paint) {
  if (!g_page || !g_page->engine) return 0;
  for (int i = 0; i < n && may_step(); ++i) {
    g_page->engine->frame(eng::kStepSeconds);
    after_steps();
  }
  if (paint) render();
  return static_cast<double>(g_page->engine->steps());
}

// The events file as far as written.
EMSCRIPTEN_KEEPALIVE void tb_flush() { std::fflush(nullptr); }

EMSCRIPTEN_KEEPALIVE void tb_render() {
  if (g_page && g_page->engine) render();
}

EMSCRIPTEN_KEEPALIVE int tb_screenshot(const char* path) {
  if (!g_page || !g_page->engine) return 0;
  g_page->engine->render();
  return g_page->backend->screenshot(path) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* tb_scene() {
  static std::string name;
  name.clear();
  if (g_page && g_page->engine && g_page->engine->stage().top())
    name = g_page->engine->stage().top()->class_name();
  return name.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tb_scenes() {
  static std::string list;
  list.clear();
  for (const std::string& s : Registered_Scenes()) list += (list.empty() ? "" : ",") + s;
  return list.c_str();
}

EMSCRIPTEN_KEEPALIVE double tb_steps() {
  return g_page && g_page->engine ? static_cast<double>(g_page->engine->steps()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE double tb_missing_pictures() {
  return g_page && g_page->backend ? static_cast<double>(g_page->backend->missing_pictures()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE void tb_finish() {
  if (g_page && g_page->backend) g_page->backend->finish();
}

// What a script does when, as the desktop's headless run plays it: one line per input,
// "STEP down|move|up X Y" or "STEP back" (queued before step STEP+1), then "end STEPS", the steps
// the run takes in all. A test feeds these inputs as real browser events. "error ..." for a bad
// script.
EMSCRIPTEN_KEEPALIVE const char* tb_plan(const char* script_text) {
  static std::string out;
  out.clear();
  desktop::Script s = desktop::parse_script(script_text ? script_text : "");
  if (!s.ok()) {
    out = "error " + s.error;
    return out.c_str();
  }
  struct Plan : desktop::ScriptPlayer::Sink {
    std::uint64_t step = 0;
    bool pending = false, quit_requested = false;
    std::string text;
    void add(const char* what, const eng::Vec2* p) {
      text += std::to_string(step) + " " + what;
      if (p) text += " " + desktop::exact(p->x) + " " + desktop::exact(p->y);
      text += "\n";
      pending = true;
    }
    void down(eng::Vec2 p) override { add("down", &p); }
    void move(eng::Vec2 p) override { add("move", &p); }
    void up(eng::Vec2 p) override { add("up", &p); }
    void back() override { add("back", nullptr); }
    void shot(const std::string&) override {}
    void quit() override { quit_requested = true; }
  } plan;
  desktop::ScriptPlayer player(desktop::expand(s.commands));
  for (;; ++plan.step) {
    plan.pending = false;
    if (!plan.quit_requested) player.before_step(plan);
    if (plan.quit_requested || player.finished()) {
      out = plan.text + "end " + std::to_string(plan.step + (plan.pending ? 1 : 0)) + "\n";
      return out.c_str();
    }
    if (plan.step > 100000000) break;
  }
  out = "error the script never ends";
  return out.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  static Page page;
  g_page = &page;
  page.options = parse(argc, argv);
  const Options& o = page.options;

  if (!o.events.empty() && !page.events.open(o.events))
    std::fprintf(stderr, "tobrella: cannot write events file \"%s\"\n", o.events.c_str());
  // From here on every log line is an event too, the settings store's start-up lines included.
  page.sink = eng::add_log_sink([](const std::string& tag, const std::string& text) {
    if (backend_tag(tag)) return;
    g_page->events.write("log", [&](desktop::JsonLine& j) { j.add("tag", tag).add("text", text); });
  });

  eng::WebBackendConfig bc;
  bc.device = o.device;
  bc.flipped_input = o.flip;
  bc.audio = std::make_unique<desktop::EventAudio>(std::make_unique<eng::WebAudio>(), page.events);
  std::string why;
  std::unique_ptr<eng::WebBackend> backend = eng::WebBackend::make(std::move(bc), &why);
  if (!backend) {
    std::fprintf(stderr, "tobrella: %s\n", why.c_str());
    return 1;
  }
  page.backend = backend.get();
  page.backend->set_files_pending(!page.files_ready);

  eng::EngineConfig ec;
  ec.seed = o.seed_given ? o.seed : static_cast<std::uint32_t>(emscripten_get_now() * 1000.0);
  ec.window_pixels = o.device;
  ec.settings_store = std::make_shared<web::BrowserSettingsStore>();
  ec.resource_paths = {kAssetDir};
  page.engine = std::make_unique<eng::Engine>(std::move(backend), ec);
  eng::Engine& engine = *page.engine;

  engine.stage().add_observer([](eng::SceneOp op, eng::Scene* top) {
    g_page->events.write("scene", [&](desktop::JsonLine& j) {
      j.add("class", top ? top->class_name() : std::string()).add("op", eng::scene_op_name(op));
    });
  });
  engine.input().on_touch = [](const char* phase, const eng::Touch& t) {
    g_page->events.write("touch", [&](desktop::JsonLine& j) {
      j.add("phase", phase).add("id", t.id).add("x", t.location.x).add("y", t.location.y);
    });
  };
  engine.input().on_key = [](int code) {
    g_page->events.write("key", [&](desktop::JsonLine& j) { j.add("code", code); });
  };

  // Pages that leave the game (more games, the privacy page) open in a new tab, and only after
  // the parental gate's question. The test mode opens nothing.
  page.gate = std::make_unique<ParentalGate>(
      engine,
      [](const std::string& address) {
        if (g_page->options.test) {
          eng::log("url", "test run: %s not opened", address.c_str());
          return true;
        }
        return tb_open_page(address.c_str()) != 0;
      },
      ec.seed);
  engine.url().open_impl = [](const std::string& address) { return g_page->gate->request(address); };
  engine.set_overlay([](eng::DrawList& list, eng::Backend&) { g_page->gate->draw(list); });
  // A frame stops short where the game must wait (the gate opened, or files are still coming).
  engine.set_before_step([] { return may_step(); });

  page.tapped_host = std::make_unique<desktop::EventHost>(page.page_host, page.events);
  host::install(page.tapped_host.get());

  Application& app = Application::host_start();
  if (!app.launch()) {
    std::fprintf(stderr, "tobrella: the game did not start\n");
    return 1;
  }
  if (!o.start.empty() && Has_Scene(o.start)) engine.stage().replace(Make_Scene(o.start));
  render();

  page.last_time = emscripten_get_now() / 1000.0;
  if (!o.test) emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
