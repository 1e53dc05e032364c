#pragma once
// One run of the game inside a phone app: the engine, the application object and the host, driven
// by the activity's callbacks (the natives in native.cpp are thin wrappers of these). Everything
// here runs on the game's thread.
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/host.h"
#include "engine/backend/backend.h"
#include "engine/core/engine.h"

namespace tbjni {

// Touch phases as the activity passes them.
enum TouchPhase { kTouchDown = 0, kTouchMove = 1, kTouchUp = 2, kTouchCancel = 3 };

struct SessionConfig {
  eng::Size pixels{640.0f, 1136.0f};  // the surface size
  std::string assets_dir;             // where the game's files are
  std::string settings_dir;           // "" = settings kept in memory only
  std::uint32_t seed = 1;
};

class Session {
 public:
  // Builds the engine on `backend`, installs `host` and runs the start-up sequence (the loading
  // screen is the first scene). Null, with the reason in *why, when the game cannot start.
  static std::unique_ptr<Session> start(const SessionConfig& config, std::unique_ptr<eng::Backend> backend,
                                        host::Host& host, std::string* why = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A display frame: `seconds` of real time since the last one. Runs the fixed steps now due
  // (Engine::frame: the same clock as every other platform, time away while paused not counted)
  // and draws. Returns the steps run, or -1 once the game has ended (the exit popup's yes on the
  // title screen): the activity then finishes.
  int frame(double seconds);
  // A finger, in surface pixels with the origin at the top-left, as the phone reports it.
  void touch(int id, int phase, float x, float y);
  // The phone's back key.
  void back();
  // The activity went to the background / came back: the clock and the sound stand still in
  // between, and the game goes on where it was.
  void pause();
  void resume();
  bool paused() const { return paused_; }

  eng::Engine& engine() { return *engine_; }

 private:
  Session() = default;
  std::unique_ptr<eng::Engine> engine_;
  host::Host* host_ = nullptr;
  bool paused_ = false;
};

}  // namespace tbjni
