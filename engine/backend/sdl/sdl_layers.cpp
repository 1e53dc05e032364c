// What a frame keeps from the frame before. A scene's bottom layers (the room, the furniture)
// rarely change while a child plays on top of them, yet on a machine without a graphics card
// blending them costs most of the frame. So the leading commands that are the same as the frame
// before are painted once into a screen-sized texture, and each frame starts with one plain
// copy of it; the rest is painted on top as usual. What an opaque full-screen picture covers
// is not painted at all.
//
// Through a GPU (on a machine without one, OpenGL on the processor) even the part above the
// kept layer is mostly the same from frame to frame: a cloud drifts, a hint hand bobs, a
// button bounces, and everything else stands still. So the frame as painted is kept too, and
// when the commands that differ from the frame before touch only a small part of the screen,
// the kept frame is cleared and painted again only inside a few rectangles around them, then
// copied to the screen. A fade through black darkens every pixel of every frame, but what is
// beneath it changes as little as ever: the veil on top is left out of the frame kept, and the
// copy to the screen is darkened instead. SDL's software renderer draws upright pictures as
// scaled copies, and a copy cut by a clip rectangle can pick other pixels of the picture: there
// frames are painted whole, with the kept layer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/backend/sdl/sdl_painter.h"
#include "engine/backend/sdl/sdl_picture_cache.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/platform/log.h"

