#include "engine/backend/sdl/sdl_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/backend/sdl/sdl_picture_cache.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/platform/log.h"

namespace eng::sdl {

Painter::Painter(SDL_Renderer* r, Pictures& p, TextCache& t) : renderer(r), pictures(p), text(t) {
  mask_blend =
      SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                 SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  {
    TexturePtr probe(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
    custom_blend_ok = probe && SDL_SetTextureBlendMode(probe.get(), mask_blend) == 0;
  }
  SDL_RendererInfo info{};
  software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  on_processor = software;
}

SDL_Texture* Painter::texture(const std::string& name, const Pictures::Picture** found) {
  if (found) *found = nullptr;
  if (name.empty()) return nullptr;
  if (name.rfind(kCanvasPrefix, 0) == 0) {
    const int id = std::atoi(name.c_str() + std::strlen(kCanvasPrefix));
    if (SDL_Texture* t = canvas_texture ? canvas_texture(id) : nullptr) return t;
    log_once("sdl", "render target \"" + name + "\" does not exist");
    return pictures.placeholder_texture();
  }
  return pictures.texture(name, found);
}

void Painter::drop_textures() {
  layer.reset();
  whole.reset();
  ahead.reset();
  cut.reset();
  cut_ok = false;
  whole_ok = false;
  layer_count = 0;
  drop_ahead();
  have_prev = false;
  target_pool.clear();
  combine_texture.reset();
  combine_w = combine_h = 0;
  turn_scratch.reset();
  turn_scratch_w = turn_scratch_h = 0;
}

void Painter::clear_target(SDL_Texture* t) {
  SDL_SetRenderTarget(renderer, t);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
}

// ---- painting ------------------------------------------------------------------------
void Painter::set_target(SDL_Texture* t) {
  target = t;
  SDL_SetRenderTarget(renderer, t);
  if (t) {
    SDL_QueryTexture(t, nullptr, nullptr, &target_w, &target_h);
  } else {
    SDL_GetRendererOutputSize(renderer, &target_w, &target_h);
  }
  apply_clip();  // a target change drops the clip rectangle
}

void Painter::apply_clip() {
  if (clips.empty()) {
    SDL_RenderSetClipRect(renderer, nullptr);
  } else {
    SDL_RenderSetClipRect(renderer, &clips.back());
  }
}

void Painter::flush() {
  if (batch.empty()) return;
  if (batch_texture) {
    SDL_SetTextureBlendMode(batch_texture, batch_blend);
  } else {
    SDL_SetRenderDrawBlendMode(renderer, batch_blend);
  }
  SDL_RenderGeometry(renderer, batch_texture, batch.data(), static_cast<int>(batch.size()), nullptr, 0);
  batch.clear();
}

void Painter::use(SDL_Texture* t, SDL_BlendMode blend) {
  if (t != batch_texture || blend != batch_blend) {
    flush();
    batch_texture = t;
    batch_blend = blend;
  }
}

void Painter::note_bounds(float x, float y) {
  if (masks.empty() || masks.back().has_content) return;
  MaskLevel& m = masks.back();
  m.min_x = std::min(m.min_x, x);
  m.min_y = std::min(m.min_y, y);
  m.max_x = std::max(m.max_x, x);
  m.max_y = std::max(m.max_y, y);
}

void Painter::push(const SDL_Vertex& v) {
  if (!masks.empty() && !masks.back().has_content) {
    if (!masks.back().stencil) return;  // no render targets: the stencil is not drawn at all
    note_bounds(v.position.x, v.position.y);
  }
  batch.push_back(v);
}

SDL_Vertex Painter::midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((static_cast<int>(x) + y + 1) / 2); };
  return SDL_Vertex{{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
                    {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                     mix(a.color.a, b.color.a)},
                    {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

void Painter::software_pieces(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int w, int h,
                              std::vector<SDL_Vertex>& out, int depth) {
  const float min_x = std::min({a.position.x, b.position.x, c.position.x});
  const float max_x = std::max({a.position.x, b.position.x, c.position.x});
  const float min_y = std::min({a.position.y, b.position.y, c.position.y});
  const float max_y = std::max({a.position.y, b.position.y, c.position.y});
  if (!(max_x >= 0 && max_y >= 0 && min_x <= w && min_y <= h)) return;  // all outside
  if ((max_x - min_x > kSoftwarePiece || max_y - min_y > kSoftwarePiece) && depth < 24) {
    auto d2 = [](const SDL_Vertex& p, const SDL_Vertex& q) {
      const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
      return dx * dx + dy * dy;
    };
    const float ab = d2(a, b), bc = d2(b, c), ca = d2(c, a);
    if (ab >= bc && ab >= ca) {
      const SDL_Vertex m = midpoint(a, b);
      software_pieces(a, m, c, w, h, out, depth + 1);
      software_pieces(m, b, c, w, h, out, depth + 1);
    } else if (bc >= ca) {
      const SDL_Vertex m = midpoint(b, c);
      software_pieces(a, b, m, w, h, out, depth + 1);
      software_pieces(a, m, c, w, h, out, depth + 1);
    } else {
      const SDL_Vertex m = midpoint(c, a);
      software_pieces(a, b, m, w, h, out, depth + 1);
      software_pieces(m, b, c, w, h, out, depth + 1);
    }
    return;
  }
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

void Painter::emit_triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  if (software) {
    pieces.clear();
    software_pieces(a, b, c, target_w, target_h, pieces);
    for (const SDL_Vertex& v : pieces) push(v);
    return;
  }
  push(a);
  push(b);
  push(c);
}

// Whether a quad shows its picture with more screen pixels than the texture has along an edge.
bool Painter::magnified(const SDL_Vertex* v, int tw, int th) {
  auto edge = [&](const SDL_Vertex& a, const SDL_Vertex& b) {
    const float screen = std::hypot(b.position.x - a.position.x, b.position.y - a.position.y);
    const float texels = std::hypot((b.tex_coord.x - a.tex_coord.x) * static_cast<float>(tw),
                                    (b.tex_coord.y - a.tex_coord.y) * static_cast<float>(th));
    return screen > texels * 1.05f + 1.0f;
  };
  return edge(v[0], v[1]) || edge(v[1], v[2]);
}

bool Painter::same_vertex(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
         a.tex_coord.y == b.tex_coord.y && a.color.r == b.color.r && a.color.g == b.color.g &&
         a.color.b == b.color.b && a.color.a == b.color.a;
}

// Software renderer only: a quad whose corners (bottom-left, bottom-right, top-right /
// bottom-left, top-right, top-left, one colour) make a rectangle on the screen and in the
// picture, drawn as a copy: upright, mirrored or turned by quarter turns. False if it is not one.
//
// SDL's software renderer takes two such triangles for a rectangle itself and copies them
// without any turn, so a picture turned a quarter came out stretched into the other shape and
// pointing the wrong way: every turn a copy can show is drawn here instead.
bool Painter::copy_quad(const SDL_Vertex* v, SDL_Texture* t, SDL_BlendMode blend, bool one_colour) {
  if (!same_vertex(v[0], v[3]) || !same_vertex(v[2], v[4])) return false;
  const SDL_Vertex &bl = v[0], &br = v[1], &tr = v[2], &tl = v[5];
  for (const SDL_Vertex* p : {&br, &tr, &tl}) {
    if (p->color.r != bl.color.r || p->color.g != bl.color.g || p->color.b != bl.color.b ||
        p->color.a != bl.color.a)
      return false;
  }
  // Along the bottom edge the screen moves in x (level) or in y (on its side).
  const bool level = bl.position.y == br.position.y && tl.position.y == tr.position.y &&
                     bl.position.x == tl.position.x && br.position.x == tr.position.x;
  const bool side = bl.position.x == br.position.x && tl.position.x == tr.position.x &&
                    bl.position.y == tl.position.y && br.position.y == tr.position.y;
  // Along the bottom edge the picture moves in u (as drawn upright) or in v.
  const bool uv_level = bl.tex_coord.y == br.tex_coord.y && tl.tex_coord.y == tr.tex_coord.y &&
                        bl.tex_coord.x == tl.tex_coord.x && br.tex_coord.x == tr.tex_coord.x;
  const bool uv_side = bl.tex_coord.x == br.tex_coord.x && tl.tex_coord.x == tr.tex_coord.x &&
                       bl.tex_coord.y == tl.tex_coord.y && br.tex_coord.y == tr.tex_coord.y;
  if (!level && !side) return software && t && turned_copy(v, t, blend);
  if (t && !uv_level && !uv_side) return false;
  const float min_x = std::min({bl.position.x, br.position.x, tl.position.x});
  const float max_x = std::max({bl.position.x, br.position.x, tl.position.x});
  const float min_y = std::min({bl.position.y, br.position.y, tl.position.y});
  const float max_y = std::max({bl.position.y, br.position.y, tl.position.y});
  SDL_FRect box{min_x, min_y, max_x - min_x, max_y - min_y};
  if (box.w <= 0.0f || box.h <= 0.0f) return true;  // nothing to draw
  if (!masks.empty() && !masks.back().has_content && !masks.back().stencil) return true;
  flush();
  note_bounds(box.x, box.y);
  note_bounds(box.x + box.w, box.y + box.h);
  if (!t) {
    SDL_SetRenderDrawBlendMode(renderer, blend);
    SDL_SetRenderDrawColor(renderer, bl.color.r, bl.color.g, bl.color.b, bl.color.a);
    SDL_RenderFillRectF(renderer, &box);
    return true;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  const float u0 = std::min({bl.tex_coord.x, br.tex_coord.x, tl.tex_coord.x});
  const float u1 = std::max({bl.tex_coord.x, br.tex_coord.x, tl.tex_coord.x});
  const float v0 = std::min({bl.tex_coord.y, br.tex_coord.y, tl.tex_coord.y});
  const float v1 = std::max({bl.tex_coord.y, br.tex_coord.y, tl.tex_coord.y});
  SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)), 0, 0};
  src.w = static_cast<int>(std::lround(u1 * tw)) - src.x;
  src.h = static_cast<int>(std::lround(v1 * th)) - src.y;
  if (src.w <= 0 || src.h <= 0) return false;

  // Which way the picture's u and v run on the screen (one step right, left, down or up).
  struct Step {
    int x, y;
    bool operator==(const Step&) const = default;
  };
  auto sign = [](float f) { return f > 0.0f ? 1 : f < 0.0f ? -1 : 0; };
  auto step = [&](const SDL_Vertex& from, const SDL_Vertex& to, float dt) {
    const int s = sign(dt);
    return Step{sign(to.position.x - from.position.x) * s, sign(to.position.y - from.position.y) * s};
  };
  const Step along_u = uv_level ? step(bl, br, br.tex_coord.x - bl.tex_coord.x)
                                : step(bl, tl, tl.tex_coord.x - bl.tex_coord.x);
  const Step along_v = uv_level ? step(bl, tl, tl.tex_coord.y - bl.tex_coord.y)
                                : step(bl, br, br.tex_coord.y - bl.tex_coord.y);
  // A copy mirrors the picture first, then turns it clockwise by quarters (y grows downwards).
  int turns = -1, flip = SDL_FLIP_NONE;
  for (int k = 0; k < 4 && turns < 0; ++k) {
    for (int f : {SDL_FLIP_NONE, SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL}) {
      Step u{f == SDL_FLIP_HORIZONTAL ? -1 : 1, 0}, w{0, f == SDL_FLIP_VERTICAL ? -1 : 1};
      for (int i = 0; i < k; ++i) {
        u = Step{-u.y, u.x};
        w = Step{-w.y, w.x};
      }
      if (u == along_u && w == along_v) {
        turns = k;
        flip = f;
        break;
      }
    }
  }
  if (turns < 0) return false;  // not a picture a copy can show (squeezed to a line)
  SDL_SetTextureBlendMode(t, blend);
  SDL_SetTextureColorMod(t, bl.color.r, bl.color.g, bl.color.b);
  SDL_SetTextureAlphaMod(t, bl.color.a);
  if (turns == 0 && flip == SDL_FLIP_NONE && one_colour && saving && tw > 0 && th > 0 &&
      (blend == SDL_BLENDMODE_NONE || blend == SDL_BLENDMODE_BLEND)) {
    // SDL copies a scaled picture that reaches past the target's edge by scaling all of it into
    // a picture the size of the box first, then copying what shows of that: a popup's shade
    // grown past the screen's edges made four screens of pixels a frame. A picture of
    // one colour shows the same from any of its pixels, so it is copied only where SDL's copy
    // lands (the box's corner and size cut to whole pixels, within the target and the clip).
    SDL_Rect shown{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w),
                   static_cast<int>(box.h)};
    shown = intersect(shown, SDL_Rect{0, 0, target_w, target_h});
    if (!clips.empty()) shown = intersect(shown, clips.back());
    // Laid in unscaled tiles of the picture (a shade is stored at a few pixels), which SDL copies
    // several times faster than it scales; a picture of very few pixels is scaled (within the
    // target, in one copy).
    const long tiles =
        (static_cast<long>(shown.w) + tw - 1) / tw * ((static_cast<long>(shown.h) + th - 1) / th);
    if (tiles > kCopyTiles) {
      const SDL_Rect all{0, 0, tw, th};
      if (shown.w > 0 && shown.h > 0) SDL_RenderCopy(renderer, t, &all, &shown);
    } else {
      for (int y = shown.y; y < shown.y + shown.h; y += th) {
        for (int x = shown.x; x < shown.x + shown.w; x += tw) {
          const SDL_Rect to{x, y, std::min(tw, shown.x + shown.w - x), std::min(th, shown.y + shown.h - y)};
          const SDL_Rect part{0, 0, to.w, to.h};
          SDL_RenderCopy(renderer, t, &part, &to);
        }
      }
    }
    if (shown.w > 0 && shown.h > 0) stats.copied_pixels += static_cast<double>(shown.w) * shown.h;
    ++stats.shown_copies;
  } else if (turns == 0 && flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(renderer, t, &src, &box);
    stats.copied_pixels += static_cast<double>(box.w) * box.h;
  } else {
    // The copy is turned about its middle: on its side it is laid out as tall as the box is wide.
    SDL_FRect dst = box;
    if (turns % 2 == 1) {
      dst = SDL_FRect{box.x + (box.w - box.h) * 0.5f, box.y + (box.h - box.w) * 0.5f, box.h, box.w};
    }
    SDL_RenderCopyExF(renderer, t, &src, &dst, 90.0 * turns, nullptr, static_cast<SDL_RendererFlip>(flip));
    stats.copied_pixels += static_cast<double>(box.w) * box.h;
  }
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return true;
}

bool Painter::turned_copy(const SDL_Vertex* v, SDL_Texture* t, SDL_BlendMode blend) {
  const SDL_Vertex &bl = v[0], &br = v[1], &tr = v[2], &tl = v[5];
  // A parallelogram on the screen (the top-right corner where the other three put it)...
  const float ux = br.position.x - bl.position.x, uy = br.position.y - bl.position.y;
  const float vx = tl.position.x - bl.position.x, vy = tl.position.y - bl.position.y;
  if (std::fabs(bl.position.x + ux + vx - tr.position.x) > 0.01f ||
      std::fabs(bl.position.y + uy + vy - tr.position.y) > 0.01f)
    return false;
  const float det = ux * vy - uy * vx;
  if (std::fabs(det) < 1.0f) return false;
  // ...showing an upright rectangle of the picture.
  const float du_s = br.tex_coord.x - bl.tex_coord.x, dv_s = br.tex_coord.y - bl.tex_coord.y;
  const float du_t = tl.tex_coord.x - bl.tex_coord.x, dv_t = tl.tex_coord.y - bl.tex_coord.y;
  if (std::fabs(bl.tex_coord.x + du_s + du_t - tr.tex_coord.x) > 1e-4f ||
      std::fabs(bl.tex_coord.y + dv_s + dv_t - tr.tex_coord.y) > 1e-4f)
    return false;
  if (!((du_t == 0.0f && dv_s == 0.0f) || (du_s == 0.0f && dv_t == 0.0f))) return false;
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
      SDL_BYTESPERPIXEL(format) != 4 || !SDL_ISPIXELFORMAT_ALPHA(format) || tw <= 0 || th <= 0)
    return false;

