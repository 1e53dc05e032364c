#include "engine/backend/sdl/sdl_screen.h"

#include <algorithm>
#include <cmath>

namespace eng::sdl {

// The picture area inside the window: the device's aspect ratio, centred, bars around it.
SDL_Rect Screen::viewport() const {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const PixelRect r = letterbox(ow, oh, device);
  return {r.x, r.y, r.w, r.h};
}

Xform Screen::frame_xform() const {
  const SDL_Rect vp = viewport();
  return Xform{DesignToPixels::over({vp.x, vp.y, vp.w, vp.h}, design)};
}

// ---- events --------------------------------------------------------------------------
Vec2 Screen::window_to_design(float px, float py) const {
  SDL_Rect vp = viewport();
  // Mouse positions are in window coordinates; the renderer may have more pixels (HiDPI).
  if (window) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (ww > 0 && wh > 0) {
      px = px * ow / ww;
      py = py * oh / wh;
    }
  }
  const Size d = design;
  return {(px - vp.x) / vp.w * d.w, (1.0f - (py - vp.y) / vp.h) * d.h};
}

}  // namespace eng::sdl
