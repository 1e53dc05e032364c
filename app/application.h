#pragma once
// The application object the host (or the desktop program) creates. The engine must already
// exist; launch() runs the start-up sequence and the first scene.
#include <memory>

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
};
