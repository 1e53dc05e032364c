#include "engine/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/action_runner.h"
#include "engine/backend/backend.h"
#include "engine/core/scheduler.h"
#include "engine/platform/log.h"

namespace eng {

namespace detail {
extern std::size_t g_live_nodes;
}

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(std::unique_ptr<Backend> backend, EngineConfig config)
    : backend_(std::move(backend)),
      settings_(config.settings_dir),
      random_(config.seed),
      window_pixels_(config.window_pixels) {
  g_current = this;
  reset_log_once();
  for (const auto& p : config.resource_paths) files_.add_search_path(p);
  input_ = std::make_unique<Input>();
  scheduler_ = std::make_unique<Scheduler>();
  actions_ = std::make_unique<ActionRunner>();
  stage_ = std::make_unique<Stage>();
}

Engine::~Engine() {
  // Scenes and removed nodes go while the engine is still whole: their destructors cancel their
  // timers, actions and listeners here.
  stage_.reset();
  empty_graveyard();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::get() {
  if (!g_current) {
    std::fprintf(stderr, "eng::Engine::get() called with no engine\n");
    std::abort();
  }
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

Stage& Engine::stage() { return *stage_; }
Input& Engine::input() { return *input_; }
Audio& Engine::audio() { return backend_->audio(); }
Settings& Engine::settings() { return settings_; }
Files& Engine::files() { return files_; }
Random& Engine::random() { return random_; }
UrlOpener& Engine::url() { return url_; }
Backend& Engine::backend() { return *backend_; }
Scheduler& Engine::scheduler() { return *scheduler_; }
ActionRunner& Engine::actions() { return *actions_; }

int Engine::frame(double seconds) {
  if (!loop_running_) {
    pending_time_ = 0.0;
    return 0;
  }
  if (seconds > 0.0) pending_time_ += std::min(seconds, kMaxFrameSeconds);
  int n = 0;
  while (pending_time_ >= kStepSeconds && n < kMaxStepsPerFrame) {
    if (before_step_ && !before_step_()) return n;
    // The hook may have sent the game to the background.
    if (!loop_running_) break;
    run_step();
    pending_time_ -= kStepSeconds;
    ++n;
    if (stage_->ended()) break;
  }
  if (n == kMaxStepsPerFrame || !loop_running_) pending_time_ = 0.0;
  return n;
}

void Engine::run_steps(std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i) frame(kStepSeconds);
}

void Engine::run_step() {
  ++steps_;
  scheduler_->begin_step();
  // 1. input queued since the last step
  input_->deliver();
  // 2. due timers, then per-frame updates
  scheduler_->tick(kStep);
  // 3. actions
  actions_->tick(kStep);
  // 4. a running scene transition
  stage_->advance_transition(kStep);
  scheduler_->end_step();
  // 5. nodes removed during the step
  empty_graveyard();
}

Rect Engine::design_to_pixels(const Rect& r) const {
  const float sx = window_pixels_.w / design_size_.w;
  const float sy = window_pixels_.h / design_size_.h;
  return Rect{r.origin.x * sx, r.origin.y * sy, r.size.w * sx, r.size.h * sy};
}

Vec2 Engine::pixels_to_design(Vec2 px) const {
  const float sx = design_size_.w / window_pixels_.w;
  const float sy = design_size_.h / window_pixels_.h;
  return Vec2{px.x * sx, (window_pixels_.h - px.y) * sy};
}

void Engine::render() {
  draw_list_.clear();
  stage_->draw(draw_list_);
  if (overlay_) overlay_(draw_list_, *backend_);
  backend_->present(draw_list_);
}

std::size_t Engine::live_nodes() { return detail::g_live_nodes; }

void Engine::empty_graveyard() {
  // In the order they were removed; destroying one may bury more, so go until none is left.
  while (!graveyard_.empty()) {
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    for (auto& n : dead) n.reset();
  }
}

void Engine::bury(std::unique_ptr<Node> node) {
  if (node) graveyard_.push_back(std::move(node));
}

}  // namespace eng
