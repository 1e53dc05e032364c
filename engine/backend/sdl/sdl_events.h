#pragma once
// SDL's window and input events in engine terms: the left mouse button or the first finger as
// finger 0 (in design units), Escape / Backspace / the back key, focus and visibility as
// background and foreground, and the renderer's losses passed on to whoever repaints.
#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/backend/events.h"
#include "engine/backend/sdl/sdl_screen.h"

namespace eng::sdl {

class EventTranslator {
 public:
  explicit EventTranslator(const Screen& s) : screen(s) {}
  // The renderer's render targets lost their pixels / the whole device was reset.
  std::function<void()> on_targets_reset;
  std::function<void()> on_device_reset;
  // The window was shown again, uncovered or changed: what its screen held may be gone.
  std::function<void()> on_screen_damaged;

  void translate(const SDL_Event& e, std::vector<BackendEvent>& out);

 private:
  const Screen& screen;
  bool mouse_down = false;
  bool finger_down = false;
  SDL_FingerID finger = 0;
  Vec2 last_touch;
  bool in_background = false;
};

}  // namespace eng::sdl
