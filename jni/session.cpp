/*
 * Carries one game from start-up to shutdown on top of the engine, the host and the Application
 * object. start builds the engine, installs the host, resets the globals and launches the
 * application; after that frame steps and draws, while touch and back feed the engine's input.
 * While paused_ is set no steps run and input is dropped.
 */
#include "jni/session.h"

#include <cmath>

#include "app/application.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/stage.h"
#include "engine/input/input.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"

namespace tbjni {

std::unique_ptr<Session> Session::start(const SessionConfig& config, std::unique_ptr<eng::Backend> backend,
                                        host::Host& host, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::unique_ptr<Session> {
    eng::log("jni", "the game cannot start: %s", reason.c_str());
    if (why) *why = reason;
    return nullptr;
  };
  if (!backend) return fail("no backend");
  if (eng::Engine::exists()) return fail("another engine is running in this process");

  // The constructor is private, out of make_unique's reach, hence the plain new.
  std::unique_ptr<Session> s(new Session());
  eng::EngineConfig ec;
  ec.seed = config.seed;
  ec.window_pixels = config.pixels;
  ec.settings_dir = config.settings_dir;
  if (!config.assets_dir.empty()) ec.resource_paths.push_back(config.assets_dir);
  s->engine_ = std::make_unique<eng::Engine>(std::move(backend), ec);
  s->host_ = &host;
  host::install(&host);

  // A fresh run, as a new process would start it: an activity that is created again in the same
  // process must not inherit the last run's globals. The reset draws from the random source, so
  // it is seeded again to play exactly as the desktop does with the same seed.
  Reset_Globals();
  s->engine_->random().seed(config.seed);
  // On failure s is destroyed on return, and its destructor shuts the application down and takes
  // the host out again.
  if (!Application::host_start().launch()) return fail("the start-up sequence failed");
  return s;
}

// The application shuts down while its engine and host still exist. The host is uninstalled only
// if it is still this session's, so one installed since stays.
Session::~Session() {
  Application::host_shutdown();
  if (host::current() == host_) host::install(nullptr);
  engine_.reset();
}

int Session::frame(double seconds) {
  if (engine_->stage().ended()) return -1;
  if (paused_) return 0;
  const int n = engine_->frame(seconds);
  // The steps just run may have ended the game; the caller then learns it in this same frame and
  // nothing is drawn.
  if (engine_->stage().ended()) return -1;
  engine_->render();
  return n;
}

void Session::touch(int id, int phase, float x, float y) {
  if (paused_) return;
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const eng::Vec2 p = engine_->pixels_to_design({x, y});
  eng::Input& in = engine_->input();
  switch (phase) {
    case kTouchDown:
      in.touch_down(id, p);
      break;
    case kTouchMove:
      in.touch_move(id, p);
      break;
    case kTouchUp:
      in.touch_up(id, p);
      break;
    case kTouchCancel:
      in.touch_cancel(id);
      break;
    default:
      eng::log("jni", "touch with unknown phase %d ignored", phase);
  }
}

void Session::back() {
  if (!paused_) engine_->input().key_released(eng::kKeyBack);
}

void Session::pause() {
  // A repeated pause does nothing, so enter_background and enter_foreground stay paired.
  if (paused_) return;
  paused_ = true;
  if (Application* app = Application::instance()) app->enter_background();
  engine_->audio().pause_all();
}

void Session::resume() {
  if (!paused_) return;
  paused_ = false;
  if (Application* app = Application::instance()) app->enter_foreground();
  engine_->audio().resume_all();
}

}  // namespace tbjni