  // The pixels it covers, within the target and the clip.
  const float min_x = std::min({bl.position.x, br.position.x, tr.position.x, tl.position.x});
  const float max_x = std::max({bl.position.x, br.position.x, tr.position.x, tl.position.x});
  const float min_y = std::min({bl.position.y, br.position.y, tr.position.y, tl.position.y});
  const float max_y = std::max({bl.position.y, br.position.y, tr.position.y, tl.position.y});
  SDL_Rect box{static_cast<int>(std::floor(min_x)), static_cast<int>(std::floor(min_y)), 0, 0};
  box.w = static_cast<int>(std::ceil(max_x)) - box.x;
  box.h = static_cast<int>(std::ceil(max_y)) - box.y;
  box = intersect(box, SDL_Rect{0, 0, target_w, target_h});
  if (!clips.empty()) box = intersect(box, clips.back());
  if (!masks.empty() && !masks.back().has_content && !masks.back().stencil) return true;
  flush();
  for (const SDL_Vertex* c : {&bl, &br, &tr, &tl}) note_bounds(c->position.x, c->position.y);
  if (box.w <= 0 || box.h <= 0) return true;

  if (!turn_scratch || turn_scratch_format != format || turn_scratch_w < box.w || turn_scratch_h < box.h) {
    const int w = std::max(box.w, turn_scratch_format == format ? turn_scratch_w : 0);
    const int h = std::max(box.h, turn_scratch_format == format ? turn_scratch_h : 0);
    turn_scratch.reset(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h));
    if (!turn_scratch) return false;
    turn_scratch_format = format;
    turn_scratch_w = w;
    turn_scratch_h = h;
  }
  void* from = nullptr;
  void* into = nullptr;
  int from_pitch = 0, into_pitch = 0;
  const SDL_Rect scratch_part{0, 0, box.w, box.h};
  if (SDL_LockTexture(t, nullptr, &from, &from_pitch) != 0) return false;
  if (SDL_LockTexture(turn_scratch.get(), &scratch_part, &into, &into_pitch) != 0) {
    SDL_UnlockTexture(t);
    return false;
  }
  // A pixel's middle is bl + s * (br - bl) + q * (tl - bl) for s and q in [0, 1) inside the quad;
  // s and q, then the picture's texels, move by fixed steps along a row.
  const float ds_dx = vy / det, dq_dx = -uy / det, ds_dy = -vx / det, dq_dy = ux / det;
  const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
  // Texels read are kept within the rectangle shown (no bleeding in from beside it).
  const float u_lo = std::min({bl.tex_coord.x, br.tex_coord.x, tl.tex_coord.x});
  const float u_hi = std::max({bl.tex_coord.x, br.tex_coord.x, tl.tex_coord.x});
  const float v_lo = std::min({bl.tex_coord.y, br.tex_coord.y, tl.tex_coord.y});
  const float v_hi = std::max({bl.tex_coord.y, br.tex_coord.y, tl.tex_coord.y});
  const int x_lo = std::clamp(static_cast<int>(std::floor(u_lo * fw + 0.001f)), 0, tw - 1);
  const int x_hi = std::clamp(static_cast<int>(std::ceil(u_hi * fw - 0.001f)) - 1, x_lo, tw - 1);
  const int y_lo = std::clamp(static_cast<int>(std::floor(v_lo * fh + 0.001f)), 0, th - 1);
  const int y_hi = std::clamp(static_cast<int>(std::ceil(v_hi * fh - 0.001f)) - 1, y_lo, th - 1);
  // In fixed point along a row: s and q in 1/2^24ths of the quad, texels in 1/2^16ths.
  constexpr float kOne = 1 << 24, kTexel = 1 << 16;
  const float dtx_ds = du_s * fw, dtx_dq = du_t * fw, dty_ds = dv_s * fh, dty_dq = dv_t * fh;
  const auto fixed = [](float f, float unit) { return static_cast<std::int32_t>(std::lround(f * unit)); };
  const std::int32_t step_s = fixed(ds_dx, kOne), step_q = fixed(dq_dx, kOne);
  const std::int32_t step_tx = fixed(ds_dx * dtx_ds + dq_dx * dtx_dq, kTexel);
  const std::int32_t step_ty = fixed(ds_dx * dty_ds + dq_dx * dty_dq, kTexel);
  const auto* texels = static_cast<const Uint8*>(from);
