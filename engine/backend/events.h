#pragma once
// What a platform's window and input devices report, already in engine terms. Every backend
// (the SDL desktop, a browser page, a phone host) translates its own events into these; the host
// loop hands them to the game (touches and the back key into Input, background and foreground
// to the application).
#include "engine/core/math.h"

namespace eng {

struct BackendEvent {
  enum class Kind {
    Quit,       // window closed or the process was asked to stop
    TouchDown,  // finger 0 (the left mouse button or the first finger on a touch screen)
    TouchMove,
    TouchUp,
    Back,        // Escape, Backspace or the phone's back key, released
    Background,  // the window lost the focus or was hidden
    Foreground,  // the window got the focus back
  };
  Kind kind = Kind::Quit;
  Vec2 position;  // design units, origin bottom-left (touch events only)
};

}  // namespace eng
