#pragma once
// The engine instance: owns the stage, input, timers and actions, services and the backend.
// There is one current engine at a time (Engine::get()); tests make a fresh one per test.
//
// A host drives it with frame(seconds) once per display frame (the headless runner, the tests and
// the benchmarks once per step, with kStepSeconds) and render() whenever it wants a picture.
//
// One step (exactly 1/60 s of game time), in this order:
//   1. deliver queued input (touches, keys), if the loop is running;
//   2. run due timers and per-frame updates, in the order they fall due (ties: order scheduled);
//   3. advance actions;
//   4. advance a running transition;
//   5. destroy nodes removed during the step.
// A timer with delay 0 runs on the next step; a new action takes its first step on the next step.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/math.h"
#include "engine/core/stage.h"
#include "engine/input/input.h"
#include "engine/platform/audio.h"
#include "engine/platform/files.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "engine/platform/url.h"

namespace eng {

class Backend;
struct PictureUse;
class Scheduler;
class ActionRunner;

inline constexpr float kStep = 1.0f / 60.0f;
// The same step in real time, as frame() counts it (exactly one step per frame(kStepSeconds)).
inline constexpr double kStepSeconds = 1.0 / 60.0;
// A frame adds at most this much real time and runs at most this many steps; time beyond that is
// dropped, so a slow machine (or one back from a pause in a debugger) slows the game down
// instead of spiralling.
inline constexpr double kMaxFrameSeconds = 0.25;
inline constexpr int kMaxStepsPerFrame = 8;

struct EngineConfig {
  std::string settings_dir;                       // "" = in-memory settings (unless settings_store is set)
  std::shared_ptr<SettingsStore> settings_store;  // where settings are kept; overrides settings_dir
  std::vector<std::string> resource_paths;        // folders searched in order (unless files is set)
  std::shared_ptr<const FileSource> files;        // where the game's files are read from
  std::uint32_t seed = 1;
  Size window_pixels = kDesignSize;  // the screen size used for fitting
  // A scene that replaces another at once (no transition to read its pictures in) would stall
  // its first frame on them: the frame before it stays on screen instead, up to this many
  // frames, until they are read (and painted ahead, where the backend does that). 0 = off: each
  // frame shows what its step has (tests, headless).
  int hold_frames_for_pictures = 0;
};

class Engine {
 public:
  Engine(std::unique_ptr<Backend> backend, EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& get();
  static bool exists();

  Stage& stage();
  Input& input();
  Audio& audio();
  Settings& settings();
  Files& files();
  Random& random();
  UrlOpener& url();
  Backend& backend();
  Scheduler& scheduler();
  ActionRunner& actions();

  // ---- driving the engine -----------------------------------------------------------------
  // Adds `seconds` of real time and runs the fixed steps now due (see kMaxFrameSeconds and
  // kMaxStepsPerFrame). Returns the steps run. While the loop is stopped nothing runs and no
  // time is kept. The frame also ends after a step that ended the stage, and when the
  // before-step hook says no.
  int frame(double seconds);
  // Called before each step frame() runs: the host queues that step's input here. Returning
  // false skips the step and ends the frame (the host is stopping). Empty = always step.
  void set_before_step(std::function<bool()> hook) { before_step_ = std::move(hook); }
  // Real time still waiting for the next step (less than a step after a frame).
  double time_to_next_step() const { return kStepSeconds - pending_time_; }
  // One fixed step, through frame().
  void step() { frame(kStepSeconds); }
  // `n` fixed steps, each through frame().
  void run_steps(std::uint64_t n);
  std::uint64_t steps() const { return steps_; }
  double time() const { return static_cast<double>(steps_) / 60.0; }

  // Background / foreground: the frame loop stops and restarts without a time jump.
  void stop_loop() { loop_running_ = false; }
  void start_loop() { loop_running_ = true; }
  bool loop_running() const { return loop_running_; }

  // Screen fitting. window_pixels is what the platform reports; the design resolution is
  // stretched to it exactly (exact fit).
  Size window_pixels() const { return window_pixels_; }
  void set_window_pixels(Size s) { window_pixels_ = s; }
  Size design_size() const { return design_size_; }
  void set_design_resolution(Size s);
  // Design units -> screen pixels (exact fit, y measured from the bottom).
  Rect design_to_pixels(const Rect& r) const;
  Vec2 pixels_to_design(Vec2 px_top_left_origin) const;

  // Builds this frame's draw list (the stage, then the overlay) and hands it to the backend.
  void render();
  // Drawn over the stage in every render(), in design units (the desktop program's ad frames).
  // The backend is passed for measuring text.
  using Overlay = std::function<void(DrawList&, Backend&)>;
  void set_overlay(Overlay overlay) { overlay_ = std::move(overlay); }
  // What the last render() painted.
  const DrawList& last_draw_list() const { return hold_frames_ > 0 ? shown_list_ : draw_list_; }
  // Whether the last render() kept the frame before a new scene on screen (see
  // EngineConfig::hold_frames_for_pictures).
  bool held_last_frame() const { return held_last_; }

  // The pictures a node's tree shows now (first, in drawing order, with the size each is drawn
  // at) and may show later, as handed to Backend::preload when a scene comes.
  static std::vector<PictureUse> pictures_of(const Node& root);

  // Total nodes alive (for leak checks and soak reports).
  static std::size_t live_nodes();

  // Keeps a removed node until the end of the current step (so a call-back may remove its own
  // node); outside a step it is destroyed at the end of the next one.
  void bury(std::unique_ptr<Node> node);

 private:
  void run_step();
  void empty_graveyard();
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionRunner> actions_;
  Settings settings_;
  Files files_;
  Random random_;
  UrlOpener url_;
  DrawList draw_list_;
  DrawList shown_list_;   // the frame on screen, while frames may be held
  DrawList coming_list_;  // the scene a fade brings in, before it shows
  int hold_frames_ = 0;   // EngineConfig::hold_frames_for_pictures
  int hold_left_ = 0;
  bool held_last_ = false;
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::function<bool()> before_step_;
  Overlay overlay_;
  double pending_time_ = 0.0;
  double display_frame_seconds_ = kStepSeconds;  // see frame()
  std::uint64_t steps_ = 0;
  bool loop_running_ = true;
  Size window_pixels_;
  Size design_size_ = kDesignSize;
};

}  // namespace eng