namespace eng::sdl {
namespace {

// A kept layer is made once the unchanged commands cover this many screens (one copy of the
// screen is what it costs each frame), and grown when this many more stay the same.
constexpr double kWorthScreens = 1.5;
constexpr double kGrowScreens = 0.5;

static_assert(sizeof(DrawVertex) == 20, "vertices are compared as bytes");

bool same_style(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.size == b.size && a.fill == b.fill && a.outline == b.outline &&
         a.outline_width == b.outline_width && a.bold == b.bold;
}

// The vertices a command draws: [first, first + count) as far as the list has them.
std::size_t drawn_count(const DrawList& l, std::uint32_t first, std::uint32_t count) {
  return first >= l.vertices.size() ? 0 : std::min<std::size_t>(count, l.vertices.size() - first);
}

bool same_vertices(const DrawList& a, std::uint32_t fa, std::uint32_t ca, const DrawList& b, std::uint32_t fb,
                   std::uint32_t cb) {
  const std::size_t na = drawn_count(a, fa, ca), nb = drawn_count(b, fb, cb);
  return na == nb && (na == 0 || std::memcmp(&a.vertices[fa], &b.vertices[fb], na * sizeof(DrawVertex)) == 0);
}

// Whether the command draws something, all of it fully transparent.
bool clear_cmd(const DrawList& l, const DrawCmd& c) {
  const std::size_t n = drawn_count(l, c.first, c.count);
  return n > 0 && Painter::all_clear(l, c.first, n);
}

// The area of triangle (p, q, r) inside the view, in pixels: the triangle cut down to the view
// edge by edge.
double area_inside(SDL_FPoint p, SDL_FPoint q, SDL_FPoint r, const SDL_Rect& view) {
  SDL_FPoint poly[9] = {p, q, r}, next[9];
  int n = 3;
  const float edges[4] = {static_cast<float>(view.x), static_cast<float>(view.y),
                          static_cast<float>(view.x + view.w), static_cast<float>(view.y + view.h)};
  for (int e = 0; e < 4 && n > 0; ++e) {
    // Signed distance inside edge e: x >= left, y >= top, x <= right, y <= bottom.
    auto inside = [&](SDL_FPoint a) {
      return e == 0 ? a.x - edges[0] : e == 1 ? a.y - edges[1] : e == 2 ? edges[2] - a.x : edges[3] - a.y;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const SDL_FPoint a = poly[i], b = poly[(i + 1) % n];
      const float da = inside(a), db = inside(b);
      if (da >= 0) next[m++] = a;
      if ((da >= 0) != (db >= 0)) {
        const float t = da / (da - db);
        next[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      }
    }
    n = m;
    std::copy(next, next + m, poly);
  }
  double twice = 0.0;
  for (int i = 0; i < n; ++i) {
    const SDL_FPoint a = poly[i], b = poly[(i + 1) % n];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(twice) * 0.5;
}

// The pixels a command can touch, from its corners in pixels, `pad` more on each side, within
// the view.
struct Bounds {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  void add(SDL_FPoint p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  SDL_Rect rect(float pad, const SDL_Rect& view) const {
    if (!(x1 >= x0 && y1 >= y0)) return {0, 0, 0, 0};
    // A pixel is drawn when its centre is inside; one more pixel around allows for filtering.
    const float lx = std::max(std::floor(x0 - pad) - 1.0f, static_cast<float>(view.x));
    const float ly = std::max(std::floor(y0 - pad) - 1.0f, static_cast<float>(view.y));
    const float hx = std::min(std::ceil(x1 + pad) + 1.0f, static_cast<float>(view.x + view.w));
    const float hy = std::min(std::ceil(y1 + pad) + 1.0f, static_cast<float>(view.y + view.h));
    if (hx <= lx || hy <= ly) return {0, 0, 0, 0};
    return {static_cast<int>(lx), static_cast<int>(ly), static_cast<int>(hx - lx), static_cast<int>(hy - ly)};
  }
};

// The corners of the triangles, leaving out triangles drawn fully see-through.
SDL_Rect triangle_box(const DrawList& l, std::uint32_t first, std::uint32_t count, const Xform& xf,
                      const SDL_Rect& view) {
  std::size_t n = drawn_count(l, first, count);
  n -= n % 3;
  Bounds b;
  for (std::size_t i = 0; i < n; i += 3) {
    const DrawVertex* v = &l.vertices[first + i];
    if (v[0].a == 0 && v[1].a == 0 && v[2].a == 0) continue;
    for (int k = 0; k < 3; ++k) b.add(xf.map(v[k].x, v[k].y));
  }
  return b.rect(0.0f, view);
}

double rect_area(const SDL_Rect& r) { return static_cast<double>(r.w) * r.h; }

// Pixels the triangles cover within the view.
double triangle_area(const DrawList& l, std::uint32_t first, std::uint32_t count, const Xform& xf,
                     const SDL_Rect& view) {
  std::size_t n = drawn_count(l, first, count);
  n -= n % 3;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; i += 3) {
    const DrawVertex &a = l.vertices[first + i], &b = l.vertices[first + i + 1],
                     &c = l.vertices[first + i + 2];
    if (a.a == 0 && b.a == 0 && c.a == 0) continue;
    sum += area_inside(xf.map(a.x, a.y), xf.map(b.x, b.y), xf.map(c.x, c.y), view);
  }
  return sum;
}

}  // namespace

void Painter::set_fill_saving(bool on) {
  saving = on;
  drop_layer();
  whole.reset();
  have_prev = false;
}

void Painter::drop_layer() {
  layer_count = 0;
  whole_ok = false;
  screen_damaged();  // the window may have changed
  drop_ahead();
  cut_ok = false;
}

void Painter::make_keys(const DrawList& list, const Xform& xf, const SDL_Rect& view, std::vector<CmdKey>& out,
                        std::vector<SDL_Rect>& piece_boxes, std::size_t count) {
  out.assign(std::min(count, list.cmds.size()), CmdKey{});
  int depth = 0, masks_open = 0;
  clip_boxes.assign(1, view);
  piece_boxes.clear();
  const float line_scale = 0.5f * (std::fabs(xf.sx) + std::fabs(xf.sy));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const DrawCmd& c = list.cmds[i];
    CmdKey& k = out[i];
    switch (c.kind) {
      case DrawCmd::Kind::Triangles: {
        // Drawn fully clear (the shade of a popup not open): it shows nothing, and its picture,
        // if it is still being read, is not waited for.
        if (masks_open == 0 && clear_cmd(list, c)) break;
        // Looked up every frame, kept layer or not: what the layer shows stays loaded.
        const Pictures::Picture* p = nullptr;
        k.texture = texture(c.texture, &p);
        if (c.texture.rfind(kCanvasPrefix, 0) == 0) k.generation = canvas_generation;
        k.area = triangle_area(list, c.first, c.count, xf, view);
        // The software renderer draws pictures untrimmed, and has no use for the quads' boxes.
        if (software) {
          k.box = triangle_box(list, c.first, c.count, xf, view);
          break;
        }
        if (c.count == 6 && drawn_count(list, c.first, 6) == 6 && saving && p && !p->opaque) {
          // A picture with see-through margins is drawn trimmed to what shows (see triangles()).
          SDL_Vertex v[6];
          for (int q = 0; q < 6; ++q) v[q] = convert(xf, list.vertices[c.first + q]);
          trim_quad(v, p->w, p->h, p->visible);
          Bounds b;
          bool seen = false;
          for (const SDL_Vertex& q : v) {
            b.add(q.position);
            seen = seen || q.color.a != 0;
          }
          k.box = seen ? b.rect(0.0f, view) : SDL_Rect{0, 0, 0, 0};
        } else {
          k.box = triangle_box(list, c.first, c.count, xf, view);
        }
        // Many small quads in one command (bubbles, sparkles): each has a box of its own for
        // finding what changed.
        const std::size_t n = drawn_count(list, c.first, c.count);
        if (n > 6 && n % 6 == 0 && n / 6 <= kPieceBoxes) {
          k.piece_first = static_cast<std::uint32_t>(piece_boxes.size());
          for (std::size_t q = 0; q < n; q += 6)
            piece_boxes.push_back(triangle_box(list, c.first + static_cast<std::uint32_t>(q), 6, xf, view));
          k.piece_count = static_cast<std::uint32_t>(n / 6);
        }
        break;
      }
      case DrawCmd::Kind::Text:
        if (c.first + 6 <= list.vertices.size()) {
          k.texture = text.texture(renderer, c.style, c.text, std::max(0.01f, std::fabs(xf.sy)));
          k.area = triangle_area(list, c.first, 6, xf, view);
          k.box = triangle_box(list, c.first, 6, xf, view);
        }
        break;
      case DrawCmd::Kind::Lines: {
        const std::size_t n = drawn_count(list, c.first, c.count) & ~std::size_t{1};
        const float width = std::max(1.0f, c.line_width * line_scale);
        Bounds box;
        for (std::size_t v = 0; v < n; v += 2) {
          const DrawVertex &a = list.vertices[c.first + v], &b = list.vertices[c.first + v + 1];
          const SDL_FPoint p = xf.map(a.x, a.y), q = xf.map(b.x, b.y);
          k.area += (std::hypot(q.x - p.x, q.y - p.y) + width) * width;
          box.add(p);
          box.add(q);
        }
        k.box = box.rect(width * 0.5f + 1.0f, view);
        break;
      }
      case DrawCmd::Kind::ClipPush:
        ++depth;
        clip_boxes.push_back(intersect(clip_boxes.back(), to_pixels(c.clip, xf)));
        break;
      case DrawCmd::Kind::MaskBegin:
        ++depth;
        ++masks_open;
        k.masked = true;
        break;
      case DrawCmd::Kind::ClipPop:
        depth = std::max(0, depth - 1);
        if (clip_boxes.size() > 1) clip_boxes.pop_back();
        break;
      case DrawCmd::Kind::MaskEnd:
        depth = std::max(0, depth - 1);
        masks_open = std::max(0, masks_open - 1);
        k.masked = true;
        break;
      case DrawCmd::Kind::MaskContent:
        k.masked = true;
        break;
    }
    k.level = depth == 0;
    k.masked = k.masked || masks_open > 0;
    // What a clip leaves of the command is what it can touch.
    auto clipped = [&](SDL_Rect& r) {
      if (r.w > 0) r = intersect(r, clip_boxes.back());
      if (r.w <= 0 || r.h <= 0) r = SDL_Rect{0, 0, 0, 0};
    };
    clipped(k.box);
    for (std::uint32_t q = 0; q < k.piece_count; ++q) clipped(piece_boxes[k.piece_first + q]);
  }
}

bool Painter::same_cmd(const DrawList& a, std::size_t i, const CmdKey& ka, const DrawList& b, std::size_t j,
                       const CmdKey& kb) {
  const DrawCmd &x = a.cmds[i], &y = b.cmds[j];
  if (x.kind != y.kind || x.additive != y.additive || x.veil != y.veil || ka.texture != kb.texture ||
      ka.generation != kb.generation)
    return false;
  switch (x.kind) {
    case DrawCmd::Kind::Triangles:
      return x.texture == y.texture && same_vertices(a, x.first, x.count, b, y.first, y.count);
    case DrawCmd::Kind::Lines:
      return x.line_width == y.line_width && same_vertices(a, x.first, x.count, b, y.first, y.count);
    case DrawCmd::Kind::Text:
      return x.text == y.text && same_style(x.style, y.style) && same_vertices(a, x.first, 6, b, y.first, 6);
    case DrawCmd::Kind::ClipPush:
      return x.clip == y.clip;
    case DrawCmd::Kind::MaskContent:
      return x.alpha_threshold == y.alpha_threshold;
    case DrawCmd::Kind::ClipPop:
    case DrawCmd::Kind::MaskBegin:
    case DrawCmd::Kind::MaskEnd:
      return true;
  }
  return false;
}

std::size_t Painter::common_run(const DrawList& a, const std::vector<CmdKey>& ka, std::size_t from_a,
                                const DrawList& b, const std::vector<CmdKey>& kb, std::size_t from_b,
                                std::size_t limit) {
  std::size_t best = 0;
  for (std::size_t n = 0; n < limit && from_a + n < ka.size() && from_b + n < kb.size(); ++n) {
    if (!same_cmd(a, from_a + n, ka[from_a + n], b, from_b + n, kb[from_b + n])) break;
    if (ka[from_a + n].level) best = n + 1;
  }
  return best;
}

// An opaque picture at full alpha, drawn as an upright or quarter-turned rectangle over the whole
// view with no clip or mask open, hides everything before it.
std::size_t Painter::covered_start(const DrawList& list, const std::vector<CmdKey>& with, const Xform& xf,
                                   const SDL_Rect& view) {
  for (std::size_t i = with.size(); i-- > 0;) {
    const DrawCmd& c = list.cmds[i];
    if (i > 0 && !with[i - 1].level) continue;
    if (c.kind != DrawCmd::Kind::Triangles || c.additive || c.count != 6 ||
        drawn_count(list, c.first, 6) != 6)
      continue;
    const DrawVertex* d = &list.vertices[c.first];
    bool solid = true;
    for (int k = 0; k < 6; ++k) solid = solid && d[k].a == 255;
    if (!solid) continue;
    SDL_Vertex v[6];
    for (int k = 0; k < 6; ++k) v[k] = convert(xf, d[k]);
    // Corners bottom-left, bottom-right, top-right / bottom-left, top-right, top-left.
    if (!same_vertex(v[0], v[3]) || !same_vertex(v[2], v[4])) continue;
    const SDL_FPoint &bl = v[0].position, &br = v[1].position, &tr = v[2].position, &tl = v[5].position;
    const bool level = bl.y == br.y && tl.y == tr.y && bl.x == tl.x && br.x == tr.x;
    const bool side = bl.x == br.x && tl.x == tr.x && bl.y == tl.y && br.y == tr.y;
    if (!level && !side) continue;
    const float x0 = std::min({bl.x, br.x, tl.x}), x1 = std::max({bl.x, br.x, tl.x});
    const float y0 = std::min({bl.y, br.y, tl.y}), y1 = std::max({bl.y, br.y, tl.y});
    if (x0 > view.x || y0 > view.y || x1 < view.x + view.w || y1 < view.y + view.h) continue;
    const Pictures::Picture* p = nullptr;
    texture(c.texture, &p);
    if (p && p->opaque) return i;
  }
  return 0;
}

void Painter::screen_target(TexturePtr& t, int& w, int& h, int out_w, int out_h, const char* what) {
  if (t && w == out_w && h == out_h) return;
  t.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, out_w, out_h));
  w = out_w;
  h = out_h;
  if (t) {
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeNearest);
  } else {
    log_once("sdl", std::string("no texture for ") + what + ": " + SDL_GetError());
  }
}

