#include "engine/backend/sdl/sdl_screen.h"

#include <algorithm>
#include <cmath>

namespace eng::sdl {

// The picture area inside the window: the device's aspect ratio, centred, bars around it.
SDL_Rect Screen::viewport() const {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  if (ow <= 0 || oh <= 0) return {0, 0, 1, 1};
  const double aspect = static_cast<double>(device.w) / static_cast<double>(device.h);
  int w = ow, h = oh;
  if (static_cast<double>(ow) / oh > aspect) {
    w = static_cast<int>(std::lround(oh * aspect));
  } else {
    h = static_cast<int>(std::lround(ow / aspect));
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return {(ow - w) / 2, (oh - h) / 2, w, h};
}

Xform Screen::frame_xform() const {
  SDL_Rect vp = viewport();
  const Size d = design;
  return {static_cast<float>(vp.x), static_cast<float>(vp.y), vp.w / d.w, vp.h / d.h, d.h};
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
