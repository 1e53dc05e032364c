/*
 * Follows one finger from press to lift and reports each step to the callback. on_touch_began
 * claims the finger by storing its id, and the later handlers ignore a touch with another id until
 * an end or a cancel releases it. Each handler updates the state first and calls fire() last, so
 * the callback sees the finished state. draw_self only reads that state to choose the picture, the
 * drawn box and the tint.
 */
#include "engine/ui/image_button.h"

#include "engine/ui/picture.h"

namespace eng {

const char* touch_phase_name(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  return "?";
}

ImageButton::ImageButton() { set_anchor({0.5f, 0.5f}); }

std::unique_ptr<ImageButton> ImageButton::make(const std::string& normal, const std::string& selected) {
  auto b = std::make_unique<ImageButton>();
  b->set_pictures(normal, selected);
  return b;
}

void ImageButton::set_normal_picture(const std::string& picture) {
  normal_ = picture;
  const ui::PictureInfo info = ui::look_up_picture(picture);
  normal_missing_ = info.missing;
  set_content_size(info.size);
}

void ImageButton::set_selected_picture(const std::string& picture) {
  selected_ = picture;
  selected_missing_ = ui::look_up_picture(picture).missing;
}

void ImageButton::set_pictures(const std::string& normal, const std::string& selected) {
  set_normal_picture(normal);
  set_selected_picture(selected);
}

bool ImageButton::hit(Vec2 world) const {
  const Size s = content_size();
  // The point is taken into the button's own space first, so the test is against the plain content
  // box. The press zoom is not part of it: a pressed button has the same touch area as a resting
  // one.
  return Rect{0, 0, s.w, s.h}.contains(to_node(world));
}

void ImageButton::fire(TouchPhase p) {
  if (callback_) {
    // The call-back may replace itself (set_callback) while it runs; keep this one alive.
    Callback cb = callback_;
    cb(this, p);
  }
}

bool ImageButton::on_touch_began(const Touch& t) {
  // While one finger is tracked a second one is refused, so touch_id_ always names the finger that
  // began the press.
  if (tracking_ || !enabled() || !visible_in_tree() || !hit(t.location)) return false;
  tracking_ = true;
  pressed_ = true;
  touch_id_ = t.id;
  fire(TouchPhase::Began);
  return true;
}

void ImageButton::on_touch_moved(const Touch& t) {
  if (!tracking_ || t.id != touch_id_) return;
  // Sliding out releases the pressed look but keeps tracking; sliding back in presses the button
  // again.
  pressed_ = hit(t.location);
  fire(TouchPhase::Moved);
}

void ImageButton::on_touch_ended(const Touch& t) {
  if (!tracking_ || t.id != touch_id_) return;
  // A button switched off or hidden while the finger was down does not fire.
  const bool inside = hit(t.location) && enabled() && visible_in_tree();
  tracking_ = false;
  pressed_ = false;
  touch_id_ = -1;
  fire(inside ? TouchPhase::Ended : TouchPhase::Cancelled);
}

void ImageButton::on_touch_cancelled(const Touch& t) {
  if (!tracking_ || t.id != touch_id_) return;
  tracking_ = false;
  pressed_ = false;
  touch_id_ = -1;
  fire(TouchPhase::Cancelled);
}

void ImageButton::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  const bool show_selected = pressed_ && !selected_.empty();
  const std::string& picture = show_selected ? selected_ : normal_;
  const bool missing = show_selected ? selected_missing_ : normal_missing_;
  const Size s = content_size();
  Rect r{0, 0, s.w, s.h};
  if (pressed_ && press_zoom_) {
    // Half the extra size goes on each side, which keeps the centre still. With factor 0.1 a 200 x
    // 100 button is drawn from (-10, -5) with size 220 x 110, centred on (100, 50) as before.
    const float grow = zoom_factor_ * 0.5f;
    r = Rect{-s.w * grow, -s.h * grow, s.w * (1.0f + zoom_factor_), s.h * (1.0f + zoom_factor_)};
  }
  // A button that is not bright is drawn dimmed.
  const Color c = bright_ ? color : ui::modulate(color, Color{128, 128, 128});
  ui::draw_picture(out, picture, missing, world, r, Rect{0, 0, 1, 1}, c, opacity);
}

}  // namespace eng