std::size_t Painter::layer_holds(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip,
                                 std::size_t from, int out_w, int out_h) {
  const bool same_frame = layer && layer_w == out_w && layer_h == out_h && layer_rec.placed_as(xf, base_clip);
  return same_frame && layer_count > 0 &&
                 common_run(list, keys, from, layer_rec.list, layer_rec.keys, layer_rec.from, layer_count) ==
                     layer_count
             ? layer_count
             : 0;
}

void Painter::paint_frame(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                          const DrawList* coming, bool coming_soon) {
  ahead_finished = false;
  if (!saving) {
    clear_target(into);
    paint(list, xf, into, base_clip);
    if (!into) screen_touched();
    return;
  }
  // (The pixel marked by the frame before is read before anything is drawn.)
  const bool marked = !into && check_screen();
  // A frame that paints a kept layer (made or grown) or a layer with a hole has done its dear
  // work already: it paints no base ahead (a coming scene's slices cannot wait).
  const std::size_t builds_before = stats.builds + stats.cut_builds;
  cut_fits = false;
  int out_w = 0, out_h = 0;
  if (into) {
    SDL_QueryTexture(into, nullptr, nullptr, &out_w, &out_h);
  } else {
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
  }
  // A fade's veil on top of all, through a GPU: the frame is worked out and kept without it, and
  // darkened as it is copied out (so a scene fading out is patched like any other frame).
  Uint8 veil = 255;
  const DrawList& l = !software && top_veil(list, veil) ? without_top(list) : list;
  if (!coming) adopt_ahead_frame(xf, base_clip, out_w, out_h);
  make_keys(l, xf, base_clip, keys, keys_pieces);
  const std::size_t from = covered_start(l, keys, xf, base_clip);
  stats.skipped += from;
  const bool as_before = have_prev && prev_w == out_w && prev_h == out_h && prev_rec.placed_as(xf, base_clip);
  const bool changed_little = !software && as_before && find_patches(l, from);
  const bool patching = changed_little && whole_ok;
  // The frame that first shows a scene painted ahead is kept whole at once as well: the next one
  // will change little (and where something in the scene moves, only around it).
  const bool small = changed_little || (!software && as_before && !coming && ahead_fits(l, from));
  if (patching) {
    // Only what changed is painted again, each rectangle as a whole frame is: from the kept
    // layer where it still holds the bottom of this frame, else from transparent black up.
    const std::size_t kept = layer_holds(l, xf, base_clip, from, out_w, out_h);
    for (const SDL_Rect& r : patches) {
      SDL_SetRenderTarget(renderer, whole.get());
      SDL_RenderSetClipRect(renderer, nullptr);
      if (kept > 0) {
        SDL_SetTextureBlendMode(layer.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, layer.get(), &r, &r);
      } else {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer, &r);
      }
      only = &r;
      paint_cmds(l, xf, whole.get(), r, from + kept, l.cmds.size());
      only = nullptr;
      stats.patched_pixels += rect_area(r);
    }
    if (kept > 0) ++stats.uses;
    ++stats.patched;
  } else if (small) {
    // Little changed since the frame before: this frame is kept, for the next to change.
    screen_target(whole, whole_w, whole_h, out_w, out_h, "the kept frame");
    if (whole) {
      clear_target(whole.get());
      paint_layered(l, xf, whole.get(), base_clip, from, out_w, out_h);
    }
    whole_ok = whole != nullptr;
  } else {
    whole_ok = false;
  }
  if (whole_ok) {
    // Onto a screen that kept the frame before as it was copied out, only what changed.
    const bool part = !into && patching && screen_holds && screen_keeps() && screen_veil == veil &&
                      same_rect(screen_clip, base_clip);
    if (!part) clear_target(into);
    SDL_SetRenderTarget(renderer, into);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetTextureBlendMode(whole.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(whole.get(), veil, veil, veil);
    if (part) {
      for (const SDL_Rect& r : patches) SDL_RenderCopy(renderer, whole.get(), &r, &r);
      if (marked) SDL_RenderCopy(renderer, whole.get(), &mark_at, &mark_at);
      ++stats.screen_patched;
    } else {
      SDL_RenderCopy(renderer, whole.get(), &base_clip, &base_clip);
    }
    SDL_SetTextureColorMod(whole.get(), 255, 255, 255);
    screen_holds = !into;
    screen_veil = veil;
    screen_clip = base_clip;
    if (!into) mark_screen(base_clip);
  } else {
    clear_target(into);
    if (!software || !paint_cut(list, xf, into, base_clip, from, out_w, out_h))
      paint_layered(l, xf, into, base_clip, from, out_w, out_h, veil);
    screen_holds = false;
  }
  // With no scene coming, the texture for painting ahead holds the base of the kept layer.
  if (ahead_is_base != (coming == nullptr)) {
    drop_ahead();
    ahead_is_base = coming == nullptr;
  }
  const std::size_t end = coming ? kNoStop : layer_base(l, xf, base_clip, from, out_w, out_h);
  // Not while pictures are still being read or uploaded: they come first (on a machine with few
  // cores painting ahead would take the readers' time, and the scene would wait for them). But the
  // software renderer paints a coming scene ahead meanwhile in smaller slices, as far as the
  // pictures held go: it paints on this thread alone, its uploads fill what a frame leaves anyway,
  // and in a scene of many big pictures the last ones are ready only a few frames before the
  // midpoint. (Through OpenGL on the processor the painting takes the readers' cores.)
  const bool reading = pictures.pending();
  if ((coming && (!reading || software)) ||
      (end > 0 && stats.builds + stats.cut_builds == builds_before && !reading)) {
    paint_ahead(coming ? *coming : l, xf, base_clip, out_w, out_h, end,
                !coming        ? kBaseSliceScreens
                : !coming_soon ? (on_processor ? kAheadHeldScreens : kAheadScreens)
                : reading      ? kAheadReadingScreens
                               : kAheadScreens,
                coming && !coming_soon && !software,
                coming && coming_soon && !reading && on_processor ? coming_frames : 0);
    SDL_SetRenderTarget(renderer, into);
  }
  if (!coming) ahead_finished = false;  // (a base painted ahead is no scene coming)
  prev_rec.list = l;
  prev_rec.keys.swap(keys);
  prev_pieces.swap(keys_pieces);
  note_prev_frame(from, xf, base_clip, out_w, out_h);
}

