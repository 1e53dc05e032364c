/*
 * Inverts affine transforms and finds the bounds of transformed rectangles.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace eng {

Affine Affine::inverse(bool* ok) const {
  const float det = determinant();
  // Scale 0 (or a vanishingly small one) has no inverse; callers treat it as "never hits".
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
    if (ok) *ok = false;
    // This matrix sends ordinary points to (-1e30, -1e30), so callers that ignore ok still miss.
    return {0, 0, 0, 0, -1e30f, -1e30f};
  }
  if (ok) *ok = true;
  const float id = 1.0f / det;
  Affine r;
  r.a = d * id;
  r.b = -b * id;
  r.c = -c * id;
  r.d = a * id;
  r.tx = (c * ty - d * tx) * id;
  r.ty = (b * tx - a * ty) * id;
  return r;
}

// Rotation or negative scale can swap corners, so all four are compared: x from 0 to 10 scaled by
// -1 gives origin -10, width 10.
Rect Affine::apply(const Rect& r) const {
  const Vec2 p[4] = {apply(Vec2{r.min_x(), r.min_y()}), apply(Vec2{r.max_x(), r.min_y()}),
                     apply(Vec2{r.max_x(), r.max_y()}), apply(Vec2{r.min_x(), r.max_y()})};
  float lx = p[0].x, hx = p[0].x, ly = p[0].y, hy = p[0].y;
  for (int i = 1; i < 4; ++i) {
    lx = std::min(lx, p[i].x);
    hx = std::max(hx, p[i].x);
    ly = std::min(ly, p[i].y);
    hy = std::max(hy, p[i].y);
  }
  return Rect{lx, ly, hx - lx, hy - ly};
}

}  // namespace eng
