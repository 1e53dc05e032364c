/*
 * A menu handles touches for its items: it picks the item under a new finger, holds it as the
 * active one and activates it if the finger lifts over it. One finger is followed at a time, and
 * touch_id_ is -1 when there is none. The items keep only their pictures, pressed flag and
 * callback; the menu sets the flag and their draw_self reads it.
 */
#include "engine/ui/menu.h"

#include "engine/ui/picture.h"

namespace eng {

MenuItem::MenuItem() { set_anchor({0.5f, 0.5f}); }

std::unique_ptr<MenuItem> MenuItem::make(const std::string& normal, const std::string& pressed, Callback cb) {
  auto item = std::make_unique<MenuItem>();
  item->set_normal_picture(normal);
  item->set_pressed_picture(pressed);
  item->set_callback(std::move(cb));
  return item;
}

void MenuItem::set_normal_picture(const std::string& picture) {
  normal_ = picture;
  const ui::PictureInfo info = ui::look_up_picture(picture);
  normal_missing_ = info.missing;
  set_content_size(info.size);
}

void MenuItem::set_pressed_picture(const std::string& picture) {
  pressed_picture_ = picture;
  pressed_missing_ = ui::look_up_picture(picture).missing;
}

void MenuItem::activate() {
  if (callback_) {
    // The copy keeps the running callback alive if it calls set_callback on this item.
    Callback cb = callback_;
    cb(this);
  }
}

bool MenuItem::hit(Vec2 world) const {
  const Size s = content_size();
  return Rect{0, 0, s.w, s.h}.contains(to_node(world));
}

void MenuItem::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  const bool show_pressed = pressed_ && !pressed_picture_.empty();
  const Size s = content_size();
  ui::draw_picture(out, show_pressed ? pressed_picture_ : normal_,
                   show_pressed ? pressed_missing_ : normal_missing_, world, Rect{0, 0, s.w, s.h},
                   Rect{0, 0, 1, 1}, color, opacity);
}

Menu::Menu() = default;

std::unique_ptr<Menu> Menu::make() { return std::make_unique<Menu>(); }

MenuItem* Menu::item_at(Vec2 world) const {
  const auto& kids = children();
  // Children are tried from last to first, so where two items overlap the later one gets the
  // touch. Children that are not menu items are skipped.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->visible() && item->enabled() && item->hit(world)) return item;
  }
  return nullptr;
}

bool Menu::on_touch_began(const Touch& t) {
  if (touch_id_ != -1 || !enabled() || !visible_in_tree()) return false;
  MenuItem* item = item_at(t.location);
  if (!item) return false;
  touch_id_ = t.id;
  active_ = item;
  item->pressed_ = true;
  return true;
}

void Menu::on_touch_moved(const Touch& t) {
  if (t.id != touch_id_) return;
  // Only the item first touched can look pressed; sliding onto a neighbour releases it without
  // pressing the other. active_ may be empty here, in which case the move does nothing.
  if (MenuItem* item = active_.get()) item->pressed_ = item_at(t.location) == item;
}

void Menu::on_touch_ended(const Touch& t) {
  if (t.id != touch_id_) return;
  touch_id_ = -1;
  MenuItem* item = active_.get();
  // The touch is forgotten before activate() runs, so the callback finds the menu ready for a new
  // finger, and no member is used after it returns.
  active_ = nullptr;
  if (!item) return;
  item->pressed_ = false;
  if (item_at(t.location) == item && enabled() && visible_in_tree()) item->activate();
}

void Menu::on_touch_cancelled(const Touch& t) {
  if (t.id != touch_id_) return;
  touch_id_ = -1;
  if (MenuItem* item = active_.get()) item->pressed_ = false;
  active_ = nullptr;
}

}  // namespace eng