void Painter::paint_layered(const DrawList& list, const Xform& xf, SDL_Texture* into,
                            const SDL_Rect& base_clip, std::size_t from, int out_w, int out_h, Uint8 veil) {
  const std::size_t n = list.cmds.size();
  auto area = [&](std::size_t a, std::size_t b) {
    double s = 0.0;
    for (std::size_t i = a; i < b; ++i) s += keys[i].area;
    return s;
  };
  const double screen = static_cast<double>(base_clip.w) * base_clip.h;
  const bool from_base = ahead_is_base;
  const bool moved = ahead_moved && !ahead_is_base;
  const bool took = take_ahead(list, xf, base_clip, from, out_w, out_h);
  std::size_t kept = layer_holds(list, xf, base_clip, from, out_w, out_h);
  if (kept == 0) layer_count = 0;
  // What stayed the same since the frame before.
  std::size_t common = 0;
  if (have_prev && prev_w == out_w && prev_h == out_h && prev_rec.placed_as(xf, base_clip))
    common = common_run(list, keys, from, prev_rec.list, prev_rec.keys, prev_rec.from, n - from);
  // A frame with nothing in common with a settled one before it is a new scene coming in (the
  // fade's midpoint): its commands but the last (the fade's quad) are likely to stay, so they go
  // into the layer at once, and the next frame copies them instead of painting them all again.
  // So does what the layer painted ahead for it does not hold yet, unless painting ahead found
  // something in it moving.
  const bool settled = common > 0 || kept > 0;
  if (((took && !from_base) || (!settled && prev_settled)) && !moved && n > from + 1) {
    // (A list whose veil was taken off has no fade's quad left on top.)
    std::size_t guess = n - (&list == &unveiled_list ? 0 : 1) - from;
    while (guess > 0 && !keys[from + guess - 1].level) --guess;
    common = std::max(common, guess);
  }
  prev_settled = settled;
  if (common > kept && screen > 0.0) {
    // A layer cut back to its base grows again at once by what stayed the same above it.
    const bool worth = kept > 0
                           ? (took && from_base) || area(from + kept, from + common) >= kGrowScreens * screen
                           : area(from, from + common) >= kWorthScreens * screen;
    if (worth) {
      if (kept == 0) {
        screen_target(layer, layer_w, layer_h, out_w, out_h, "the unchanging layers");
        if (layer) clear_target(layer.get());
      }
      if (layer) {
        // The layer grows by the commands that joined it; what it holds already stays. A new
        // one comes from the layer with a hole when that holds the frame.
        if (kept > 0 || !layer_from_cut(list, xf, base_clip, from + common))
          paint_cmds(list, xf, layer.get(), base_clip, from + kept, from + common);
        layer_rec = {list, keys, from, xf, base_clip};
        layer_count = common;
        kept = common;
        ++stats.builds;
      }
    }
  }
  // A veil over the kept layer darkens its copy (one the layer holds already stays as it is).
  const bool veiled = veil != 255 ? darken_below(list, from + kept, n, veil) : find_veil(list, from + kept);
  if (kept > 0) {
    ++stats.uses;
    SDL_SetRenderTarget(renderer, into);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetTextureBlendMode(layer.get(), SDL_BLENDMODE_NONE);
    if (veiled) SDL_SetTextureColorMod(layer.get(), veil_level, veil_level, veil_level);
    SDL_RenderCopy(renderer, layer.get(), &base_clip, &base_clip);
    SDL_SetTextureColorMod(layer.get(), 255, 255, 255);
  }
  paint_cmds(list, xf, into, base_clip, from + kept, n);
  drop_veil();
  // A veil taken off the list that could not be drawn as darker colours is blended on top.
  if (veil != 255 && !veiled) {
    set_target(into);
    SDL_RenderSetClipRect(renderer, &base_clip);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, static_cast<Uint8>(255 - veil));
    SDL_RenderFillRect(renderer, &base_clip);
    SDL_RenderSetClipRect(renderer, nullptr);
  }
}