#if !defined(__SSE2__)
  // Two channels of a pixel at a time, each in 16 bits: a weighted mean of two pixels (w of 256).
  const auto mix = [](Uint32 a, Uint32 b, Uint32 w) {
    const Uint32 rb = (((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const Uint32 ag =
        ((((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
  };
#endif

  for (int row = 0; row < box.h; ++row) {
    auto* out =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(into) + static_cast<std::ptrdiff_t>(row) * into_pitch);
    const float px = static_cast<float>(box.x) + 0.5f - bl.position.x;
    const float py = static_cast<float>(box.y + row) + 0.5f - bl.position.y;
    const float s0 = px * ds_dx + py * ds_dy, q0 = px * dq_dx + py * dq_dy;
    std::int32_t si = fixed(s0, kOne), qi = fixed(q0, kOne);
    // The texel a pixel's middle falls on, less half a texel: smoothing weighs the four around it.
    std::int32_t tx = fixed((bl.tex_coord.x * fw + s0 * dtx_ds + q0 * dtx_dq) - 0.5f, kTexel);
    std::int32_t ty = fixed((bl.tex_coord.y * fh + s0 * dty_ds + q0 * dty_dq) - 0.5f, kTexel);
    for (int col = 0; col < box.w; ++col, si += step_s, qi += step_q, tx += step_tx, ty += step_ty) {
      if (static_cast<std::uint32_t>(si) >= (1u << 24) || static_cast<std::uint32_t>(qi) >= (1u << 24)) {
        out[col] = 0;
        continue;
      }
      const Uint32 wx = static_cast<Uint32>(tx >> 8) & 255u, wy = static_cast<Uint32>(ty >> 8) & 255u;
      const int x0 = std::clamp(tx >> 16, x_lo, x_hi), x1 = std::min(x0 + 1, x_hi);
      const int y0 = std::clamp(ty >> 16, y_lo, y_hi), y1 = std::min(y0 + 1, y_hi);
      const auto* r0 = reinterpret_cast<const Uint32*>(texels + static_cast<std::ptrdiff_t>(y0) * from_pitch);
      const auto* r1 = reinterpret_cast<const Uint32*>(texels + static_cast<std::ptrdiff_t>(y1) * from_pitch);
#if defined(__SSE2__)
      // The same sums, the four channels of the two rows side by side in 16-bit lanes.
      const __m128i zero = _mm_setzero_si128();
      const __m128i left =
          _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(r1[x0]), static_cast<int>(r0[x0])), zero);
      const __m128i right =
          _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(r1[x1]), static_cast<int>(r0[x1])), zero);
      const __m128i rows =
          _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(static_cast<short>(256 - wx))),
                                       _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(wx)))),
                         8);
      const __m128i mean = _mm_srli_epi16(
          _mm_add_epi16(
              _mm_mullo_epi16(rows, _mm_set1_epi16(static_cast<short>(256 - wy))),
              _mm_mullo_epi16(_mm_unpackhi_epi64(rows, rows), _mm_set1_epi16(static_cast<short>(wy)))),
          8);
      out[col] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(mean, mean)));
