#pragma once
// A line (or lines, split at '\n') of text in a font file (TrueType or OpenType). Lines are
// centred on each other. The content size is the measured size of the text, so anchors and
// boxes work as for sprites; anchor (0.5, 0.5) by default. Changing the text, font or style
// re-measures it.
#include <memory>
#include <string>

#include "engine/core/draw.h"
#include "engine/core/node.h"

namespace eng {

class Label : public Node {
 public:
  // `font` is a font file name as the game names it ("MyriadPro-Regular.otf"); `size` in design units.
  static std::unique_ptr<Label> make(const std::string& text, const std::string& font, float size);
  Label();

  void set_text(const std::string& text);
  const std::string& text() const { return text_; }

  void set_font(const std::string& font);
  const std::string& font() const { return style_.font; }
  void set_font_size(float size);
  float font_size() const { return style_.size; }

  void set_fill(Color c) { style_.fill = c; }
  Color fill() const { return style_.fill; }
  // Outline around the glyphs; width 0 = none.
  void set_outline(Color c, float width);
  Color outline() const { return style_.outline; }
  float outline_width() const { return style_.outline_width; }
  void set_bold(bool b);
  bool bold() const { return style_.bold; }

  const TextStyle& style() const { return style_; }

  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  const char* kind() const override { return "Label"; }

 private:
  void measure();
  std::string text_;
  TextStyle style_;
};

}  // namespace eng