// A fade shows the scene going out for its first half and the one coming in for the second;
// the frame of the midpoint would paint the whole new scene at once (in a classroom of big
// overlapping pictures, two or three frames' worth). So while the old scene still shows, the
// new one is painted into a texture of its own a slice a frame, and on the midpoint that texture
// becomes the kept layer: that frame is one copy and what the layer does not hold. The new
// scene lives meanwhile (a sprite may move in its bottom layers): each frame what was painted
// is checked against the scene as it is now, and painted again from the start if it changed.
void Painter::paint_ahead(const DrawList& coming, const Xform& xf, const SDL_Rect& base_clip, int out_w,
                          int out_h, std::size_t end, double screens, bool as_frame, int spread) {
  // Only pictures already held (or known to be missing) are painted ahead: one still being read
  // would be waited for here.
  // The last command is left for the frame that shows the scene: what is drawn over the scene
  // then (a fade's tiles) may join it.
  std::size_t ready = 0;
  for (; ready + 1 < coming.cmds.size(); ++ready) {
    const DrawCmd& c = coming.cmds[ready];
    if (c.kind == DrawCmd::Kind::Triangles && !c.texture.empty() && c.texture.rfind(kCanvasPrefix, 0) != 0 &&
        !pictures.known(c.texture) && !clear_cmd(coming, c))
      break;
  }
  make_keys(coming, xf, base_clip, coming_keys, coming_pieces, ready);
  const std::size_t from = covered_start(coming, coming_keys, xf, base_clip);
  const bool same_frame = ahead && ahead_w == out_w && ahead_h == out_h &&
                          ahead_rec.placed_as(xf, base_clip) && from == ahead_rec.from;
  std::size_t held = 0;
  if (same_frame && ahead_count > 0 && as_frame && ahead_as_frame) {
    held = ahead_count;  // (what changed since is painted again when the scene shows)
  } else if (same_frame && ahead_count > 0 && !as_frame && !ahead_as_frame) {
    held = common_run(coming, coming_keys, from, ahead_rec.list, ahead_rec.keys, ahead_rec.from, ahead_count);
    if (held < ahead_count) {
      // Painted again from the start; once that happened, no further than what stays.
      if (ahead_restarts >= kAheadRestarts) ahead_stop = std::min(ahead_stop, from + held);
      ++ahead_restarts;
      ++stats.ahead_restarts;
      held = 0;
    }
  }
  if (held == 0) ahead_count = 0;
  // What moved since the frame before is not painted ahead: it would likely move again before the
  // frame that shows the scene, and what was painted would be of no use then. (So the first
  // frame of a coming scene only looks.)
  const bool looked = have_steady && steady_rec.placed_as(xf, base_clip) && from == steady_rec.from;
  const std::size_t steady = looked ? from + common_run(coming, coming_keys, from, steady_rec.list,
                                                        steady_rec.keys, steady_rec.from, ready - from)
                                    : from;
  steady_rec = {coming, coming_keys, from, xf, base_clip};
  have_steady = true;
  const std::size_t start = from + held,
                    limit = as_frame ? std::min(ready, end) : std::min({ready, ahead_stop, end, steady});
  ahead_moved = !as_frame && looked && steady < std::min({ready, ahead_stop, end});
  // Up to the first point past the budget where no clip or mask is open.
  const double screen = static_cast<double>(base_clip.w) * base_clip.h;
  double budget = screens * screen;
  if (spread > 0) {
    double left = 0.0;
    for (std::size_t i = start; i < limit; ++i) left += coming_keys[i].area;
    budget = std::min(budget, std::max(kAheadLeastScreens * screen, left * kAheadSpreadMargin / spread));
  }
  std::size_t to = start;
  double spent = 0.0;
  bool more = false;  // the budget ran out before the limit
  for (std::size_t i = start; i < limit; ++i) {
    spent += coming_keys[i].area;
    if (!coming_keys[i].level) continue;
    to = i + 1;
    if (spent >= budget) {
      more = to < limit;
      break;
    }
  }
  // Done with this scene once nothing is left short of the limit, unless a picture still being
  // read set it (and not before it was looked at twice). (One nobody reads ahead is read by the
  // frame that shows it: waiting would not bring it.)
  const bool read_soon = ready + 1 < coming.cmds.size() && pictures.reading(coming.cmds[ready].texture);
  const bool done = (looked || as_frame) && !more && (limit < ready || !read_soon);
  if (to == start) {
    ahead_finished = done;
    return;
  }
  if (held == 0) {
    screen_target(ahead, ahead_w, ahead_h, out_w, out_h, "the coming scene");
    ahead_finished = !ahead || done;  // (with no texture to paint it in, nothing to wait for)
    if (!ahead) return;
    clear_target(ahead.get());
  }
  drop_veil();
  paint_cmds(coming, xf, ahead.get(), base_clip, start, to);
  if (as_frame) {
    // What the texture now holds: the commands painted before as they were then, these as they
    // are now (and those an opaque cover hides, as they are now).
    DrawList src;
    auto copy = [&src](const DrawList& l, std::size_t i) {
      DrawCmd cmd = l.cmds[i];
      cmd.first = static_cast<std::uint32_t>(src.vertices.size());
      src.vertices.insert(src.vertices.end(), l.vertices.begin() + l.cmds[i].first,
                          l.vertices.begin() + l.cmds[i].first + l.cmds[i].count);
      src.cmds.push_back(std::move(cmd));
    };
    for (std::size_t i = 0; i < to; ++i) copy(held > 0 && i >= from && i < start ? ahead_src : coming, i);
    ahead_src = std::move(src);
  }
  ahead_as_frame = as_frame;
  ahead_rec.list = coming;
  ahead_rec.keys.swap(coming_keys);
  ahead_rec.at(from, xf, base_clip);
  ahead_count = to - from;
  ahead_finished = done;
  ++stats.ahead_slices;
}

