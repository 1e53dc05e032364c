/*
 * Turns each SDL event into engine events appended to `out`, or into a direct call to one of the
 * repaint callbacks. Mouse and finger share a single touch: while one holds it, the other is
 * ignored until release. The press and background flags last from call to call, so events must be
 * passed in the order SDL gave them. Positions go out in design units, through the screen's
 * mapping.
 */
#include "engine/backend/sdl/sdl_events.h"

#include "engine/platform/log.h"

namespace eng::sdl {

void EventTranslator::translate(const SDL_Event& e, std::vector<BackendEvent>& out) {
  using K = BackendEvent::Kind;
  // Each position sent is remembered, because the lift made when the window goes away has no
  // position of its own.
  auto touch = [&](K k, Vec2 p) {
    last_touch = p;
    out.push_back({k, p});
  };
  auto to_background = [&] {
    // Losing focus, minimising and hiding can follow one another for the same departure; only the
    // first sends Background.
    if (in_background) return;
    // A finger held while the window goes away would otherwise never be lifted.
    if (mouse_down || finger_down) touch(K::TouchUp, last_touch);
    // With the flags cleared, the real release that may arrive later finds nothing pressed and is
    // dropped, so a press is not lifted twice.
    mouse_down = finger_down = false;
    in_background = true;
    out.push_back({K::Background, {}});
  };
  auto to_foreground = [&] {
    if (!in_background) return;
    in_background = false;
    out.push_back({K::Foreground, {}});
  };
  switch (e.type) {
    case SDL_QUIT:
      out.push_back({K::Quit, {}});
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as mouse events, marked SDL_TOUCH_MOUSEID; taking those too
      // would count one finger twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_down) break;
      mouse_down = true;
      touch(K::TouchDown,
            screen.window_to_design(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      // Hovering with no button held sends nothing.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down) break;
      touch(K::TouchMove,
            screen.window_to_design(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down) break;
      mouse_down = false;
      touch(K::TouchUp,
            screen.window_to_design(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (mouse_down) break;
      if (e.type == SDL_FINGERDOWN) {
        if (finger_down) break;  // one finger plays; the others are ignored
        finger_down = true;
        // Moves and lifts count only with this id, so a second finger cannot drag or end the first
        // one's touch.
        finger = e.tfinger.fingerId;
      } else if (!finger_down || e.tfinger.fingerId != finger) {
        break;
      }
      // Finger positions are fractions of the window: x = 0.25 in a window 800 wide is 200 before
      // mapping. The device size stands in when there is no window.
      int ww = static_cast<int>(screen.device.w), wh = static_cast<int>(screen.device.h);
      if (screen.window) SDL_GetWindowSize(screen.window, &ww, &wh);
      Vec2 p = screen.window_to_design(e.tfinger.x * ww, e.tfinger.y * wh);
      if (e.type == SDL_FINGERUP) finger_down = false;
      touch(e.type == SDL_FINGERDOWN ? K::TouchDown : e.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove, p);
      break;
    }
    case SDL_KEYUP:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
          e.key.keysym.sym == SDLK_AC_BACK)
        out.push_back({K::Back, {}});
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (on_screen_damaged) on_screen_damaged();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          to_background();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          to_foreground();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          // The repaint callback runs even if the window never counted as in the background, when
          // to_foreground() sends nothing.
          if (on_screen_damaged) on_screen_damaged();
          to_foreground();
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      to_background();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      to_foreground();
      break;
    case SDL_RENDER_TARGETS_RESET:
      log("sdl", "render targets were reset; repainting canvases");
      if (on_targets_reset) on_targets_reset();
      break;
    case SDL_RENDER_DEVICE_RESET:
      log("sdl", "render device was reset; reloading textures");
      if (on_device_reset) on_device_reset();
      break;
    default:
      break;
  }
}

}  // namespace eng::sdl
