#pragma once
// Where the picture goes in the window: the device's shape letterboxed into the renderer's
// output, and the mapping between design units and those pixels.
#include <SDL.h>

#include <algorithm>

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

inline bool same_rect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The smallest rectangle holding both (an empty one adds nothing).
inline SDL_Rect rect_union(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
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
