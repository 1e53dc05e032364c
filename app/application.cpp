#include "app/application.h"

#include "app/globals.h"
#include "app/scene_registry.h"
#include "app/settings_keys.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"

namespace {
Application* g_instance = nullptr;
std::unique_ptr<Application> g_owned;

constexpr float kDesignW = eng::kDesignSize.w;
constexpr float kDesignH = eng::kDesignSize.h;
}  // namespace

Application::Application() {
  g_instance = this;
  // The match puzzle's first picture is drawn once per run, before any scene exists.
  Draw_ObjectValue();
}

Application::~Application() {
  if (g_instance == this) g_instance = nullptr;
}

Application* Application::instance() { return g_instance; }

Application& Application::host_start() {
  g_owned.reset();
  g_owned = std::make_unique<Application>();
  eng::log("main", "Tobrella native start-up: application created");
  return *g_owned;
}

void Application::host_shutdown() { g_owned.reset(); }

void Application::Fit_Screen(eng::Size pixels) {
  float W = pixels.w;
  float H = pixels.h;
  if (!(W > 0.0f) || !(H > 0.0f)) {
    // A window that reports no size would give infinite scales; lay out for the design size.
    eng::log("main", "window size %gx%g unusable, fitting for 640x1136", static_cast<double>(W),
             static_cast<double>(H));
    W = kDesignW;
    H = kDesignH;
  }
  // Vertical stretch over horizontal stretch of the exact-fit design resolution.
  const float r = (H * kDesignW) / (W * kDesignH);
  if (r > 1.0f) {
    Max_ScaleX = 1.0f;
    Max_ScaleY = 1.0f / r;
  } else {
    Max_ScaleX = r;
  }
  Max_Gap_HEIGHT = (1.0f / Max_ScaleY - 1.0f) * kDesignH * 0.5f;
  Max_Gap_WIDTH = (1.0f / Max_ScaleX - 1.0f) * kDesignW * 0.5f;
}

void Application::Write_First_Run_Defaults(eng::Settings& settings) {
  bool changed = false;
  if (!settings.get_bool(kFirst_Time_Key)) {
    settings.set_bool(kFirst_Time_Key, true);
    settings.set_bool(kSound_On_Key, true);
    settings.set_bool(kMusic_On_Key, true);
    changed = true;
  } else {
    // An older run may have died after storing "First_Time" but before a switch: the child
    // never turned that switch off, so it is on.
    for (const char* key : {kSound_On_Key, kMusic_On_Key}) {
      if (!settings.has(key)) {
        settings.set_bool(key, true);
        changed = true;
      }
    }
  }
  // One write: a kill at any moment leaves all of the defaults or none of them.
  if (changed) settings.flush();
}

bool Application::launch() {
  eng::Engine& engine = eng::Engine::get();

  // The view ("Tobrella") and its surface belong to the backend, which the program created
  // before the engine; the frame interval is the engine's fixed 1/60 s step and there is no
  // frame-rate display to turn off.
  Device_SIZE = engine.window_pixels();
  engine.set_design_resolution(eng::Size{kDesignW, kDesignH});
  Fit_Screen(Device_SIZE);

  eng::Settings& settings = engine.settings();
  Write_First_Run_Defaults(settings);

  eng::Audio& audio = engine.audio();
  // The music plays for the whole run; switching it off only turns the volume down.
  audio.play_music("MainBgSound.mp3", true);
  Apply_Music_Switch();
  audio.set_effects_volume(settings.get_bool(kSound_On_Key) ? 1.0f : kEffects_Volume_Off);

  Register_All_Scenes();
  engine.stage().run_first(Make_Scene("Loading_Screen"));
  return true;
}

void Application::enter_background() { eng::Engine::get().stop_loop(); }

void Application::enter_foreground() { eng::Engine::get().start_loop(); }