#else
      out[col] = mix(mix(r0[x0], r0[x1], wx), mix(r1[x0], r1[x1], wx), wy);
#endif
    }
  }
  SDL_UnlockTexture(turn_scratch.get());
  SDL_UnlockTexture(t);
  // Outside the quad the scratch is clear, so a picture copied without blending (an opaque one)
  // is blended instead: inside it is opaque and shows as copied, outside nothing changes.
  SDL_Texture* scratch_texture = turn_scratch.get();
  SDL_SetTextureBlendMode(scratch_texture, blend == SDL_BLENDMODE_NONE ? SDL_BLENDMODE_BLEND : blend);
  SDL_SetTextureColorMod(scratch_texture, bl.color.r, bl.color.g, bl.color.b);
  SDL_SetTextureAlphaMod(scratch_texture, bl.color.a);
  SDL_RenderCopy(renderer, scratch_texture, &scratch_part, &box);
  stats.copied_pixels += static_cast<double>(box.w) * box.h;
  ++stats.turned_copies;
  return true;
}

// A quad showing a picture with wide see-through margins shrinks to the part that shows (and
// one pixel more, so filtering at its edge reads what it read before): corners bottom-left,
// bottom-right, top-right / bottom-left, top-right, top-left, one colour, a parallelogram on the
// screen and an upright rectangle in the picture. Other quads are left as they are.
void Painter::trim_quad(SDL_Vertex* v, int tw, int th, const SDL_Rect& visible) {
  if (visible.w <= 0 || visible.h <= 0 || tw <= 0 || th <= 0) return;
  if (std::max(tw, th) < kTrimPicture || static_cast<double>(visible.w) * visible.h > 0.8 * tw * th) return;
  if (!same_vertex(v[0], v[3]) || !same_vertex(v[2], v[4])) return;
  const SDL_Vertex &bl = v[0], &br = v[1], &tr = v[2], &tl = v[5];
  for (const SDL_Vertex* p : {&br, &tr, &tl}) {
    if (p->color.r != bl.color.r || p->color.g != bl.color.g || p->color.b != bl.color.b ||
        p->color.a != bl.color.a)
      return;
  }
  const float u0 = std::min({bl.tex_coord.x, br.tex_coord.x, tl.tex_coord.x});
  const float u1 = std::max({bl.tex_coord.x, br.tex_coord.x, tl.tex_coord.x});
  const float v0 = std::min({bl.tex_coord.y, br.tex_coord.y, tl.tex_coord.y});
  const float v1 = std::max({bl.tex_coord.y, br.tex_coord.y, tl.tex_coord.y});
  const bool uv_level = bl.tex_coord.y == br.tex_coord.y && tl.tex_coord.y == tr.tex_coord.y &&
                        bl.tex_coord.x == tl.tex_coord.x && br.tex_coord.x == tr.tex_coord.x;
  const bool uv_side = bl.tex_coord.x == br.tex_coord.x && tl.tex_coord.x == tr.tex_coord.x &&
                       bl.tex_coord.y == tl.tex_coord.y && br.tex_coord.y == tr.tex_coord.y;
  if ((!uv_level && !uv_side) || u0 < 0.0f || v0 < 0.0f || u1 > 1.0f || v1 > 1.0f) return;
  // The screen must be an affine image of the picture: a parallelogram.
  const float ex = br.position.x + tl.position.x - bl.position.x - tr.position.x;
  const float ey = br.position.y + tl.position.y - bl.position.y - tr.position.y;
  if (std::fabs(ex) > 0.01f || std::fabs(ey) > 0.01f) return;
  // What shows, in picture coordinates, within what the quad shows of the picture.
  const float a0 = std::max(u0, static_cast<float>(visible.x) / tw);
  const float a1 = std::min(u1, static_cast<float>(visible.x + visible.w) / tw);
  const float b0 = std::max(v0, static_cast<float>(visible.y) / th);
  const float b1 = std::min(v1, static_cast<float>(visible.y + visible.h) / th);
  if (a1 <= a0 || b1 <= b0 || (a0 == u0 && a1 == u1 && b0 == v0 && b1 == v1)) return;
  // Screen = bl + J (uv - uv_bl), J from the two edges leaving the bottom-left corner.
  const float du1 = br.tex_coord.x - bl.tex_coord.x, dv1 = br.tex_coord.y - bl.tex_coord.y;
  const float du2 = tl.tex_coord.x - bl.tex_coord.x, dv2 = tl.tex_coord.y - bl.tex_coord.y;
  const float det = du1 * dv2 - du2 * dv1;
  if (det == 0.0f) return;
  const float px1 = br.position.x - bl.position.x, py1 = br.position.y - bl.position.y;
  const float px2 = tl.position.x - bl.position.x, py2 = tl.position.y - bl.position.y;
  // J = [p1 p2] * inverse([d1 d2]).
  const float j00 = (px1 * dv2 - px2 * dv1) / det, j01 = (px2 * du1 - px1 * du2) / det;
  const float j10 = (py1 * dv2 - py2 * dv1) / det, j11 = (py2 * du1 - py1 * du2) / det;
  const SDL_Vertex base = bl;
  auto move = [&](SDL_Vertex& c) {
    const float u = c.tex_coord.x == u0 ? a0 : a1, w = c.tex_coord.y == v0 ? b0 : b1;
    const float du = u - base.tex_coord.x, dw = w - base.tex_coord.y;
    c.position = {base.position.x + j00 * du + j01 * dw, base.position.y + j10 * du + j11 * dw};
    c.tex_coord = {u, w};
  };
  move(v[0]);
  move(v[1]);
  move(v[2]);
  move(v[5]);
  v[3] = v[0];
  v[4] = v[2];
}

