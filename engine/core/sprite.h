#pragma once
// A node that shows a picture file. Content size is the picture's pixel size; anchor (0.5, 0.5).
// A missing picture is drawn as a visible placeholder (and logged once per file name).
#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Sprite : public Node {
 public:
  static std::unique_ptr<Sprite> make(const std::string& picture);
  // An empty sprite: 0 x 0, draws nothing until it is given a picture.
  static std::unique_ptr<Sprite> make_empty();

  Sprite();
  // Replaces the picture and resets the content size to the new picture's size, so the box
  // follows. An empty name makes the sprite empty again.
  void set_picture(const std::string& picture);
  const std::string& picture() const { return picture_; }
  bool has_picture() const { return !picture_.empty(); }
  // The picture file could not be found or read: the sprite shows the placeholder.
  bool picture_missing() const { return missing_; }
  static constexpr Size kPlaceholderSize{64.0f, 64.0f};

  // Mirrors the picture only; the box and the children are unchanged.
  void set_flip_x(bool f) { flip_x_ = f; }
  bool flip_x() const { return flip_x_; }
  void set_flip_y(bool f) { flip_y_ = f; }
  bool flip_y() const { return flip_y_; }

  // Additive blending (glows, particles).
  void set_additive(bool a) { additive_ = a; }
  bool additive() const { return additive_; }

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  void list_pictures(std::vector<std::string>& out) const override {
    if (!picture_.empty()) out.push_back(picture_);
  }
  const char* kind() const override { return "Sprite"; }

 private:
  std::string picture_;
  bool flip_x_ = false;
  bool flip_y_ = false;
  bool additive_ = false;
  bool missing_ = false;
};

}  // namespace eng
