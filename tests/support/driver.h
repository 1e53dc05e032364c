#pragma once
// The game test driver: boots the game headless with a recording host, an in-memory (or
// temporary-folder) settings store, a seeded random source and audio that records what plays.
//
//   Driver d;                 // engine, host, fresh globals, every scene registered
//   d.launch();               // the start-up sequence, as the host would run it
//   d.advance(5.0);           // 300 steps of 1/60 s
//   d.tap(320, 568);
//   EXPECT_EQ(d.top_class(), "MainScreen");
//
// One Driver per test; it replaces the current engine and host while it lives.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/recording_host.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/core/stage.h"
#include "engine/platform/audio.h"

class Driver {
 public:
  struct Options {
    eng::Size device{640.0f, 1136.0f};  // the screen size the fitting sees
    std::uint32_t seed = 1;
    // Settings folder; "" = in memory only. temp_settings makes a fresh temporary folder.
    std::string settings_dir;
    bool temp_settings = false;
    bool log_to_stderr = false;
    // Folders searched for files before the generated assets.
    std::vector<std::string> extra_resource_paths;
    // Whether the generated assets (TB_ASSET_DIR) are searched after those; off for a run that
    // brings its own copy of them (with files taken out, say).
    bool built_assets = true;
    // Runs before Reset_Globals / Register_All_Scenes, e.g. to preset settings.
    std::function<void(eng::Engine&)> before_boot;
  };

  struct SceneChange {
    eng::SceneOp op;
    std::string class_name;  // the new top scene ("" when the stack became empty)
    double time;             // engine time
  };
  struct LogLine {
    std::string tag;
    std::string text;
  };

  Driver();
  explicit Driver(Options o);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // ---- starting --------------------------------------------------------------------------------
  // The host's native start-up and the application's launch sequence (first scene included).
  bool launch();
  // Runs (or replaces the running scene with) the named scene, built through the scene registry.
  void start(const std::string& class_name);
  // Runs a scene made by the caller.
  void start(std::unique_ptr<eng::Scene> scene);

  // ---- time ------------------------------------------------------------------------------------
  void step(std::uint64_t n = 1);
  // Advances by `seconds`, in whole steps of 1/60 s (rounded to the nearest step).
  void advance(double seconds);
  double time() const;
  std::uint64_t steps() const;

  // ---- input (design units) -------------------------------------------------------------------
  void tap(float x, float y);
  void tap(eng::Vec2 p) { tap(p.x, p.y); }
  // Taps the centre of a node's box on screen.
  void tap(const eng::Node* node);
  void touch_down(eng::Vec2 p);
  void touch_move(eng::Vec2 p);
  void touch_up(eng::Vec2 p);
  // Finger down at path[0], moved along the path at an even speed with one move per step for
  // `seconds`, lifted at the last point.
  void drag(const std::vector<eng::Vec2>& path, double seconds);
  void press_back();
  // Sees every touch as it is fed (phase "began", "moved" or "ended"), before the input switch
  // can drop it: what a finger did, not only what the game took.
  std::function<void(const char* phase, eng::Vec2 p)> on_feed;

  // ---- looking at the game ---------------------------------------------------------------------
  eng::Scene* top() const;
  std::string top_class() const;
  std::vector<std::string> scene_stack() const;
  const std::vector<SceneChange>& scene_changes() const { return changes_; }
  // Class names of the scenes that became top, in order (run, replace, push and pop).
  std::vector<std::string> scene_history() const;

  // Searches the top scene's tree (depth first, draw order).
  eng::Node* find_name(const std::string& name) const;
  eng::Node* find_tag(int tag) const;
  std::vector<eng::Node*> find_kind(const std::string& kind) const;
  eng::Sprite* find_picture(const std::string& picture) const;
  std::vector<eng::Node*> find_all(const std::function<bool(const eng::Node*)>& pred) const;
  // The first node of type T in the top scene (the scene's layer class, say), or null.
  template <class T>
  T* find() const {
    for (eng::Node* n : find_all([](const eng::Node* x) { return dynamic_cast<const T*>(x) != nullptr; }))
      return dynamic_cast<T*>(n);
    return nullptr;
  }
  // A member of the top scene's layer of type L: d.member(&Loading_Screen::Loading_Bar).
  template <class L, class M>
  M* member(M* L::*field) const {
    L* layer = find<L>();
    return layer ? layer->*field : nullptr;
  }
  // Nodes alive in the whole engine.
  static std::size_t live_nodes();

  // ---- what came out ---------------------------------------------------------------------------
  std::vector<std::string> sounds() const { return audio().effect_files(); }
  // Sounds played since the given count of sounds().
  std::vector<std::string> sounds_since(std::size_t first) const;
  std::vector<std::string> host_calls() const { return host_.methods(); }
  const std::vector<LogLine>& logs() const { return logs_; }
  bool logged(const std::string& text) const;

  // ---- parts -----------------------------------------------------------------------------------
  eng::Engine& engine() { return *engine_; }
  eng::Stage& stage() { return engine_->stage(); }
  eng::Settings& settings() { return engine_->settings(); }
  eng::RecordingAudio& audio() const { return backend_->recording_audio(); }
  eng::HeadlessBackend& backend() { return *backend_; }
  RecordingHost& host() { return host_; }
  const Options& options() const { return options_; }

 private:
  Options options_;
  eng::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
  RecordingHost host_;
  std::vector<SceneChange> changes_;
  std::vector<LogLine> logs_;
  int log_sink_ = -1;
  std::string temp_dir_;
  int touch_id_ = 0;
};
