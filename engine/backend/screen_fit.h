#pragma once
// Fitting the device's shape into a drawing surface, shared by every backend that paints: the
// picture area is the device's aspect ratio, as large as fits, centred, with bars around it;
// design units map onto it with y flipped (design y grows upwards, pixels grow downwards).
#include <algorithm>
#include <cmath>

#include "engine/backend/backend.h"
#include "engine/core/math.h"

namespace eng {

// The picture area inside an `out_w` x `out_h` surface for a `device`-shaped screen.
inline PixelRect letterbox(int out_w, int out_h, Size device) {
  if (out_w <= 0 || out_h <= 0 || device.w <= 0 || device.h <= 0) return {0, 0, 1, 1};
  const double aspect = static_cast<double>(device.w) / static_cast<double>(device.h);
  int w = out_w, h = out_h;
  if (static_cast<double>(out_w) / out_h > aspect) {
    w = static_cast<int>(std::lround(out_h * aspect));
  } else {
    h = static_cast<int>(std::lround(out_w / aspect));
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// Design units -> target pixels.
struct DesignToPixels {
  float ox = 0, oy = 0, sx = 1, sy = 1, h = kDesignSize.h;

  // The mapping that lays the `design` area over the picture area `vp`.
  static DesignToPixels over(const PixelRect& vp, Size design) {
    return {static_cast<float>(vp.x), static_cast<float>(vp.y), vp.w / design.w, vp.h / design.h, design.h};
  }
  float px(float x) const { return ox + x * sx; }
  float py(float y) const { return oy + (h - y) * sy; }
};

}  // namespace eng
