#pragma once
// A bar that shows part of a picture. The content size is always the whole picture's size; only
// the visible part is drawn, cropped (never squashed).
//
// Per axis, with change rate r (0..1) and percentage p (0..100), the visible fraction of the
// picture is f = (1 - r) + r * p / 100. The visible span of length f is centred on the midpoint
// (0 = left/bottom edge, 1 = right/top edge) and pushed back inside the picture, so midpoint 0
// grows from the left (bottom), 1 from the right (top) and 0.5 from the middle outwards.
//
//   midpoint (0, 0.5), rate (1, 0): fills left to right at full height
//   midpoint (0.5, 0), rate (0, 1): fills bottom to top at full width
//
// Progress actions (act::progress_to, act::progress_from_to) drive it through ProgressTarget.
#include <memory>
#include <string>

#include "engine/actions/progress_target.h"
#include "engine/core/node.h"

namespace eng {

class ProgressBar : public Node, public ProgressTarget {
 public:
  static std::unique_ptr<ProgressBar> make(const std::string& picture);
  ProgressBar();

  void set_picture(const std::string& picture);
  const std::string& picture() const { return picture_; }

  void set_midpoint(Vec2 m);
  Vec2 midpoint() const { return midpoint_; }
  void set_bar_change_rate(Vec2 r);
  Vec2 bar_change_rate() const { return rate_; }

  // Clamped to 0..100.
  float percentage() const override { return percentage_; }
  void set_percentage(float p) override;

  // The visible part as fractions of the picture, origin bottom-left, inside [0, 1] x [0, 1].
  Rect visible_fraction() const;
  // The visible part in the bar's own space (design units).
  Rect visible_rect() const;

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  const char* kind() const override { return "ProgressBar"; }

 private:
  std::string picture_;
  bool missing_ = false;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 rate_{1.0f, 0.0f};
  float percentage_ = 0.0f;
};

}  // namespace eng