void Painter::crop_uvs(std::vector<SDL_Vertex>& v, int tw, int th, const SDL_Rect& held,
                       std::vector<SDL_Vertex>& work) {
  if (held.w <= 0 || held.h <= 0) return;
  auto to_held = [&](SDL_Vertex& c) {
    c.tex_coord.x = static_cast<float>((static_cast<double>(c.tex_coord.x) * tw - held.x) / held.w);
    c.tex_coord.y = static_cast<float>((static_cast<double>(c.tex_coord.y) * th - held.y) / held.h);
  };
  // A corner this close to the edge is on it (the picture's own coordinates are floats).
  constexpr float kOn = 1e-5f;
  auto inside = [](const SDL_Vertex& c) {
    return c.tex_coord.x >= -kOn && c.tex_coord.x <= 1.0f + kOn && c.tex_coord.y >= -kOn &&
           c.tex_coord.y <= 1.0f + kOn;
  };
  auto clamp = [](SDL_Vertex& c) {
    c.tex_coord.x = std::clamp(c.tex_coord.x, 0.0f, 1.0f);
    c.tex_coord.y = std::clamp(c.tex_coord.y, 0.0f, 1.0f);
  };
  work.clear();
  const std::size_t n = v.size() - v.size() % 3;
  for (std::size_t i = 0; i < n; i += 3) {
    SDL_Vertex tri[3] = {v[i], v[i + 1], v[i + 2]};
    for (SDL_Vertex& c : tri) to_held(c);
    if (inside(tri[0]) && inside(tri[1]) && inside(tri[2])) {
      for (SDL_Vertex& c : tri) {
        clamp(c);
        work.push_back(c);
      }
      continue;
    }
    // Cut by the texture's four edges in turn (everything a triangle has is linear across it).
    SDL_Vertex poly[9] = {tri[0], tri[1], tri[2]}, next[9];
    int m = 3;
    for (int e = 0; e < 4 && m > 0; ++e) {
      auto dist = [e](const SDL_Vertex& c) {
        return e == 0   ? c.tex_coord.x
               : e == 1 ? 1.0f - c.tex_coord.x
               : e == 2 ? c.tex_coord.y
                        : 1.0f - c.tex_coord.y;
      };
      int k = 0;
      for (int j = 0; j < m; ++j) {
        const SDL_Vertex &a = poly[j], &b = poly[(j + 1) % m];
        const float da = dist(a), db = dist(b);
        if (da >= 0.0f) next[k++] = a;
        if ((da >= 0.0f) != (db >= 0.0f)) {
          const float t = da / (da - db);
          auto mix = [t](float x, float y) { return x + (y - x) * t; };
          auto mix8 = [&](Uint8 x, Uint8 y) {
            return static_cast<Uint8>(std::lround(mix(static_cast<float>(x), static_cast<float>(y))));
          };
          next[k++] = SDL_Vertex{{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
                                 {mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g),
                                  mix8(a.color.b, b.color.b), mix8(a.color.a, b.color.a)},
                                 {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
        }
      }
      m = k;
      std::copy(next, next + k, poly);
    }
    for (int j = 1; j + 1 < m; ++j) {
      for (SDL_Vertex c : {poly[0], poly[j], poly[j + 1]}) {
        clamp(c);
        work.push_back(c);
      }
    }
  }
  v.swap(work);
}

// Six vertices of a quad, or any three-vertex multiple, into the batch.
void Painter::emit(const SDL_Vertex* v, std::size_t n, SDL_Texture* t, SDL_BlendMode blend, bool one_colour) {
  std::size_t i = 0;
  if (software) {
    for (; i + 6 <= n; i += 6) {
      if (copy_quad(v + i, t, blend, one_colour)) continue;
      use(t, blend);
      emit_triangle(v[i], v[i + 1], v[i + 2]);
      emit_triangle(v[i + 3], v[i + 4], v[i + 5]);
    }
  }
  use(t, blend);
  for (; i + 3 <= n; i += 3) emit_triangle(v[i], v[i + 1], v[i + 2]);
}

bool Painter::all_clear(const DrawList& l, std::size_t first, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (l.vertices[first + i].a != 0) return false;
  return true;
}

SDL_Vertex Painter::convert(const Xform& xf, const DrawVertex& d) {
  return SDL_Vertex{xf.map(d.x, d.y), SDL_Color{d.r, d.g, d.b, d.a}, SDL_FPoint{d.u, d.v}};
}

void Painter::triangles(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
  if (cmd.first >= list.vertices.size()) return;
  std::size_t count = std::min<std::size_t>(cmd.count, list.vertices.size() - cmd.first);
  count -= count % 3;
  if (count == 0) return;
  if (masks.empty()) {
    // Fully faded out (a hidden popup shade): nothing to see. The software renderer would
    // still mark the pixels as covered.
    if (all_clear(list, cmd.first, count)) return;
  }
  const Pictures::Picture* p = nullptr;
  SDL_Texture* t = texture(cmd.texture, &p);
  SDL_BlendMode blend = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (!cmd.additive && p && p->opaque) {
    // An opaque picture drawn at full alpha covers what is beneath: copying is enough, and
    // the software renderer copies far faster than it blends.
    bool solid = true;
    for (std::size_t i = 0; i < count && solid; ++i) solid = list.vertices[cmd.first + i].a == 255;
    if (solid) blend = SDL_BLENDMODE_NONE;
  }
  scratch.clear();
  for (std::size_t i = 0; i < count; ++i) scratch.push_back(vertex(xf, list.vertices[cmd.first + i]));
  if (count == 6 && p && p->shrunk && magnified(scratch.data(), p->w, p->h)) pictures.grow(cmd.texture);
  // Not in the software renderer: its scaled copies would pick other pixels of the picture
  // (and it passes over see-through pixels quickly anyway).
  if (saving && !software && count == 6 && p && !p->opaque) trim_quad(scratch.data(), p->w, p->h, p->visible);
  if (p && p->cropped()) crop_uvs(scratch, p->w, p->h, p->held, crop_work);
  emit(scratch.data(), scratch.size(), t, blend, p && p->one_colour);
}

void Painter::label(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
  if (cmd.first + 6 > list.vertices.size()) return;
  SDL_Texture* t = text.texture(renderer, cmd.style, cmd.text, std::max(0.01f, std::fabs(xf.sy)));
  if (!t) return;
  const DrawVertex* v = &list.vertices[cmd.first];
  bool has_uv = false;
  for (int i = 1; i < 6; ++i) has_uv |= v[i].u != v[0].u || v[i].v != v[0].v;
  // Corners bottom-left, bottom-right, top-right, top-left as two triangles.
  static const float kU[6] = {0, 1, 1, 0, 1, 0};
  static const float kV[6] = {1, 1, 0, 1, 0, 0};
  SDL_Vertex six[6];
  for (int i = 0; i < 6; ++i) {
    six[i] = vertex(xf, v[i]);
    if (!has_uv) six[i].tex_coord = {kU[i], kV[i]};
  }
  emit(six, 6, t, cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

void Painter::lines(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
  if (cmd.first >= list.vertices.size()) return;
  std::size_t count = std::min<std::size_t>(cmd.count, list.vertices.size() - cmd.first) & ~std::size_t{1};
  const float width = std::max(1.0f, cmd.line_width * 0.5f * (std::fabs(xf.sx) + std::fabs(xf.sy)));
  use(nullptr, cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  auto cap = [&](SDL_FPoint c, SDL_Color col) {
    // Round ends, so strokes made of many short segments have no gaps at the joints.
    constexpr int kSides = 8;
    const float r = width * 0.5f;
    for (int k = 0; k < kSides; ++k) {
      float a0 = 2 * kPi * k / kSides, a1 = 2 * kPi * (k + 1) / kSides;
      emit_triangle({c, col, {0, 0}}, {{c.x + r * std::cos(a0), c.y + r * std::sin(a0)}, col, {0, 0}},
                    {{c.x + r * std::cos(a1), c.y + r * std::sin(a1)}, col, {0, 0}});
    }
  };
  for (std::size_t i = 0; i < count; i += 2) {
    const DrawVertex& a = list.vertices[cmd.first + i];
    const DrawVertex& b = list.vertices[cmd.first + i + 1];
    SDL_FPoint p = xf.map(a.x, a.y), q = xf.map(b.x, b.y);
    const SDL_Color ca = vertex(xf, a).color, cb = vertex(xf, b).color;
    float dx = q.x - p.x, dy = q.y - p.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.001f) {
      float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
      SDL_Vertex v0{{p.x + nx, p.y + ny}, ca, {0, 0}}, v1{{q.x + nx, q.y + ny}, cb, {0, 0}};
      SDL_Vertex v2{{q.x - nx, q.y - ny}, cb, {0, 0}}, v3{{p.x - nx, p.y - ny}, ca, {0, 0}};
      emit_triangle(v0, v1, v2);
      emit_triangle(v0, v2, v3);
    }
    if (width > 3.0f) {
      cap(p, ca);
      cap(q, cb);
    }
  }
}

SDL_Rect Painter::to_pixels(const Rect& r, const Xform& xf) const {
  SDL_FPoint a = xf.map(r.min_x(), r.max_y()), b = xf.map(r.max_x(), r.min_y());
  int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))),
      x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
  int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))),
      y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Painter::paint(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip) {
  find_veil(list, 0);
  paint_cmds(list, xf, into, base_clip, 0, list.cmds.size());
  drop_veil();
}

