/*
 * Boots an engine on a headless backend, feeds it input and time, and keeps the log lines and
 * scene changes that come out. Each touch call feeds the input and then runs a step, so the engine
 * has stepped past it on return. The finders all filter one walk of the top scene's tree, so they
 * see nothing below the top scene.
 */
#include "support/driver.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/host.h"
#include "engine/input/input.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"

namespace {

// mkdtemp writes the final name into the pattern's own buffer, which is why the string is not
// const. On failure the result is "", which leaves the settings in memory only.
std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tobrella-test-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) return made;
  return "";
}

// A parent is stored before its children, so the finders that take front() return the outermost,
// earliest match.
void walk(eng::Node* n, const std::function<bool(const eng::Node*)>& pred, std::vector<eng::Node*>& out) {
  if (!n) return;
  if (pred(n)) out.push_back(n);
  for (eng::Node* c : n->children()) walk(c, pred, out);
}

}  // namespace

Driver::Driver() : Driver(Options{}) {}

Driver::Driver(Options o) : options_(std::move(o)) {
  eng::set_log_to_stderr(options_.log_to_stderr);
  log_sink_ = eng::add_log_sink([this](const std::string& tag, const std::string& text) {
    logs_.push_back(LogLine{tag, text});
  });

  eng::EngineConfig config;
  config.seed = options_.seed;
  config.window_pixels = options_.device;
  config.resource_paths = options_.extra_resource_paths;
#ifdef TB_ASSET_DIR
  // Added last, so the caller's extra folders come earlier in the search list.
  if (options_.built_assets) config.resource_paths.push_back(TB_ASSET_DIR);
#endif
  // A folder given by the caller wins over temp_settings. temp_dir_ then stays empty, so the
  // destructor does not delete the caller's folder.
  if (options_.temp_settings && options_.settings_dir.empty()) {
    temp_dir_ = make_temp_dir();
    options_.settings_dir = temp_dir_;
  }
  config.settings_dir = options_.settings_dir;

  auto backend = std::make_unique<eng::HeadlessBackend>();
  // The raw pointer must be taken before the move below empties the unique_ptr.
  backend_ = backend.get();
  engine_ = std::make_unique<eng::Engine>(std::move(backend), std::move(config));
  backend_->set_clock([e = engine_.get()] { return e->time(); });
  engine_->stage().add_observer([this](eng::SceneOp op, eng::Scene* top_scene) {
    changes_.push_back(SceneChange{op, top_scene ? top_scene->class_name() : std::string(), engine_->time()});
  });

  host::install(&host_);
  if (options_.before_boot) options_.before_boot(*engine_);
  Reset_Globals();
  Register_All_Scenes();
}

// The application shuts down while the engine and host still exist. The log sink outlives the
// engine, so lines logged during its teardown still reach logs_. The host is uninstalled only if
// it is still this driver's own.
Driver::~Driver() {
  Application::host_shutdown();
  if (host::current() == &host_) host::install(nullptr);
  engine_.reset();
  eng::remove_log_sink(log_sink_);
  eng::set_log_to_stderr(true);
  if (!temp_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp_dir_, ec);
  }
}

bool Driver::launch() { return Application::host_start().launch(); }

void Driver::start(const std::string& class_name) { start(Make_Scene(class_name)); }

void Driver::start(std::unique_ptr<eng::Scene> scene) {
  if (stage().depth() == 0)
    stage().run_first(std::move(scene));
  else
    stage().replace(std::move(scene));
}

void Driver::step(std::uint64_t n) { engine_->run_steps(n); }

// Rounds to whole steps: 0.5 s gives 30, while 0.004 s is 0.24 of a step and gives none.
void Driver::advance(double seconds) {
  if (seconds <= 0) return;
  step(static_cast<std::uint64_t>(std::llround(seconds * 60.0)));
}

double Driver::time() const { return engine_->time(); }
std::uint64_t Driver::steps() const { return engine_->steps(); }

// Each press takes a new id, and touch_move and touch_up reuse the latest one, so the driver
// follows one finger at a time.
void Driver::touch_down(eng::Vec2 p) {
  ++touch_id_;
  if (on_feed) on_feed("began", p);
  engine_->input().touch_down(touch_id_, p);
  step();
}

void Driver::touch_move(eng::Vec2 p) {
  if (on_feed) on_feed("moved", p);
  engine_->input().touch_move(touch_id_, p);
  step();
}

