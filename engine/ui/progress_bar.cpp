/*
 * Turns a percentage into the cropped part of a picture that gets drawn. The setters clamp their
 * input, and the span is worked out from midpoint, rate and percentage on each query, so no cached
 * geometry needs refreshing. Drawing uses that span both as picture fractions and scaled to the
 * content size.
 */
#include "engine/ui/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/picture.h"

namespace eng {

namespace {

// NaN and both infinities become 0; std::clamp alone would let NaN through.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The visible span [start, start + f] along one axis.
void span(float rate, float midpoint, float percent, float* start, float* length) {
  const float f = clamp01((1.0f - rate) + rate * percent / 100.0f);
  // With f = 0.4, midpoint 0 gives -0.2, pushed to 0, and midpoint 1 gives 0.8, pushed to 0.6.
  // Since f is within 0..1, the upper bound cannot fall below the lower one, as std::clamp
  // requires.
  const float s = std::clamp(midpoint - f * 0.5f, 0.0f, 1.0f - f);
  *start = s;
  *length = f;
}

}  // namespace

ProgressBar::ProgressBar() { set_anchor({0.5f, 0.5f}); }

std::unique_ptr<ProgressBar> ProgressBar::make(const std::string& picture) {
  auto b = std::make_unique<ProgressBar>();
  b->set_picture(picture);
  return b;
}

void ProgressBar::set_picture(const std::string& picture) {
  picture_ = picture;
  const ui::PictureInfo info = ui::look_up_picture(picture);
  missing_ = info.missing;
  set_content_size(info.size);
}

void ProgressBar::set_midpoint(Vec2 m) { midpoint_ = {clamp01(m.x), clamp01(m.y)}; }

void ProgressBar::set_bar_change_rate(Vec2 r) { rate_ = {clamp01(r.x), clamp01(r.y)}; }

void ProgressBar::set_percentage(float p) {
  percentage_ = std::isfinite(p) ? std::clamp(p, 0.0f, 100.0f) : 0.0f;
}

Rect ProgressBar::visible_fraction() const {
  Rect r;
  span(rate_.x, midpoint_.x, percentage_, &r.origin.x, &r.size.w);
  span(rate_.y, midpoint_.y, percentage_, &r.origin.y, &r.size.h);
  return r;
}

Rect ProgressBar::visible_rect() const {
  const Rect f = visible_fraction();
  const Size s = content_size();
  return Rect{f.origin.x * s.w, f.origin.y * s.h, f.size.w * s.w, f.size.h * s.h};
}

void ProgressBar::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  ui::draw_picture(out, picture_, missing_, world, visible_rect(), visible_fraction(), color, opacity);
}

}  // namespace eng