SDL_Vertex Painter::vertex(const Xform& xf, const DrawVertex& d) const {
  SDL_Vertex v = convert(xf, d);
  if (dim != 255) {
    auto darker = [this](Uint8 c) { return static_cast<Uint8>((c * dim + 127) / 255); };
    v.color = {darker(v.color.r), darker(v.color.g), darker(v.color.b), v.color.a};
  }
  return v;
}

bool Painter::plain_veil(const DrawList& list, const DrawCmd& c, Uint8& level) {
  // Only what the stage makes: one plain black quad, the same alpha at every corner.
  if (!c.veil || c.kind != DrawCmd::Kind::Triangles || !c.texture.empty() || c.additive || c.count != 6 ||
      c.first + 6 > list.vertices.size())
    return false;
  const DrawVertex& v0 = list.vertices[c.first];
  for (std::uint32_t i = 0; i < 6; ++i) {
    const DrawVertex& v = list.vertices[c.first + i];
    if (v.r != 0 || v.g != 0 || v.b != 0 || v.a != v0.a) return false;
  }
  level = static_cast<Uint8>(255 - v0.a);
  return true;
}

bool Painter::top_veil(const DrawList& list, Uint8& level) {
  return !list.cmds.empty() && plain_veil(list, list.cmds.back(), level) && level != 255;
}