// A scene's room rarely changes, but what is drawn on top of it does: a hint hand comes, a sprite
// the child has tidied away goes. The kept layer then no longer holds the frame, and the frame
// that finds it so would paint the whole room into a new one. So while a layer holds, its base
// (all of it but the cheap top, where such changes happen) is painted ahead too, a slice a
// frame; when a change in the top breaks the layer, the base becomes the layer.
std::size_t Painter::layer_base(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip,
                                std::size_t from, int out_w, int out_h) {
  const std::size_t kept = layer_holds(list, xf, base_clip, from, out_w, out_h);
  if (kept == 0) return 0;
  const double screen = static_cast<double>(base_clip.w) * base_clip.h;
  const std::size_t top = from + kept;
  std::size_t base = top;
  double above = 0.0;
  for (std::size_t i = top; i-- > from;) {
    above += keys[i].area;
    if (above > kBaseScreens * screen) break;
    if (i == from || keys[i - 1].level) base = i;
  }
  double beneath = 0.0;
  for (std::size_t i = from; i < base; ++i) beneath += keys[i].area;
  return base < top && beneath >= kWorthScreens * screen ? base : 0;
}

bool Painter::adopt_ahead_frame(const Xform& xf, const SDL_Rect& base_clip, int out_w, int out_h) {
  if (!ahead_as_frame || ahead_is_base || ahead_count == 0 || !ahead || ahead_w != out_w ||
      ahead_h != out_h || !ahead_rec.placed_as(xf, base_clip)) {
    if (ahead_as_frame) drop_ahead();
    return false;
  }
  // The texture becomes the kept frame, as painted from `ahead_src`: this frame finds what differs
  // from it, as from any frame before.
  whole.swap(ahead);
  std::swap(whole_w, ahead_w);
  std::swap(whole_h, ahead_h);
  whole_ok = true;
  prev_rec.list = std::move(ahead_src);
  ahead_src = DrawList{};
  make_keys(prev_rec.list, xf, base_clip, prev_rec.keys, prev_pieces);
  note_prev_frame(ahead_rec.from, xf, base_clip, out_w, out_h);
  layer_count = 0;
  drop_ahead();
  ++stats.ahead_taken;
  return true;
}