void Driver::touch_up(eng::Vec2 p) {
  if (on_feed) on_feed("ended", p);
  engine_->input().touch_up(touch_id_, p);
  step();
}

// Down and up are both fed before a single step, whereas touch_down followed by touch_up takes
// two.
void Driver::tap(float x, float y) {
  ++touch_id_;
  if (on_feed) {
    on_feed("began", {x, y});
    on_feed("ended", {x, y});
  }
  engine_->input().touch_down(touch_id_, {x, y});
  engine_->input().touch_up(touch_id_, {x, y});
  step();
}

void Driver::tap(const eng::Node* node) {
  if (node) tap(node->world_box().center());
}

// With path (0,0), (100,0), (100,50) and 0.05 s, total is 150 and there are 3 moves, at distances
// 50, 100 and 150: (50,0), (100,0), (100,50). The press and the lift add one step each, so 5 steps
// run. Even a zero duration makes one move.
void Driver::drag(const std::vector<eng::Vec2>& path, double seconds) {
  if (path.empty()) return;
  touch_down(path.front());
  float total = 0;
  for (std::size_t i = 1; i < path.size(); ++i) total += path[i].distance(path[i - 1]);
  const long moves = std::max(1L, std::lround(seconds * 60.0));
  for (long m = 1; m <= moves; ++m) {
    float along = total * static_cast<float>(m) / static_cast<float>(moves);
    // Stays the last point if rounding carries along past the final segment or if all points
    // coincide. The seg > 0 test keeps zero-length segments out of the division.
    eng::Vec2 p = path.back();
    for (std::size_t i = 1; i < path.size(); ++i) {
      float seg = path[i].distance(path[i - 1]);
      if (along <= seg && seg > 0) {
        p = path[i - 1] + (path[i] - path[i - 1]) * (along / seg);
        break;
      }
      along -= seg;
    }
    touch_move(p);
  }
  touch_up(path.back());
}

void Driver::press_back() {
  engine_->input().key_released(eng::kKeyBack);
  step();
}

eng::Scene* Driver::top() const { return engine_->stage().top(); }

std::string Driver::top_class() const {
  eng::Scene* s = top();
  return s ? s->class_name() : std::string();
}

std::vector<std::string> Driver::scene_stack() const {
  std::vector<std::string> out;
  for (eng::Scene* s : engine_->stage().stack()) out.push_back(s ? s->class_name() : std::string());
  return out;
}

std::vector<std::string> Driver::scene_history() const {
  std::vector<std::string> out;
  for (const SceneChange& c : changes_) out.push_back(c.class_name);
  return out;
}

std::vector<eng::Node*> Driver::find_all(const std::function<bool(const eng::Node*)>& pred) const {
  std::vector<eng::Node*> out;
  walk(top(), pred, out);
  return out;
}

eng::Node* Driver::find_name(const std::string& name) const {
  auto all = find_all([&](const eng::Node* n) { return n->name() == name; });
  return all.empty() ? nullptr : all.front();
}

eng::Node* Driver::find_tag(int tag) const {
  auto all = find_all([&](const eng::Node* n) { return n->tag() == tag; });
  return all.empty() ? nullptr : all.front();
}

std::vector<eng::Node*> Driver::find_kind(const std::string& kind) const {
  return find_all([&](const eng::Node* n) { return kind == n->kind(); });
}

eng::Sprite* Driver::find_picture(const std::string& picture) const {
  auto all = find_all([&](const eng::Node* n) {
    auto* s = dynamic_cast<const eng::Sprite*>(n);
    return s && s->picture() == picture;
  });
  // The cast holds because the predicate accepted only sprites.
  return all.empty() ? nullptr : static_cast<eng::Sprite*>(all.front());
}

std::size_t Driver::live_nodes() { return eng::Engine::live_nodes(); }

std::vector<std::string> Driver::sounds_since(std::size_t first) const {
  std::vector<std::string> all = sounds();
  // A count at or past the end gives an empty list and keeps the start iterator in range. With 5
  // sounds and first = 3, the last two are returned.
  if (first >= all.size()) return {};
  return std::vector<std::string>(all.begin() + static_cast<long>(first), all.end());
}

// Compares the whole text and ignores the tag, so part of a line does not match.
bool Driver::logged(const std::string& text) const {
  for (const LogLine& l : logs_)
    if (l.text == text) return true;
  return false;
}
