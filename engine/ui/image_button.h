#pragma once
// A button made from a picture. While the finger is down on it, it shows its selected picture
// (or the normal one when it has none) and, with press zoom on, draws slightly larger. The zoom
// is a drawing effect only: scale(), the box and actions on the button are untouched.
//
// Touch sequence reported to the callback:
//   Began     finger down inside the button
//   Moved     every move of that finger (inside or not; pressed() tells which)
//   Ended     finger lifted inside the button: the only phase that should trigger anything
//   Cancelled finger lifted outside, the touch was cancelled, or a scrolling list around the
//             button took the drag over
//
// enabled() and bright() are separate: a disabled button takes no touches, a button that is not
// bright is drawn dimmed. A disabled button that is still bright looks exactly like an enabled one.
#include <functional>
#include <memory>
#include <string>

#include "engine/input/widget.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* touch_phase_name(TouchPhase p);

class ImageButton : public Widget {
 public:
  using Callback = std::function<void(ImageButton*, TouchPhase)>;

  // `selected` may be empty: the normal picture is shown while pressed.
  static std::unique_ptr<ImageButton> make(const std::string& normal, const std::string& selected = "");

  ImageButton();

  // Replacing the normal picture resets the content size to the new picture's size.
  void set_normal_picture(const std::string& picture);
  void set_selected_picture(const std::string& picture);
  void set_pictures(const std::string& normal, const std::string& selected);
  const std::string& normal_picture() const { return normal_; }
  const std::string& selected_picture() const { return selected_; }

  // Zoom while pressed (on by default); the factor is the extra size, 0.1 = 10 % larger.
  void set_press_zoom(bool on) { press_zoom_ = on; }
  bool press_zoom() const { return press_zoom_; }
  void set_zoom_factor(float f) { zoom_factor_ = f; }
  float zoom_factor() const { return zoom_factor_; }

  void set_bright(bool b) { bright_ = b; }
  bool bright() const { return bright_; }

  void set_callback(Callback cb) { callback_ = std::move(cb); }

  // Whether a finger is down on the button and currently inside it.
  bool pressed() const { return pressed_; }
  // Whether a finger that began on the button is still down (inside or not).
  bool tracking() const { return tracking_; }

  // Whether a world point lies on the button's box (edges count).
  bool hit(Vec2 world) const;

  bool on_touch_began(const Touch& t) override;
  void on_touch_moved(const Touch& t) override;
  void on_touch_ended(const Touch& t) override;
  void on_touch_cancelled(const Touch& t) override;

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  void list_pictures(std::vector<std::string>& out) const override {
    for (const std::string* p : {&normal_, &selected_})
      if (!p->empty()) out.push_back(*p);
  }
  const char* kind() const override { return "ImageButton"; }

 private:
  void fire(TouchPhase p);

  std::string normal_;
  std::string selected_;
  bool normal_missing_ = false;
  bool selected_missing_ = false;
  bool press_zoom_ = true;
  float zoom_factor_ = 0.1f;
  bool bright_ = true;
  bool pressed_ = false;
  bool tracking_ = false;
  int touch_id_ = -1;
  Callback callback_;
};

}  // namespace eng
