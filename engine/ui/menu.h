#pragma once
// A menu: a widget that holds picture items and fires the item the finger is lifted on.
//
// The menu itself is a plain point (content size 0); its items are its children, placed in the
// menu's space. A touch is taken when it begins on a visible, enabled item (the front-most one
// when items overlap). That item shows its pressed picture while the finger is on it, and its
// call-back runs when the finger is lifted on it. Lifting elsewhere, even on another item of the
// menu, fires nothing (a slip from "no" onto "yes" must not count as "yes").
// A disabled menu takes no touches; its items keep their look.
#include <functional>
#include <memory>
#include <string>

#include "engine/input/widget.h"

namespace eng {

class MenuItem : public Node {
 public:
  using Callback = std::function<void(MenuItem*)>;

  static std::unique_ptr<MenuItem> make(const std::string& normal, const std::string& pressed = "",
                                        Callback cb = {});
  MenuItem();

  // Replacing the normal picture resets the content size to that picture's size.
  void set_normal_picture(const std::string& picture);
  void set_pressed_picture(const std::string& picture);
  const std::string& normal_picture() const { return normal_; }
  const std::string& pressed_picture() const { return pressed_picture_; }

  void set_callback(Callback cb) { callback_ = std::move(cb); }
  void activate();  // runs the call-back (what a release on the item does)

  bool enabled() const { return enabled_; }
  void set_enabled(bool e) { enabled_ = e; }
  bool pressed() const { return pressed_; }

  bool hit(Vec2 world) const;

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  const char* kind() const override { return "MenuItem"; }

 private:
  friend class Menu;
  std::string normal_;
  std::string pressed_picture_;
  bool normal_missing_ = false;
  bool pressed_missing_ = false;
  Callback callback_;
  bool enabled_ = true;
  bool pressed_ = false;
};

class Menu : public Widget {
 public:
  static std::unique_ptr<Menu> make();
  Menu();

  // Adds an item (same as add(); kept for readability at call sites).
  MenuItem* add_item(std::unique_ptr<MenuItem> item, int z = 0) { return add(std::move(item), z); }

  // The visible, enabled item at a world point (front-most first), or null.
  MenuItem* item_at(Vec2 world) const;

  bool on_touch_began(const Touch& t) override;
  void on_touch_moved(const Touch& t) override;
  void on_touch_ended(const Touch& t) override;
  void on_touch_cancelled(const Touch& t) override;

  const char* kind() const override { return "Menu"; }

 private:
  Weak<MenuItem> active_;
  int touch_id_ = -1;
};

}  // namespace eng
