#pragma once
// The application object the host (or the desktop program) creates. The engine must already
// exist; launch() runs the start-up sequence and the first scene.
#include <memory>

#include "engine/core/math.h"

namespace eng {
class Settings;
}

class Application {
 public:
  Application();
  ~Application();
  // The start-up sequence; returns success.
  bool launch();
  // Background / foreground: stop and restart the frame loop only.
  void enter_background();
  void enter_foreground();

  static Application* instance();

  // The host's native start-up: destroys the previous application object, if any, makes a new
  // one and writes the start-up line with the tag "main". The object lives until the next
  // host_start() or host_shutdown().
  static Application& host_start();
  static void host_shutdown();

  // The window the game asks for: its name and the drawing surface (8 bits per colour channel
  // and alpha, 24-bit depth, 8-bit stencil, no multisampling).
  static constexpr const char* kViewName = "Tobrella";
  struct SurfaceFormat {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int samples = 0;
  };
  static SurfaceFormat surface_format() { return {}; }

  // The screen fitting for a window of `pixels`: writes Max_ScaleX, Max_ScaleY, Max_Gap_WIDTH and
  // Max_Gap_HEIGHT from Device_SIZE-like input. Max_ScaleY is left as it stands on screens that
  // are wider in proportion than the design (launch starts from 1).
  static void Fit_Screen(eng::Size pixels);

  // The first-run defaults ("First_Time", "SoundOn", "MusicOn" all true), stored in one write.
  // A store that has "First_Time" but lacks a switch gets that switch on.
  static void Write_First_Run_Defaults(eng::Settings& settings);
};