const DrawList& Painter::without_top(const DrawList& list) {
  unveiled_list.vertices = list.vertices;
  unveiled_list.cmds.assign(list.cmds.begin(), list.cmds.end() - 1);
  return unveiled_list;
}

bool Painter::darken_below(const DrawList& list, std::size_t from, std::size_t at, Uint8 level) {
  drop_veil();
  for (std::size_t i = from; i < at; ++i)
    if (list.cmds[i].additive) return false;
  veil_at = at;
  veil_level = level;
  return true;
}

bool Painter::find_veil(const DrawList& list, std::size_t from) {
  drop_veil();
  // SDL's software renderer darkens a picture pixel by pixel on a slow path (slower than one
  // blended black quad over a plain copy, when the pictures are scaled); a GPU does it for nothing.
  if (software) return false;
  for (std::size_t at = list.cmds.size(); at-- > from;) {
    const DrawCmd& c = list.cmds[at];
    if (!c.veil) continue;
    Uint8 level = 255;
    // Under added light (a sparkle's core would stay bright) the veil is drawn as it is.
    return plain_veil(list, c, level) && darken_below(list, from, at, level);
  }
  return false;
}

void Painter::paint_cmds(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                         std::size_t from, std::size_t to) {
  clips.assign(1, base_clip);
  masks.clear();
  batch.clear();
  batch_texture = nullptr;
  set_target(into);
  to = std::min(to, list.cmds.size());
  if (to > from && (!into || into != ahead.get())) stats.painted += to - from;
  for (std::size_t at = from; at < to; ++at) {
    const DrawCmd& cmd = list.cmds[at];
    if (at == veil_at) continue;
    // Painting only a patch of the frame: what cannot touch it is left out.
    if (only && (cmd.kind == DrawCmd::Kind::Triangles || cmd.kind == DrawCmd::Kind::Text ||
                 cmd.kind == DrawCmd::Kind::Lines)) {
      if (intersect(keys[at].box, *only).w <= 0) continue;
    }
    dim = at < veil_at && veil_at != kNoVeil ? veil_level : 255;
    switch (cmd.kind) {
      case DrawCmd::Kind::Triangles:
        triangles(list, cmd, xf);
        break;
      case DrawCmd::Kind::Text:
        label(list, cmd, xf);
        break;
      case DrawCmd::Kind::Lines:
        lines(list, cmd, xf);
        break;
      case DrawCmd::Kind::ClipPush:
        flush();
        clips.push_back(intersect(clips.back(), to_pixels(cmd.clip, xf)));
        apply_clip();
        break;
      case DrawCmd::Kind::ClipPop:
        flush();
        if (clips.size() > 1) clips.pop_back();
        apply_clip();
        break;
      case DrawCmd::Kind::MaskBegin:
        flush();
        mask_begin();
        break;
      case DrawCmd::Kind::MaskContent:
        flush();
        mask_content(cmd.alpha_threshold);
        break;
      case DrawCmd::Kind::MaskEnd:
        flush();
        mask_end();
        break;
    }
  }
  flush();
  dim = 255;
  while (!masks.empty()) mask_end();  // an unbalanced list still leaves the right target
  clips.clear();
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace eng::sdl
