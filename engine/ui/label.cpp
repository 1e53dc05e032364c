/*
 * Keeps a text with its style and turns them into one text command for the backend. Changes that
 * can alter the extent go through measure(), which asks the backend for the size and stores it as
 * the content size. draw_self then builds its quad from that stored size and measures nothing
 * itself.
 */
#include "engine/ui/label.h"

#include "engine/backend/backend.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace eng {

Label::Label() { set_anchor({0.5f, 0.5f}); }

std::unique_ptr<Label> Label::make(const std::string& text, const std::string& font, float size) {
  auto l = std::make_unique<Label>();
  // Text and size are written directly, not through their setters, so that the text is measured
  // once, in set_font, with all three values in place.
  l->text_ = text;
  l->style_.size = size;
  l->set_font(font);  // resolves and measures
  return l;
}

void Label::set_text(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  measure();
}

void Label::set_font(const std::string& font) {
  style_.font = font;
  // A missing font is only logged; the requested name stays in the style and is what the backend
  // receives.
  if (!font.empty() && Engine::exists() && !Engine::get().files().exists(font))
    log_once("engine", "missing font \"" + font + "\", using the default font");
  measure();
}

void Label::set_font_size(float size) {
  style_.size = size;
  measure();
}

void Label::set_outline(Color c, float width) {
  style_.outline = c;
  style_.outline_width = width;
  measure();
}

void Label::set_bold(bool b) {
  style_.bold = b;
  measure();
}

void Label::measure() {
  // Without an engine there is no backend to ask, so the size is zero until a later change
  // measures again. Calling set_text with the same text does not, as it returns early.
  if (text_.empty() || !Engine::exists()) {
    set_content_size({0.0f, 0.0f});
    return;
  }
  set_content_size(Engine::get().backend().text_size(style_.font, style_, text_));
}

void Label::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  if (text_.empty()) return;
  const Size s = content_size();
  const Vec2 bl = world.apply(Vec2{0, 0});
  const Vec2 br = world.apply(Vec2{s.w, 0});
  const Vec2 tr = world.apply(Vec2{s.w, s.h});
  const Vec2 tl = world.apply(Vec2{0, s.h});
  // The node's y runs upwards and the picture's v downwards, so the bottom corners have v = 1 and
  // the top ones v = 0.
  const DrawVertex corners[4] = {
      {bl.x, bl.y, 0, 1, color.r, color.g, color.b, opacity},
      {br.x, br.y, 1, 1, color.r, color.g, color.b, opacity},
      {tr.x, tr.y, 1, 0, color.r, color.g, color.b, opacity},
      {tl.x, tl.y, 0, 0, color.r, color.g, color.b, opacity},
  };
  DrawCmd cmd;
  cmd.kind = DrawCmd::Kind::Text;
  cmd.first = static_cast<std::uint32_t>(out.vertices.size());
  cmd.count = 6;
  // The same corner order as the quads of sprites, so a backend can treat both alike.
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int i : kOrder) out.vertices.push_back(corners[i]);
  cmd.text = text_;
  cmd.style = style_;
  out.add(std::move(cmd));
}

}  // namespace eng
