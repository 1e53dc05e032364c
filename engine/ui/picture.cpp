/*
 * Resolves a picture name to a size and a missing flag, and turns rectangles of pictures into
 * quads in a draw list. The caller passes the flag from the lookup back in when drawing, so
 * drawing does no file lookup and only chooses between one textured quad and a four-quad checker.
 */
#include "engine/ui/picture.h"

#include "engine/backend/backend.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng::ui {

PictureInfo look_up_picture(const std::string& name) {
  if (name.empty()) return {};
  if (Engine::exists()) {
    Engine& e = Engine::get();
    if (e.files().exists(name)) {
      if (auto size = e.backend().picture_size(name)) return {*size, false};
      log_once("engine", unusable_picture_text(e.files(), name));
    } else {
      log_once("engine", "missing picture \"" + name + "\", drawing a placeholder");
    }
  }
  // Reached without an engine (nothing is logged then), for a missing file, and for a file whose
  // size the backend cannot give.
  return {Sprite::kPlaceholderSize, true};
}

namespace {

void quad(DrawList& out, const std::string& texture, const Affine& world, Rect r, Rect frac, Color c,
          std::uint8_t a, bool additive) {
  const float u0 = frac.min_x(), u1 = frac.max_x();
  // Fractions count up from the bottom edge but v counts down from the top, so both ends flip: y
  // from 0 to 0.25 gives v_top 0.75 and v_bottom 1.
  const float v_top = 1.0f - frac.max_y(), v_bottom = 1.0f - frac.min_y();
  const Vec2 bl = world.apply(Vec2{r.min_x(), r.min_y()});
  const Vec2 br = world.apply(Vec2{r.max_x(), r.min_y()});
  const Vec2 tr = world.apply(Vec2{r.max_x(), r.max_y()});
  const Vec2 tl = world.apply(Vec2{r.min_x(), r.max_y()});
  const DrawVertex v[4] = {
      {bl.x, bl.y, u0, v_bottom, c.r, c.g, c.b, a},
      {br.x, br.y, u1, v_bottom, c.r, c.g, c.b, a},
      {tr.x, tr.y, u1, v_top, c.r, c.g, c.b, a},
      {tl.x, tl.y, u0, v_top, c.r, c.g, c.b, a},
  };
  out.add_quad(texture, v, additive);
}

}  // namespace

void draw_picture(DrawList& out, const std::string& name, bool missing, const Affine& world, Rect local,
                  Rect frac, Color color, std::uint8_t alpha, bool additive) {
  if (name.empty() || local.size.w <= 0.0f || local.size.h <= 0.0f) return;
  if (!missing) {
    quad(out, name, world, local, frac, color, alpha, additive);
    return;
  }
  // The same magenta and black checker as a sprite with a missing picture.
  const Color magenta{255, 0, 255};
  const float hw = local.size.w * 0.5f, hh = local.size.h * 0.5f;
  // The column is i % 2 and the row i / 2, counted from the bottom-left, so cells 0 and 3 form the
  // magenta diagonal. The checker fills all of the local rectangle whatever frac is.
  for (int i = 0; i < 4; ++i) {
    const float x = local.min_x() + static_cast<float>(i % 2) * hw;
    const float y = local.min_y() + static_cast<float>(i / 2) * hh;
    const bool pink = (i == 0 || i == 3);
    quad(out, "", world, Rect{x, y, hw, hh}, Rect{0, 0, 1, 1}, pink ? magenta : kBlack, alpha, false);
  }
}

Color modulate(Color a, Color b) {
  // Adding 127 rounds to the nearest value, and 255 leaves the other channel unchanged: 255 * 200
  // + 127 = 51127, and 51127 / 255 is 200.
  auto ch = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

void append(DrawList& dst, const DrawList& src) {
  // Taken before the insert, while the size is still the index of the first appended vertex. With
  // 8 vertices present, a command starting at 4 then starts at 12.
  const auto base = static_cast<std::uint32_t>(dst.vertices.size());
  dst.vertices.insert(dst.vertices.end(), src.vertices.begin(), src.vertices.end());
  for (DrawCmd c : src.cmds) {
    c.first += base;
    dst.cmds.push_back(std::move(c));
  }
}

}  // namespace eng::ui