bool Painter::ahead_fits(const DrawList& list, std::size_t from) const {
  return !ahead_is_base && !ahead_as_frame && ahead_count > 0 && ahead && from == ahead_rec.from &&
         common_run(list, keys, from, ahead_rec.list, ahead_rec.keys, ahead_rec.from, ahead_count) ==
             ahead_count;
}

bool Painter::take_ahead(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip, std::size_t from,
                         int out_w, int out_h) {
  if (ahead_count == 0 || !ahead || ahead_w != out_w || ahead_h != out_h ||
      !ahead_rec.placed_as(xf, base_clip))
    return false;
  if (common_run(list, keys, from, ahead_rec.list, ahead_rec.keys, ahead_rec.from, ahead_count) !=
          ahead_count ||
      ahead_count <= layer_holds(list, xf, base_clip, from, out_w, out_h))
    return false;
  if (ahead_is_base) {
    // The base stays for the next change: the layer starts as a copy of it.
    screen_target(layer, layer_w, layer_h, out_w, out_h, "the unchanging layers");
    if (!layer) return false;
    SDL_SetRenderTarget(renderer, layer.get());
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetTextureBlendMode(ahead.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, ahead.get(), nullptr, nullptr);
    layer_rec = ahead_rec;
  } else {
    layer.swap(ahead);
    std::swap(layer_w, ahead_w);
    std::swap(layer_h, ahead_h);
    std::swap(layer_rec, ahead_rec);
  }
  layer_count = ahead_count;
  if (!ahead_is_base) drop_ahead();
  ++stats.ahead_taken;
  return true;
}

bool Painter::screen_pixel(Uint32& rgb) {
  Uint32 px = 0;
  SDL_SetRenderTarget(renderer, nullptr);
  if (SDL_RenderReadPixels(renderer, &mark_at, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) return false;
  rgb = px & 0xFFFFFFu;
  return true;
}

bool Painter::check_screen() {
  if (frames_since_check < kScreenRecheckFrames) ++frames_since_check;
  if (!screen_marked) return false;
  screen_marked = false;
  Uint32 rgb = 0;
  if (!screen_pixel(rgb) || rgb != mark_value) {
    screen_forgets = true;
    screen_holds = false;
    return false;
  }
  ++screen_proofs;
  frames_since_check = 0;
  return true;
}

void Painter::mark_screen(const SDL_Rect& base_clip) {
  if (screen_forgets || base_clip.w <= 0 || base_clip.h <= 0) return;
  if (screen_proofs >= kScreenProofs && frames_since_check < kScreenRecheckFrames) return;
  mark_at = {base_clip.x + base_clip.w / 2, base_clip.y + base_clip.h / 2, 1, 1};
  Uint32 rgb = 0;
  if (!screen_pixel(rgb)) {
    screen_forgets = true;
    return;
  }
  mark_value = rgb ^ 1u;
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(mark_value >> 16), static_cast<Uint8>(mark_value >> 8),
                         static_cast<Uint8>(mark_value), 255);
  SDL_RenderFillRect(renderer, &mark_at);
  screen_marked = true;
}

