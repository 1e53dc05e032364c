#pragma once
// Where the picture goes in the window: the device's shape letterboxed into the renderer's
// output, and the mapping between design units and those pixels.
#include <SDL.h>

#include "engine/backend/screen_fit.h"
#include "engine/core/math.h"

namespace eng::sdl {

// Design units -> target pixels: x to the right, y flipped (design y grows upwards).
struct Xform : DesignToPixels {
  SDL_FPoint map(float x, float y) const { return {px(x), py(y)}; }
};

inline bool same_xform(const Xform& a, const Xform& b) {
  return a.ox == b.ox && a.oy == b.oy && a.sx == b.sx && a.sy == b.sy && a.h == b.h;
}

inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (!SDL_IntersectRect(&a, &b, &r)) return {a.x, a.y, 0, 0};
  return r;
}

struct Screen {
  SDL_Window* window = nullptr;  // null when painting offscreen
  SDL_Renderer* renderer = nullptr;
  Size device = kDesignSize;  // the screen size used for fitting
  Size design = kDesignSize;  // the engine's design resolution

  // The picture area inside the renderer's output: the device's aspect ratio, centred, bars
  // around it.
  SDL_Rect viewport() const;
  // Design units -> the picture area's pixels.
  Xform frame_xform() const;
  // Window pixels (top-left origin) -> design units, through the picture area.
  Vec2 window_to_design(float px, float py) const;
};

}  // namespace eng::sdl
