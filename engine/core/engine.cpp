#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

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
      settings_(config.settings_store ? std::move(config.settings_store)
                                      : Settings::file_store(config.settings_dir)),
      files_(config.files ? std::move(config.files)
                          : std::make_shared<const FolderSource>(config.resource_paths)),
      random_(config.seed),
      window_pixels_(config.window_pixels) {
  g_current = this;
  reset_log_once();
  backend_->set_files(&files_);
  backend_->set_design_size(design_size_);
  input_ = std::make_unique<Input>();
  scheduler_ = std::make_unique<Scheduler>();
  actions_ = std::make_unique<ActionRunner>();
  stage_ = std::make_unique<Stage>();
  // A scene's pictures are read while the transition that brings it runs, not on first sight.
  hold_frames_ = std::max(0, config.hold_frames_for_pictures);
  stage_->add_observer([this](SceneOp op, Scene* s) {
    if (s && (op == SceneOp::Run || op == SceneOp::Replace || op == SceneOp::Push)) {
      backend_->preload(pictures_of(*s));
      if (op != SceneOp::Run && stage_->transition_seconds() <= 0.0f) hold_left_ = hold_frames_;
    }
  });
}

std::vector<PictureUse> Engine::pictures_of(const Node& root) {
  std::vector<PictureUse> uses;
  std::unordered_map<std::string, std::size_t> index;
  auto note = [&](const std::string& name, Size drawn) {
    if (name.empty() || name[0] == '@') return;
    auto [it, added] = index.emplace(name, uses.size());
    if (added) uses.push_back({name, {0, 0}});
    Size& d = uses[it->second].drawn;
    d = {std::max(d.w, drawn.w), std::max(d.h, drawn.h)};
  };
  // What shows now, in drawing order, with the size each picture is drawn at: the design units a
  // whole picture's width and height span, from each triangle's positions against its picture
  // coordinates.
  DrawList list;
  root.draw_tree(list, Affine::identity());
  for (const DrawCmd& cmd : list.cmds) {
    if (cmd.kind != DrawCmd::Kind::Triangles || cmd.texture.empty()) continue;
    Size drawn{0, 0};
    const std::size_t end = std::min<std::size_t>(cmd.first + cmd.count, list.vertices.size());
    for (std::size_t i = cmd.first; i + 3 <= end; i += 3) {
      const DrawVertex &a = list.vertices[i], &b = list.vertices[i + 1], &c = list.vertices[i + 2];
      const float du1 = b.u - a.u, dv1 = b.v - a.v, du2 = c.u - a.u, dv2 = c.v - a.v;
      const float det = du1 * dv2 - du2 * dv1;
      if (std::fabs(det) < 1e-9f) continue;
      const float dx1 = b.x - a.x, dy1 = b.y - a.y, dx2 = c.x - a.x, dy2 = c.y - a.y;
      // Positions per unit of u and per unit of v.
      const float xu = (dx1 * dv2 - dx2 * dv1) / det, yu = (dy1 * dv2 - dy2 * dv1) / det;
      const float xv = (dx2 * du1 - dx1 * du2) / det, yv = (dy2 * du1 - dy1 * du2) / det;
      drawn.w = std::max(drawn.w, std::sqrt(xu * xu + yu * yu));
      drawn.h = std::max(drawn.h, std::sqrt(xv * xv + yv * yv));
    }
    note(cmd.texture, drawn);
  }
  // Then what may show later (hidden nodes, pressed buttons): at a size not known yet, so such a
  // picture is kept whole even where it is also drawn small now.
  std::vector<std::string> names;
  std::vector<std::pair<const Node*, bool>> todo{{&root, false}};
  while (!todo.empty()) {
    const auto [n, parent_hidden] = todo.back();
    todo.pop_back();
    const bool hidden = parent_hidden || !n->visible();
    names.clear();
    n->list_pictures(names);
    for (const std::string& name : names) {
      const bool known = index.count(name) > 0;
      note(name, {0, 0});
      if (hidden || !known) uses[index[name]].drawn = {0, 0};
    }
    const auto& kids = n->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back({*it, hidden});
  }
  return uses;
}

Engine::~Engine() {
  // Scenes and removed nodes go while the engine is still whole: their destructors cancel their
  // timers, actions and listeners here.
  stage_.reset();
  empty_graveyard();
  backend_->set_files(nullptr);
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
  if (seconds > 0.0) {
    pending_time_ += std::min(seconds, kMaxFrameSeconds);
    // How long a display frame lasts, smoothed (a 30 Hz display runs two steps a frame).
    display_frame_seconds_ =
        0.75 * display_frame_seconds_ + 0.25 * std::clamp(seconds, kStepSeconds, 4.0 * kStepSeconds);
  }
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

void Engine::set_design_resolution(Size s) {
  design_size_ = s;
  backend_->set_design_size(s);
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
  coming_list_.clear();
  stage_->draw(draw_list_, &coming_list_);
  if (overlay_) overlay_(draw_list_, *backend_);
  auto present = [this](const DrawList& list) {
    if (coming_list_.cmds.empty()) {
      backend_->present(list);
    } else {
      // The display frames left before it shows (at least this one).
      const int frames =
          std::max(1, static_cast<int>(std::lround(stage_->coming_seconds_left() / display_frame_seconds_)));
      backend_->present_with_coming(list, coming_list_, frames);
    }
  };
  held_last_ = false;
  if (hold_frames_ == 0) {
    present(draw_list_);
    return;
  }
  // While the new scene's pictures are read, and then while it is painted ahead, the frame
  // before it stays: the first frame that shows it does not paint it all at once.
  if (hold_left_ > 0 && !shown_list_.cmds.empty() &&
      (backend_->pictures_pending() || backend_->painting_ahead())) {
    --hold_left_;
    held_last_ = true;
    backend_->present_holding(shown_list_, draw_list_);
    return;
  }
  hold_left_ = 0;
  present(draw_list_);
  std::swap(shown_list_, draw_list_);  // kept for holding; the next frame reuses the other's room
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
