/*
 * Turns a picture name into a content size and textured quads. set_picture() does the file lookup
 * once and settles what draw_self() later reads: the name, the missing flag and the content size.
 * A name that yields no usable picture still leaves something to draw, while an empty name draws
 * nothing.
 */
#include "engine/core/sprite.h"

#include "engine/backend/backend.h"
#include "engine/core/draw.h"
#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {

namespace {

// Transforms the four corners one by one, so a rotation in `world` carries over to the quad. y
// grows upwards while v grows downwards, so the bottom corners take v1.
void quad(DrawList& out, const std::string& texture, const Affine& world, Rect r, float u0, float v0,
          float u1, float v1, Color c, std::uint8_t a, bool additive) {
  // u0/v0 belong to the left/top edge of the picture; v = 0 is the top row.
  const Vec2 bl = world.apply(Vec2{r.min_x(), r.min_y()});
  const Vec2 br = world.apply(Vec2{r.max_x(), r.min_y()});
  const Vec2 tr = world.apply(Vec2{r.max_x(), r.max_y()});
  const Vec2 tl = world.apply(Vec2{r.min_x(), r.max_y()});
  const DrawVertex v[4] = {
      {bl.x, bl.y, u0, v1, c.r, c.g, c.b, a},
      {br.x, br.y, u1, v1, c.r, c.g, c.b, a},
      {tr.x, tr.y, u1, v0, c.r, c.g, c.b, a},
      {tl.x, tl.y, u0, v0, c.r, c.g, c.b, a},
  };
  out.add_quad(texture, v, additive);
}

}  // namespace

Sprite::Sprite() { set_anchor({0.5f, 0.5f}); }

std::unique_ptr<Sprite> Sprite::make(const std::string& picture) {
  auto s = std::make_unique<Sprite>();
  s->set_picture(picture);
  return s;
}

std::unique_ptr<Sprite> Sprite::make_empty() { return std::make_unique<Sprite>(); }

void Sprite::set_picture(const std::string& picture) {
  picture_ = picture;
  missing_ = false;
  if (picture.empty()) {
    set_content_size({0.0f, 0.0f});
    return;
  }
  // Without an engine there are no files to ask: a non-empty name then counts as missing and takes
  // the placeholder size, with nothing logged.
  if (Engine::exists()) {
    Engine& e = Engine::get();
    if (e.files().exists(picture)) {
      // A file that exists but yields no size falls through to the same placeholder as an absent
      // one; only the log text differs.
      if (auto size = e.backend().picture_size(picture)) {
        set_content_size(*size);
        return;
      }
      log_once("engine", unusable_picture_text(e.files(), picture));
    } else {
      log_once("engine", "missing picture \"" + picture + "\", drawing a placeholder");
    }
  }
  missing_ = true;
  set_content_size(kPlaceholderSize);
}

void Sprite::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  if (picture_.empty()) return;
  const Size s = content_size();
  if (missing_) {
    // A loud magenta and black checker, so a missing file is seen at once and never mistaken for art.
    const Color magenta{255, 0, 255};
    const float hw = s.w * 0.5f, hh = s.h * 0.5f;
    // Cells run bottom row first: 0 and 1 at y = 0, 2 and 3 at y = hh, so 0 and 3 lie on a
    // diagonal. At 64 x 64 each cell is 32 x 32. The node's colour is ignored here, its opacity is
    // not.
    for (int i = 0; i < 4; ++i) {
      const float x = (i % 2) * hw, y = (i / 2) * hh;
      const bool pink = (i == 0 || i == 3);
      quad(out, "", world, Rect{x, y, hw, hh}, 0, 0, 1, 1, pink ? magenta : kBlack, opacity, false);
    }
    return;
  }
  float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
  if (flip_x_) std::swap(u0, u1);
  if (flip_y_) std::swap(v0, v1);
  quad(out, picture_, world, Rect{0, 0, s.w, s.h}, u0, v0, u1, v1, color, opacity, additive_);
}

}  // namespace eng