bool Painter::find_patches(const DrawList& list, const std::size_t from) {
  patches.clear();
  const DrawList& old = prev_rec.list;
  const std::size_t n = list.cmds.size(), m = old.cmds.size();
  // The same command, drawing the same pixels (its clip included).
  auto same = [&](std::size_t i, std::size_t j) {
    return same_rect(keys[i].box, prev_rec.keys[j].box) &&
           same_cmd(list, i, keys[i], old, j, prev_rec.keys[j]);
  };
  std::size_t head = 0;
  while (head < n && head < m && same(head, head)) ++head;
  std::size_t tail = 0;
  while (head + tail < n && head + tail < m && same(n - 1 - tail, m - 1 - tail)) ++tail;
  if (head == n && head == m) return true;  // the very same frame
  // A fade darkens the whole frame, and how it is drawn can depend on the rest of the list (one
  // on top of all is not in these lists: see paint_frame).
  auto veiled = [](const DrawList& l) {
    return std::any_of(l.cmds.begin(), l.cmds.end(), [](const DrawCmd& c) { return c.veil; });
  };
  if (veiled(list) || veiled(old)) return false;
  // Between the same first and last commands, the longest run of commands kept in order (a
  // sprite that moves is one command changed, one that appears or goes one command more or less).
  const std::size_t a = n - tail - head, b = m - tail - head;
  kept_now.assign(a, 0);
  kept_before.assign(b, 0);
  if (a * b <= kAlignCells) {
    align.assign((a + 1) * (b + 1), 0);
    auto cell = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return align[i * (b + 1) + j]; };
    for (std::size_t i = a; i-- > 0;)
      for (std::size_t j = b; j-- > 0;)
        cell(i, j) = same(head + i, head + j) ? static_cast<std::uint16_t>(cell(i + 1, j + 1) + 1)
                                              : std::max(cell(i + 1, j), cell(i, j + 1));
    for (std::size_t i = 0, j = 0; i < a && j < b;) {
      if (same(head + i, head + j)) {
        kept_now[i++] = kept_before[j++] = 1;
      } else if (cell(i + 1, j) >= cell(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  } else if (a == b) {
    for (std::size_t i = 0; i < a; ++i) kept_now[i] = kept_before[i] = same(head + i, head + i) ? 1 : 0;
  } else {
    return false;
  }
  const double screen = static_cast<double>(prev_rec.clip.w) * prev_rec.clip.h;
  // Each box joins the patches; the two patches whose union adds the fewest pixels are merged
  // while there are too many, or while that union is not much bigger than the two.
  auto add = [&](const SDL_Rect& r) {
    patches.push_back(r);
    while (patches.size() >= 2) {
      double best = 1e300;
      std::size_t bi = 0, bj = 0;
      for (std::size_t i = 0; i < patches.size(); ++i)
        for (std::size_t j = i + 1; j < patches.size(); ++j) {
          const SDL_Rect both = intersect(patches[i], patches[j]);
          const double covered = rect_area(patches[i]) + rect_area(patches[j]) - rect_area(both);
          const double extra = rect_area(rect_union(patches[i], patches[j])) - covered;
          if (extra < best) {
            best = extra;
            bi = i;
            bj = j;
          }
        }
      const double pair = rect_area(patches[bi]) + rect_area(patches[bj]);
      if (patches.size() <= kPatches && best > 0.25 * pair + kPatchSlack) return;
      patches[bi] = rect_union(patches[bi], patches[bj]);
      patches.erase(patches.begin() + static_cast<std::ptrdiff_t>(bj));
    }
  };
  // What a command that changed can touch: its own box, or those of its quads.
  auto add_cmd = [&](const std::vector<CmdKey>& k, const std::vector<SDL_Rect>& boxes, std::size_t at) {
    if (k[at].box.w <= 0) return;
    if (k[at].piece_count == 0) {
      add(k[at].box);
      return;
    }
    for (std::uint32_t q = 0; q < k[at].piece_count; ++q)
      if (boxes[k[at].piece_first + q].w > 0) add(boxes[k[at].piece_first + q]);
  };
  // A command of several quads in the place of one like it (the same picture, as many quads):
  // only the quads that moved or changed count (a bubble rising among still ones).
  auto add_pair = [&](std::size_t i, std::size_t j) {
    const CmdKey &kn = keys[i], &ko = prev_rec.keys[j];
    const DrawCmd &cn = list.cmds[i], &co = old.cmds[j];
    if (kn.piece_count == 0 || kn.piece_count != ko.piece_count || i < from || j < prev_rec.from ||
        cn.texture != co.texture || cn.additive != co.additive || kn.texture != ko.texture ||
        kn.generation != ko.generation)
      return false;
    for (std::uint32_t q = 0; q < kn.piece_count; ++q) {
      const SDL_Rect &bn = keys_pieces[kn.piece_first + q], &bo = prev_pieces[ko.piece_first + q];
      if (same_rect(bn, bo) && std::memcmp(&list.vertices[cn.first + 6 * q], &old.vertices[co.first + 6 * q],
                                           6 * sizeof(DrawVertex)) == 0)
        continue;
      if (bn.w > 0) add(bn);
      if (bo.w > 0) add(bo);
    }
    return true;
  };
  // Through the runs of commands one list has and the other has not, between those both have.
  // Those under an opaque cover show in neither frame; what changed in or around a mask is not
  // worked out (the frame is painted whole).
  for (std::size_t i = 0, j = 0; i < a || j < b;) {
    const std::size_t i0 = i, j0 = j;
    while (i < a && !kept_now[i]) ++i;
    while (j < b && !kept_before[j]) ++j;
    const bool paired = i - i0 == j - j0;
    paired_now.assign(i - i0, 0);
    for (std::size_t x = i0; x < i; ++x) {
      const std::size_t at = head + x;
      if (keys[at].masked) return false;
      if (paired && add_pair(at, head + j0 + (x - i0))) {
        paired_now[x - i0] = 1;
      } else if (at >= from) {
        add_cmd(keys, keys_pieces, at);
      }
    }
    for (std::size_t y = j0; y < j; ++y) {
      const std::size_t at = head + y;
      if (prev_rec.keys[at].masked) return false;
      if (paired && paired_now[y - j0]) continue;
      if (at >= prev_rec.from) add_cmd(prev_rec.keys, prev_pieces, at);
    }
    if (i < a && j < b) {
      ++i;
      ++j;
    }
  }
  double area = 0.0;
  for (const SDL_Rect& r : patches) area += rect_area(r);
  return area <= kPatchShare * screen;
}

}  // namespace eng::sdl
