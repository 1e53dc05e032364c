// The kept layer with a hole: in the software renderer, for scenes where something low in the
// list keeps changing. The kept layer holds only the commands from the bottom up to the first
// one that changed, so a character that breathes just above the room's background (the wash
// basin), or a hint hand that bobs in the middle of the classroom's furniture, leaves everything
// above it to be painted again every frame. Most of that does not touch what moves.
//
// So the scene is cut into units (a command, or a clip or mask with all it holds), and the units
// that changed, with every unit above them that overlaps one of them (and so on up), are "loose";
// the others are painted once, in their order, into a screen-sized texture. Each frame copies it
// and paints the loose units on top, in their order. That is the same picture as painting
// everything: a unit left in the texture and drawn above a loose one touches none of the loose
// units' pixels, so which of the two comes first does not matter; those beneath come first
// either way. The texture stands while its units are the same and none of them lies above a
// loose unit that now overlaps it; loose units may change, come and go freely.
#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/sdl_painter.h"
#include "engine/platform/log.h"

namespace eng::sdl {
namespace {

// Made once the units it holds cover this many screens (one copy of the screen is what it costs
// each frame).
constexpr double kWorthScreens = 1.5;
constexpr double kCutGain = 0.1;
// What lies above the highest unit that changed is loose from the start when it costs at most
// this many screens.
constexpr double kLooseTop = 0.1;

bool overlap(const SDL_Rect& a, const SDL_Rect& b) { return intersect(a, b).w > 0; }

// A changing unit's pixels, with room to move a little before the texture must be painted again.
SDL_Rect widen(const SDL_Rect& r, const SDL_Rect& view) {
  if (r.w <= 0 || r.h <= 0) return r;
  const int dx = std::max(16, r.w / 8), dy = std::max(16, r.h / 8);
  return intersect(SDL_Rect{r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy}, view);
}

}  // namespace

void Painter::make_units(const std::vector<CmdKey>& k, std::size_t from, std::size_t n,
                         std::vector<Unit>& out) {
  out.clear();
  for (std::size_t i = from; i < n;) {
    Unit u;
    u.begin = i;
    // A unit ends where no clip or mask is open.
    while (i < n) {
      u.box = rect_union(u.box, k[i].box);
      u.area += k[i].area;
      if (k[i++].level) break;
    }
    u.end = i;
    out.push_back(u);
  }
}

bool Painter::same_unit(const DrawList& a, const std::vector<CmdKey>& ka, const Unit& ua, const DrawList& b,
                        const std::vector<CmdKey>& kb, const Unit& ub) {
  if (ua.end - ua.begin != ub.end - ub.begin) return false;
  for (std::size_t i = 0; i < ua.end - ua.begin; ++i) {
    const std::size_t x = ua.begin + i, y = ub.begin + i;
    const SDL_Rect &p = ka[x].box, &q = kb[y].box;
    if (p.x != q.x || p.y != q.y || p.w != q.w || p.h != q.h || !same_cmd(a, x, ka[x], b, y, kb[y]))
      return false;
  }
  return true;
}

bool Painter::paint_cut(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                        std::size_t from, int out_w, int out_h) {
  const std::size_t n = list.cmds.size();
  // A fade's veil is one more unit, on top of all (this renderer blends it as any quad): a scene
  // fading out stays on its texture, the veil loose over it.
  make_units(keys, from, n, units);
  const double screen = static_cast<double>(base_clip.w) * base_clip.h;
  if (screen <= 0.0 || units.empty()) return false;
  const bool same_frame = cut && cut_w == out_w && cut_h == out_h && cut_from == from &&
                          same_xform(xf, cut_xf) && same_rect(base_clip, cut_clip);
  if (!same_frame) cut_ok = false;

  // What painting this frame costs through the kept layer: what lies above the part of it that
  // still holds (or that the frame before has in common with this one).
  std::size_t held = layer_holds(list, xf, base_clip, from, out_w, out_h);
  if (have_prev && prev_w == out_w && prev_h == out_h && same_xform(xf, prev_rec.xf) && prev_rec.from == from)
    held =
        std::max(held, common_run(list, keys, from, prev_rec.list, prev_rec.keys, prev_rec.from, n - from));
  double layered = screen;  // its copy
  for (std::size_t i = from + held; i < n; ++i) layered += keys[i].area;

  // Does the texture still stand? Its units must all be here, in their order; any other unit
  // is loose, and must not overlap a unit of the texture above it.
  auto fits = [&](double& loose_area) {
    loose.assign(units.size(), 1);
    std::size_t j = 0;
    auto next_kept = [&] {
      while (j < cut_units.size() && !cut_in[j]) ++j;
    };
    next_kept();
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (j < cut_units.size() && same_unit(list, keys, units[i], cut_list, cut_keys, cut_units[j])) {
        loose[i] = 0;
        ++j;
        next_kept();
      }
    }
    if (j < cut_units.size()) return false;
    loose_area = screen;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (!loose[i]) continue;
      loose_area += units[i].area;
      for (std::size_t m = i + 1; m < units.size(); ++m)
        if (!loose[m] && overlap(units[i].box, units[m].box)) return false;
    }
    return true;
  };
  auto paint_loose = [&] {
    paint_on_cut(list, xf, into, base_clip, &base_clip, n);
    ++stats.cut_uses;
  };

  double loose_area = 0.0;
  if (cut_ok) {
    if (fits(loose_area)) {
      cut_fits = true;
      cut_short = false;
      if (loose_area >= layered) return false;
      paint_loose();
      return true;
    }
    cut_ok = false;
    if (cut_short) cut_wait = kCutWait;
  }
  if (cut_wait > 0) {
    --cut_wait;
    return false;
  }

  // A new texture, when what changed since the frame before is a small part of the frame: the
  // units that changed, and those above that overlap them.
  if (!have_prev || prev_w != out_w || prev_h != out_h || !same_xform(xf, prev_rec.xf) ||
      prev_rec.from != from)
    return false;
  make_units(prev_rec.keys, prev_rec.from, prev_rec.list.cmds.size(), prev_units);
  loose.assign(units.size(), 0);
  // The units the frame before has in the same order are the same; the others changed (a
  // sprite that moves is one changed unit, one that appears one more; one that went is simply
  // not in the texture). A changed one is given room to move.
  std::size_t j = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::size_t k = j;
    while (k < prev_units.size() && k - j <= 2 &&
           !same_unit(list, keys, units[i], prev_rec.list, prev_rec.keys, prev_units[k]))
      ++k;
    if (k < prev_units.size() && k - j <= 2) {
      j = k + 1;
    } else {
      loose[i] = 1;
      SDL_Rect was{0, 0, 0, 0};
      if (j < prev_units.size() && units.size() == prev_units.size()) was = prev_units[j++].box;
      units[i].box = widen(rect_union(units[i].box, was), base_clip);
    }
  }
  if (std::none_of(loose.begin(), loose.end(), [](char c) { return c != 0; })) return false;
  // A popup opening grows from nothing over everything but the few buttons drawn above it; the
  // first frame it reached one of them in the texture would end it. So when what lies above the
  // highest unit that changed is cheap, all of it is loose from the start.
  std::size_t top = units.size();
  while (top > 0 && !loose[top - 1]) --top;
  double above = 0.0;
  for (std::size_t i = top; i < units.size(); ++i) above += units[i].area;
  if (above <= kLooseTop * screen)
    std::fill(loose.begin() + static_cast<std::ptrdiff_t>(top), loose.end(), 1);
  // Everything above a loose unit that overlaps it is loose too.
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (!loose[i]) continue;
    for (std::size_t m = i + 1; m < units.size(); ++m)
      if (!loose[m] && overlap(units[i].box, units[m].box)) loose[m] = 1;
  }
  double kept_area = 0.0, loose_now = screen;
  for (std::size_t i = 0; i < units.size(); ++i) (loose[i] ? loose_now : kept_area) += units[i].area;
  // Worth it when the texture holds a good deal and the frames after it cost clearly less (by a
  // tenth of the screen at least).
  if (kept_area < kWorthScreens * screen || loose_now + kCutGain * screen > layered) return false;
  // From here on the units' boxes are where they are, not where they may go.
  make_units(keys, from, n, units);
  screen_target(cut, cut_w, cut_h, out_w, out_h, "the layer with a hole");
  if (!cut) return false;
  clear_target(cut.get());
  for (std::size_t i = 0; i < units.size();) {
    if (loose[i]) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < units.size() && !loose[e]) ++e;
    paint_cmds(list, xf, cut.get(), base_clip, units[i].begin, units[e - 1].end);
    i = e;
  }
  cut_list = list;
  cut_keys = keys;
  cut_units = units;
  cut_in.assign(units.size(), 0);
  for (std::size_t i = 0; i < units.size(); ++i) cut_in[i] = loose[i] ? 0 : 1;
  cut_from = from;
  cut_xf = xf;
  cut_clip = base_clip;
  cut_ok = true;
  cut_fits = true;
  ++stats.cut_builds;
  cut_short = true;
  paint_loose();
  return true;
}

// When the texture holds this frame (a popup stands open, its shade and box loose over the room
// in the texture), the kept layer the frame settles into is the texture with the loose units on
// top: the same pixels as painting them all, as the frames on the texture show.
bool Painter::layer_from_cut(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip,
                             std::size_t end) {
  if (!cut_fits || !cut || !layer) return false;
  for (std::size_t i = 0; i < units.size(); ++i)
    if (!loose[i] && units[i].end > end) return false;
  paint_on_cut(list, xf, layer.get(), base_clip, nullptr, end);
  ++stats.cut_taken;
  return true;
}

// The texture copied into `into` (`copy` of it, null for all), and the runs of loose units that
// end by command `end` painted over it.
void Painter::paint_on_cut(const DrawList& list, const Xform& xf, SDL_Texture* into,
                           const SDL_Rect& base_clip, const SDL_Rect* copy, std::size_t end) {
  SDL_SetRenderTarget(renderer, into);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetTextureBlendMode(cut.get(), SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer, cut.get(), copy, copy);
  for (std::size_t i = 0; i < units.size() && units[i].begin < end;) {
    if (!loose[i]) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < units.size() && loose[e] && units[e].end <= end) ++e;
    if (e == i) break;
    paint_cmds(list, xf, into, base_clip, units[i].begin, units[e - 1].end);
    i = e;
  }
}

}  // namespace eng::sdl
