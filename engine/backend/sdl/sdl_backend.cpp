#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_handles.h"
#include "engine/backend/sdl/sdl_pictures.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {
namespace {

constexpr const char* kCanvasPrefix = "@canvas:";
// Once a canvas has this many vertices of strokes to replay, its pixels are saved instead.
constexpr std::size_t kCanvasLogLimit = 60000;

// Design units -> target pixels: x to the right, y flipped (design y grows upwards).
struct Xform {
  float ox = 0, oy = 0, sx = 1, sy = 1, h = 1136;
  SDL_FPoint map(float x, float y) const { return {ox + x * sx, oy + (h - y) * sy}; }
};

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (!SDL_IntersectRect(&a, &b, &r)) return {a.x, a.y, 0, 0};
  return r;
}

std::optional<std::string> find_picture(const std::string& name) {
  if (Engine::exists()) {
    if (auto p = Engine::get().files().find(name)) return p;
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(name, ec)) return name;
  return std::nullopt;
}

}  // namespace

struct SdlBackend::Impl {
  SdlBackendConfig config;
  Backend* owner = nullptr;
  bool headless = false;
  bool shots_keep_alpha = false;
  bool events_inited = false;
  bool video_inited = false;
  bool image_inited = false;
  Size device{640.0f, 1136.0f};

  sdl::WindowPtr window;
  sdl::SurfacePtr surface;  // the offscreen picture when headless
  sdl::RendererPtr renderer;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<sdl::TextCache> text;
  bool custom_blend_ok = false;
  bool software = false;  // SDL's software renderer: see emit_triangle
  SDL_BlendMode mask_blend = SDL_BLENDMODE_INVALID;

  // ---- pictures ----
  struct Picture {
    sdl::TexturePtr texture;  // null = missing or unreadable
    bool opaque = false;      // no pixel lets anything through
    std::size_t bytes = 0;
    std::uint64_t last_used = 0;
  };
  std::unordered_map<std::string, Picture> pictures;
  // Bytes of pictures kept; past it, pictures not drawn for a second (those of scenes gone) go.
  static constexpr std::size_t kPictureBudget = 64u << 20;
  // A picture read ahead is kept this many frames even if not drawn yet.
  static constexpr std::uint64_t kPreloadGrace = 180;
  // Pictures this many pixels on a side or more are kept at the size they are drawn.
  static constexpr int kLargePicture = 2048;
  std::unique_ptr<sdl::PictureReader> reader;
  std::size_t picture_bytes = 0;
  std::uint64_t frame = 0;
  const Picture* last_picture = nullptr;
  std::unordered_map<std::string, std::optional<Size>> picture_sizes;
  sdl::TexturePtr placeholder;
  std::size_t missing = 0;

  // ---- canvases ----
  struct Canvas {
    Size design;
    int w = 1, h = 1;
    sdl::TexturePtr texture;
    sdl::SurfacePtr saved;        // pixels at the last save point
    std::vector<DrawList> since;  // strokes drawn after the save point
    std::size_t since_vertices = 0;
    bool pixels = false;  // the engine keeps the pixels (not a render target)
  };
  std::map<int, Canvas> canvases;
  int next_canvas = 1;
  std::vector<Uint32> canvas_upload;

  // ---- painting state ----
  std::vector<SDL_Vertex> batch;
  std::vector<SDL_Vertex> scratch;
  SDL_Texture* batch_texture = nullptr;
  SDL_BlendMode batch_blend = SDL_BLENDMODE_BLEND;
  SDL_Texture* target = nullptr;
  int target_w = 0, target_h = 0;
  std::vector<SDL_Rect> clips;
  struct MaskLevel {
    SDL_Texture* parent = nullptr;
    sdl::TexturePtr stencil, content;
    bool has_content = false;
    float threshold = 0.0f;
    float min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;  // stencil bounds, pixels
  };
  std::vector<MaskLevel> masks;
  std::vector<sdl::TexturePtr> target_pool;
  sdl::TexturePtr combine_texture;
  int combine_w = 0, combine_h = 0;
  std::vector<Uint32> stencil_pixels, content_pixels;

  DrawList last;
  bool presented = false;

  // ---- raw batch for measuring ----
  struct RawRun {
    SDL_Texture* texture;
    SDL_BlendMode blend;
    int first, count;
  };
  std::vector<SDL_Vertex> raw_vertices;
  std::vector<RawRun> raw_runs;

  // ---- input ----
  bool mouse_down = false;
  bool finger_down = false;
  SDL_FingerID finger = 0;
  Vec2 last_touch;
  bool in_background = false;

  ~Impl() {
    reader.reset();
    // Textures go before their renderer, the renderer before its window or surface.
    pictures.clear();
    placeholder.reset();
    canvases.clear();
    masks.clear();
    target_pool.clear();
    combine_texture.reset();
    text.reset();
    renderer.reset();
    window.reset();
    surface.reset();
    audio.reset();
    if (image_inited) IMG_Quit();
    if (video_inited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (events_inited) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  Size design() const { return Engine::exists() ? Engine::get().design_size() : config.design; }

  // The picture area inside the window: the device's aspect ratio, centred, bars around it.
  SDL_Rect viewport() const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer.get(), &ow, &oh);
    if (ow <= 0 || oh <= 0) return {0, 0, 1, 1};
    const double aspect = static_cast<double>(device.w) / static_cast<double>(device.h);
    int w = ow, h = oh;
    if (static_cast<double>(ow) / oh > aspect) {
      w = static_cast<int>(std::lround(oh * aspect));
    } else {
      h = static_cast<int>(std::lround(ow / aspect));
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {(ow - w) / 2, (oh - h) / 2, w, h};
  }

  Xform frame_xform() const {
    SDL_Rect vp = viewport();
    Size d = design();
    return {static_cast<float>(vp.x), static_cast<float>(vp.y), vp.w / d.w, vp.h / d.h, d.h};
  }

  // ---- textures ------------------------------------------------------------------------
  SDL_Texture* placeholder_texture() {
    if (placeholder) return placeholder.get();
    // Magenta and white checks with a dark frame: impossible to mistake for real art.
    const int n = 16;
    sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
        bool check = ((x / 4) + (y / 4)) % 2 == 0;
        px[y * (s->pitch / 4) + x] = edge ? 0xFF202020u : (check ? 0xFFFF00FFu : 0xFFFFFFFFu);
      }
    }
    placeholder.reset(SDL_CreateTextureFromSurface(renderer.get(), s.get()));
    if (placeholder) SDL_SetTextureBlendMode(placeholder.get(), SDL_BLENDMODE_BLEND);
    return placeholder.get();
  }

  SDL_Texture* picture(const std::string& name) {
    if (name.empty()) return nullptr;
    if (name.rfind(kCanvasPrefix, 0) == 0) {
      int id = std::atoi(name.c_str() + std::strlen(kCanvasPrefix));
      auto it = canvases.find(id);
      if (it != canvases.end() && it->second.texture) return it->second.texture.get();
      log_once("sdl", "render target \"" + name + "\" does not exist");
      return placeholder_texture();
    }
    auto it = pictures.find(name);
    if (it == pictures.end()) {
      if (auto path = find_picture(name); path && png_over_budget(*path)) {
        log_once("engine", unusable_picture_text(name, *path));
        ++missing;
        it = pictures.emplace(name, Picture{}).first;
      } else if (path) {
        // Read ahead for this scene (then waited for, if not read yet), or read now.
        std::optional<sdl::DecodedPicture> d;
        if (reader) d = reader->take(name);
        if (!d) d = sdl::decode_picture(*path, 0, 0);
        it = add_picture(name, std::move(*d), frame);
      } else {
        log_once("sdl", "picture \"" + name + "\" not found");
        ++missing;
        it = pictures.emplace(name, Picture{}).first;
      }
    }
    it->second.last_used = std::max(it->second.last_used, frame);
    last_picture = &it->second;
    return it->second.texture ? it->second.texture.get() : placeholder_texture();
  }

  std::unordered_map<std::string, Picture>::iterator add_picture(const std::string& name,
                                                                 sdl::DecodedPicture d,
                                                                 std::uint64_t keep_until) {
    Picture p;
    if (d.surface) {
      p.opaque = d.opaque;
      p.texture.reset(SDL_CreateTextureFromSurface(renderer.get(), d.surface.get()));
      p.bytes = static_cast<std::size_t>(d.surface->w) * d.surface->h * 4;
    }
    if (p.texture) {
      SDL_SetTextureBlendMode(p.texture.get(), SDL_BLENDMODE_BLEND);
      picture_bytes += p.bytes;
    } else {
      log_once("sdl",
               "picture \"" + name + "\" cannot be read: " + (d.error.empty() ? SDL_GetError() : d.error));
      ++missing;
    }
    p.last_used = keep_until;
    return pictures.insert_or_assign(name, std::move(p)).first;
  }

  // Pictures a scene is about to show: read on the reader's threads, each no bigger than the
  // screen shows it (with a margin for a little growing), unless it is shown nowhere yet.
  void preload(const std::vector<PictureUse>& uses) {
    if (!reader) reader = std::make_unique<sdl::PictureReader>(2);
    const Xform xf = frame_xform();
    for (const PictureUse& use : uses) {
      if (auto it = pictures.find(use.name); it != pictures.end()) {
        it->second.last_used = std::max(it->second.last_used, frame + kPreloadGrace);
        continue;
      }
      if (reader->has(use.name)) continue;
      auto path = find_picture(use.name);
      if (!path || png_over_budget(*path)) continue;
      int max_w = 0, max_h = 0;
      if (use.drawn.w > 0 && use.drawn.h > 0) {
        if (auto size = png_size(*path)) {
          const int want_w = static_cast<int>(std::ceil(use.drawn.w * std::fabs(xf.sx) * 1.25f));
          const int want_h = static_cast<int>(std::ceil(use.drawn.h * std::fabs(xf.sy) * 1.25f));
          // Only very large pictures drawn at well under their size are made smaller (the
          // painting pages); the others stay exactly as drawn before.
          const bool large = std::max(size->first, size->second) >= kLargePicture;
          if (large && want_w * 3 <= size->first * 2 && want_h * 3 <= size->second * 2) {
            max_w = want_w;
            max_h = want_h;
          }
        }
      }
      reader->add(use.name, *path, max_w, max_h);
    }
  }

  // Pictures read ahead become textures here, a few milliseconds' worth a frame.
  void upload_ready(double budget_ms) {
    if (!reader) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    while ((static_cast<double>(SDL_GetPerformanceCounter() - start)) / per_ms < budget_ms) {
      auto ready = reader->take_ready();
      if (!ready) break;
      if (pictures.count(ready->first)) continue;
      add_picture(ready->first, std::move(ready->second), frame + kPreloadGrace);
    }
  }

  // Pictures of scenes long gone are let go once they take much memory; they load again if needed.
  void forget_old_pictures() {
    ++frame;
    if (picture_bytes <= kPictureBudget) return;
    for (auto it = pictures.begin(); it != pictures.end();) {
      if (it->second.texture && it->second.last_used + 60 < frame) {
        picture_bytes -= it->second.bytes;
        it = pictures.erase(it);
      } else {
        ++it;
      }
    }
    last_picture = nullptr;
  }

  sdl::TexturePtr take_target(int w, int h) {
    for (auto it = target_pool.begin(); it != target_pool.end(); ++it) {
      int tw = 0, th = 0;
      SDL_QueryTexture(it->get(), nullptr, nullptr, &tw, &th);
      if (tw == w && th == h) {
        sdl::TexturePtr t = std::move(*it);
        target_pool.erase(it);
        return t;
      }
    }
    sdl::TexturePtr t(
        SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!t) log_once("sdl", std::string("render target unavailable: ") + SDL_GetError());
    return t;
  }
  void give_back(sdl::TexturePtr t) {
    if (!t) return;
    target_pool.push_back(std::move(t));
    if (target_pool.size() > 6) target_pool.erase(target_pool.begin());
  }

  void clear_target(SDL_Texture* t) {
    SDL_SetRenderTarget(renderer.get(), t);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 0);
    SDL_RenderClear(renderer.get());
  }

  // ---- painting ------------------------------------------------------------------------
  void set_target(SDL_Texture* t) {
    target = t;
    SDL_SetRenderTarget(renderer.get(), t);
    if (t) {
      SDL_QueryTexture(t, nullptr, nullptr, &target_w, &target_h);
    } else {
      SDL_GetRendererOutputSize(renderer.get(), &target_w, &target_h);
    }
    apply_clip();  // a target change drops the clip rectangle
  }
  void apply_clip() {
    if (clips.empty()) {
      SDL_RenderSetClipRect(renderer.get(), nullptr);
    } else {
      SDL_RenderSetClipRect(renderer.get(), &clips.back());
    }
  }

  void flush() {
    if (batch.empty()) return;
    if (batch_texture) {
      SDL_SetTextureBlendMode(batch_texture, batch_blend);
    } else {
      SDL_SetRenderDrawBlendMode(renderer.get(), batch_blend);
    }
    SDL_RenderGeometry(renderer.get(), batch_texture, batch.data(), static_cast<int>(batch.size()), nullptr,
                       0);
    batch.clear();
  }

  void use(SDL_Texture* t, SDL_BlendMode blend) {
    if (t != batch_texture || blend != batch_blend) {
      flush();
      batch_texture = t;
      batch_blend = blend;
    }
  }

  void note_bounds(float x, float y) {
    if (masks.empty() || masks.back().has_content) return;
    MaskLevel& m = masks.back();
    m.min_x = std::min(m.min_x, x);
    m.min_y = std::min(m.min_y, y);
    m.max_x = std::max(m.max_x, x);
    m.max_y = std::max(m.max_y, y);
  }

  void push(const SDL_Vertex& v) {
    if (!masks.empty() && !masks.back().has_content) {
      if (!masks.back().stencil) return;  // no render targets: the stencil is not drawn at all
      note_bounds(v.position.x, v.position.y);
    }
    batch.push_back(v);
  }

  // SDL 2.26's software renderer reads outside its buffers when it fills a tall triangle from
  // a tall picture (its fixed-point sums overflow; a 640 x 1136 background turned by a few
  // degrees is enough). There every triangle is cut into pieces no wider or taller than this,
  // and rectangles take its copy path instead (which is also far faster).
  static constexpr float kSoftwarePiece = 192.0f;

  static SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((static_cast<int>(x) + y + 1) / 2); };
    return SDL_Vertex{{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
                      {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                       mix(a.color.a, b.color.a)},
                      {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
  }

  void emit_triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth = 0) {
    if (software) {
      const float min_x = std::min({a.position.x, b.position.x, c.position.x});
      const float max_x = std::max({a.position.x, b.position.x, c.position.x});
      const float min_y = std::min({a.position.y, b.position.y, c.position.y});
      const float max_y = std::max({a.position.y, b.position.y, c.position.y});
      if (!(max_x >= 0 && max_y >= 0 && min_x <= target_w && min_y <= target_h)) return;  // all outside
      if ((max_x - min_x > kSoftwarePiece || max_y - min_y > kSoftwarePiece) && depth < 24) {
        auto d2 = [](const SDL_Vertex& p, const SDL_Vertex& q) {
          const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
          return dx * dx + dy * dy;
        };
        const float ab = d2(a, b), bc = d2(b, c), ca = d2(c, a);
        if (ab >= bc && ab >= ca) {
          const SDL_Vertex m = midpoint(a, b);
          emit_triangle(a, m, c, depth + 1);
          emit_triangle(m, b, c, depth + 1);
        } else if (bc >= ca) {
          const SDL_Vertex m = midpoint(b, c);
          emit_triangle(a, b, m, depth + 1);
          emit_triangle(a, m, c, depth + 1);
        } else {
          const SDL_Vertex m = midpoint(c, a);
          emit_triangle(a, b, m, depth + 1);
          emit_triangle(m, b, c, depth + 1);
        }
        return;
      }
    }
    push(a);
    push(b);
    push(c);
  }

  static bool same_vertex(const SDL_Vertex& a, const SDL_Vertex& b) {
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
  bool copy_quad(const SDL_Vertex* v, SDL_Texture* t, SDL_BlendMode blend) {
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
    if (!level && !side) return false;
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
      SDL_SetRenderDrawBlendMode(renderer.get(), blend);
      SDL_SetRenderDrawColor(renderer.get(), bl.color.r, bl.color.g, bl.color.b, bl.color.a);
      SDL_RenderFillRectF(renderer.get(), &box);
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
    if (turns == 0 && flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(renderer.get(), t, &src, &box);
    } else {
      // The copy is turned about its middle: on its side it is laid out as tall as the box is wide.
      SDL_FRect dst = box;
      if (turns % 2 == 1) {
        dst = SDL_FRect{box.x + (box.w - box.h) * 0.5f, box.y + (box.h - box.w) * 0.5f, box.h, box.w};
      }
      SDL_RenderCopyExF(renderer.get(), t, &src, &dst, 90.0 * turns, nullptr,
                        static_cast<SDL_RendererFlip>(flip));
    }
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return true;
  }

  // Six vertices of a quad, or any three-vertex multiple, into the batch.
  void emit(const SDL_Vertex* v, std::size_t n, SDL_Texture* t, SDL_BlendMode blend) {
    std::size_t i = 0;
    if (software) {
      for (; i + 6 <= n; i += 6) {
        if (copy_quad(v + i, t, blend)) continue;
        use(t, blend);
        emit_triangle(v[i], v[i + 1], v[i + 2]);
        emit_triangle(v[i + 3], v[i + 4], v[i + 5]);
      }
    }
    use(t, blend);
    for (; i + 3 <= n; i += 3) emit_triangle(v[i], v[i + 1], v[i + 2]);
  }

  static SDL_Vertex convert(const Xform& xf, const DrawVertex& d) {
    return SDL_Vertex{xf.map(d.x, d.y), SDL_Color{d.r, d.g, d.b, d.a}, SDL_FPoint{d.u, d.v}};
  }

  void triangles(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
    if (cmd.first >= list.vertices.size()) return;
    std::size_t count = std::min<std::size_t>(cmd.count, list.vertices.size() - cmd.first);
    count -= count % 3;
    if (count == 0) return;
    if (masks.empty()) {
      // Fully faded out (a hidden popup shade): nothing to see. The software renderer would
      // still mark the pixels as covered.
      bool faded = true;
      for (std::size_t i = 0; i < count && faded; ++i) faded = list.vertices[cmd.first + i].a == 0;
      if (faded) return;
    }
    last_picture = nullptr;
    SDL_Texture* t = picture(cmd.texture);
    SDL_BlendMode blend = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (!cmd.additive && last_picture && last_picture->opaque && last_picture->texture.get() == t) {
      // An opaque picture drawn at full alpha covers what is beneath: copying is enough, and
      // the software renderer copies far faster than it blends.
      bool solid = true;
      for (std::size_t i = 0; i < count && solid; ++i) solid = list.vertices[cmd.first + i].a == 255;
      if (solid) blend = SDL_BLENDMODE_NONE;
    }
    scratch.clear();
    for (std::size_t i = 0; i < count; ++i) scratch.push_back(convert(xf, list.vertices[cmd.first + i]));
    emit(scratch.data(), scratch.size(), t, blend);
  }

  void label(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
    if (cmd.first + 6 > list.vertices.size()) return;
    SDL_Texture* t = text->texture(renderer.get(), cmd.style, cmd.text, std::max(0.01f, std::fabs(xf.sy)));
    if (!t) return;
    const DrawVertex* v = &list.vertices[cmd.first];
    bool has_uv = false;
    for (int i = 1; i < 6; ++i) has_uv |= v[i].u != v[0].u || v[i].v != v[0].v;
    // Corners bottom-left, bottom-right, top-right, top-left as two triangles.
    static const float kU[6] = {0, 1, 1, 0, 1, 0};
    static const float kV[6] = {1, 1, 0, 1, 0, 0};
    SDL_Vertex six[6];
    for (int i = 0; i < 6; ++i) {
      six[i] = convert(xf, v[i]);
      if (!has_uv) six[i].tex_coord = {kU[i], kV[i]};
    }
    emit(six, 6, t, cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  }

  void lines(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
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
      SDL_Color ca{a.r, a.g, a.b, a.a}, cb{b.r, b.g, b.b, b.a};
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

  SDL_Rect to_pixels(const Rect& r, const Xform& xf) const {
    SDL_FPoint a = xf.map(r.min_x(), r.max_y()), b = xf.map(r.max_x(), r.min_y());
    int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))),
        x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
    int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))),
        y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }

  void mask_begin() {
    MaskLevel m;
    m.parent = target;
    m.stencil = take_target(target_w, target_h);
    masks.push_back(std::move(m));
    if (!masks.back().stencil) return;
    clear_target(masks.back().stencil.get());
    set_target(masks.back().stencil.get());
  }

  void mask_content(float threshold) {
    if (masks.empty() || masks.back().has_content) return;
    MaskLevel& m = masks.back();
    m.has_content = true;
    m.threshold = threshold;
    if (m.stencil) m.content = take_target(target_w, target_h);
    if (!m.content) {
      // Without render targets the content shows unmasked rather than not at all.
      set_target(m.parent);
      return;
    }
    clear_target(m.content.get());
    set_target(m.content.get());
  }

  void mask_end() {
    if (masks.empty()) return;
    MaskLevel m = std::move(masks.back());
    masks.pop_back();
    set_target(m.parent);
    if (m.has_content && m.stencil && m.content && m.max_x > m.min_x && m.max_y > m.min_y) combine(m);
    give_back(std::move(m.stencil));
    give_back(std::move(m.content));
  }

  // Shows the content where the stencil's alpha exceeds the threshold, within the stencil's
  // bounds (nothing outside a stencil can show anyway).
  void combine(MaskLevel& m) {
    SDL_Rect bounds{static_cast<int>(std::floor(m.min_x)), static_cast<int>(std::floor(m.min_y)),
                    static_cast<int>(std::ceil(m.max_x) - std::floor(m.min_x)),
                    static_cast<int>(std::ceil(m.max_y) - std::floor(m.min_y))};
    bounds = intersect(bounds, {0, 0, target_w, target_h});
    if (!clips.empty()) bounds = intersect(bounds, clips.back());
    if (bounds.w <= 0 || bounds.h <= 0) return;
    // A threshold of 1 or more could never be passed; it means "wherever the stencil drew".
    const float t = m.threshold >= 1.0f ? 0.0f : std::max(0.0f, m.threshold);
    if (t <= 0.0f && custom_blend_ok) {
      // The GPU path: content colour and alpha multiplied by the stencil's alpha.
      SDL_SetRenderTarget(renderer.get(), m.content.get());
      SDL_RenderSetClipRect(renderer.get(), nullptr);
      SDL_SetTextureBlendMode(m.stencil.get(), mask_blend);
      SDL_RenderCopy(renderer.get(), m.stencil.get(), &bounds, &bounds);
      set_target(m.parent);
      SDL_SetTextureBlendMode(m.content.get(), SDL_BLENDMODE_BLEND);
      SDL_RenderCopy(renderer.get(), m.content.get(), &bounds, &bounds);
      return;
    }
    // The exact path: a hard alpha test on the CPU over the stencil's bounds.
    const std::size_t n = static_cast<std::size_t>(bounds.w) * bounds.h;
    stencil_pixels.resize(n);
    content_pixels.resize(n);
    const int pitch = bounds.w * 4;
    SDL_SetRenderTarget(renderer.get(), m.stencil.get());
    bool ok = SDL_RenderReadPixels(renderer.get(), &bounds, SDL_PIXELFORMAT_ARGB8888, stencil_pixels.data(),
                                   pitch) == 0;
    SDL_SetRenderTarget(renderer.get(), m.content.get());
    ok = ok && SDL_RenderReadPixels(renderer.get(), &bounds, SDL_PIXELFORMAT_ARGB8888, content_pixels.data(),
                                    pitch) == 0;
    set_target(m.parent);
    if (!ok) {
      log_once("sdl", std::string("mask cannot be read back: ") + SDL_GetError());
      return;
    }
    const Uint32 limit = static_cast<Uint32>(t * 255.0f);
    for (std::size_t i = 0; i < n; ++i) {
      if ((stencil_pixels[i] >> 24) <= limit) content_pixels[i] = 0;
    }
    if (!combine_texture || combine_w < bounds.w || combine_h < bounds.h) {
      combine_w = std::max(combine_w, bounds.w);
      combine_h = std::max(combine_h, bounds.h);
      combine_texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, combine_w, combine_h));
      if (!combine_texture) return;
      SDL_SetTextureBlendMode(combine_texture.get(), SDL_BLENDMODE_BLEND);
    }
    SDL_Rect src{0, 0, bounds.w, bounds.h};
    SDL_UpdateTexture(combine_texture.get(), &src, content_pixels.data(), pitch);
    SDL_RenderCopy(renderer.get(), combine_texture.get(), &src, &bounds);
  }

  void paint(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip) {
    clips.assign(1, base_clip);
    masks.clear();
    batch.clear();
    batch_texture = nullptr;
    set_target(into);
    for (const DrawCmd& cmd : list.cmds) {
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
    while (!masks.empty()) mask_end();  // an unbalanced list still leaves the right target
    clips.clear();
    SDL_RenderSetClipRect(renderer.get(), nullptr);
  }

  void paint_frame(const DrawList& list, SDL_Texture* into) {
    clear_target(into);
    SDL_Rect vp = viewport();
    paint(list, frame_xform(), into, vp);
  }

  // ---- canvases ------------------------------------------------------------------------
  void paint_canvas(Canvas& c, const DrawList& list) {
    Xform xf{0, 0, c.w / c.design.w, c.h / c.design.h, c.design.h};
    paint(list, xf, c.texture.get(), {0, 0, c.w, c.h});
    SDL_SetRenderTarget(renderer.get(), nullptr);
  }

  void save_canvas(Canvas& c) {
    sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return;
    SDL_SetRenderTarget(renderer.get(), c.texture.get());
    if (SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0) {
      c.saved = std::move(s);
      c.since.clear();
      c.since_vertices = 0;
    }
    SDL_SetRenderTarget(renderer.get(), nullptr);
  }

  // Render targets can lose their pixels (SDL_RENDER_TARGETS_RESET): paint them again from
  // the saved pixels and the strokes drawn since.
  void rebuild_canvases(bool new_textures) {
    bool pixels_lost = false;
    for (auto& [id, c] : canvases) {
      if (c.pixels) {
        // Not a render target: only a lost device takes it; its owner sends the pixels again.
        if (new_textures || !c.texture) {
          c.texture = pixel_canvas_texture(c.w, c.h);
          pixels_lost = true;
        }
        continue;
      }
      if (new_textures || !c.texture) {
        c.texture.reset(
            SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h));
        if (!c.texture) continue;
        SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
      }
      clear_target(c.texture.get());
      if (c.saved) {
        sdl::TexturePtr t(SDL_CreateTextureFromSurface(renderer.get(), c.saved.get()));
        if (t) {
          SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
          SDL_RenderCopy(renderer.get(), t.get(), nullptr, nullptr);
        }
      }
      for (const DrawList& l : c.since) paint_canvas(c, l);
    }
    SDL_SetRenderTarget(renderer.get(), nullptr);
    if (pixels_lost && owner && owner->canvases_lost) owner->canvases_lost();
  }

  sdl::TexturePtr pixel_canvas_texture(int w, int h) {
    sdl::TexturePtr t(
        SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
    if (!t) {
      log_once("sdl", std::string("canvas unavailable: ") + SDL_GetError());
      return t;
    }
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    std::vector<Uint32> clear(static_cast<std::size_t>(w) * h, 0);
    SDL_UpdateTexture(t.get(), nullptr, clear.data(), w * 4);
    return t;
  }

  void device_reset() {
    pictures.clear();
    picture_bytes = 0;
    last_picture = nullptr;
    placeholder.reset();
    target_pool.clear();
    combine_texture.reset();
    combine_w = combine_h = 0;
    text->drop_textures();
    rebuild_canvases(true);
  }

  // ---- events --------------------------------------------------------------------------
  Vec2 window_to_design(float px, float py) const {
    SDL_Rect vp = viewport();
    // Mouse positions are in window coordinates; the renderer may have more pixels (HiDPI).
    if (window) {
      int ww = 0, wh = 0, ow = 0, oh = 0;
      SDL_GetWindowSize(window.get(), &ww, &wh);
      SDL_GetRendererOutputSize(renderer.get(), &ow, &oh);
      if (ww > 0 && wh > 0) {
        px = px * ow / ww;
        py = py * oh / wh;
      }
    }
    Size d = design();
    return {(px - vp.x) / vp.w * d.w, (1.0f - (py - vp.y) / vp.h) * d.h};
  }

  void translate(const SDL_Event& e, std::vector<BackendEvent>& out) {
    using K = BackendEvent::Kind;
    auto touch = [&](K k, Vec2 p) {
      last_touch = p;
      out.push_back({k, p});
    };
    auto to_background = [&] {
      if (in_background) return;
      // A finger held while the window goes away would otherwise never be lifted.
      if (mouse_down || finger_down) touch(K::TouchUp, last_touch);
      mouse_down = finger_down = false;
      in_background = true;
      out.push_back({K::Background, {}});
    };
    auto to_foreground = [&] {
      if (!in_background) return;
      in_background = false;
      out.push_back({K::Foreground, {}});
    };
    switch (e.type) {
      case SDL_QUIT:
        out.push_back({K::Quit, {}});
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_down) break;
        mouse_down = true;
        touch(K::TouchDown, window_to_design(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down) break;
        touch(K::TouchMove, window_to_design(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down) break;
        mouse_down = false;
        touch(K::TouchUp, window_to_design(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (mouse_down) break;
        if (e.type == SDL_FINGERDOWN) {
          if (finger_down) break;  // one finger plays; the others are ignored
          finger_down = true;
          finger = e.tfinger.fingerId;
        } else if (!finger_down || e.tfinger.fingerId != finger) {
          break;
        }
        int ww = static_cast<int>(device.w), wh = static_cast<int>(device.h);
        if (window) SDL_GetWindowSize(window.get(), &ww, &wh);
        Vec2 p = window_to_design(e.tfinger.x * ww, e.tfinger.y * wh);
        if (e.type == SDL_FINGERUP) finger_down = false;
        touch(e.type == SDL_FINGERDOWN ? K::TouchDown
              : e.type == SDL_FINGERUP ? K::TouchUp
                                       : K::TouchMove,
              p);
        break;
      }
      case SDL_KEYUP:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
            e.key.keysym.sym == SDLK_AC_BACK)
          out.push_back({K::Back, {}});
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            to_background();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            to_foreground();
            break;
          default:
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        to_background();
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        to_foreground();
        break;
      case SDL_RENDER_TARGETS_RESET:
        log("sdl", "render targets were reset; repainting canvases");
        rebuild_canvases(false);
        break;
      case SDL_RENDER_DEVICE_RESET:
        log("sdl", "render device was reset; reloading textures");
        device_reset();
        break;
      default:
        break;
    }
  }
};

// ---- construction -----------------------------------------------------------------------

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}
SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::make(SdlBackendConfig config, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<SdlBackend> {
    if (error) *error = why;
    return nullptr;
  };
#ifdef __GLIBC__
  // Decoded pictures are big blocks that live a moment (read, made a texture, let go): they are
  // mapped on their own and go back to the system when freed, instead of swelling the heap,
  // which malloc's own adaptive threshold would do after the first of them.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
  std::unique_ptr<SdlBackend> b(new SdlBackend());
  Impl& im = *b->impl_;
  im.owner = b.get();
  im.headless = config.headless;
  im.shots_keep_alpha = config.shots_keep_alpha;

  // Choosing a driver by hand turns SDL's command batching off unless asked for.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!config.render_driver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, config.render_driver.c_str());

  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return fail(std::string("SDL events: ") + SDL_GetError());
  im.events_inited = true;
  im.image_inited = true;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

  if (config.headless) {
    Size dev = config.device.value_or(config.design);
    im.device = {std::max(1.0f, dev.w), std::max(1.0f, dev.h)};
    im.surface.reset(SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(im.device.w), static_cast<int>(im.device.h), 32, SDL_PIXELFORMAT_ARGB8888));
    if (!im.surface) return fail(std::string("offscreen surface: ") + SDL_GetError());
    im.renderer.reset(SDL_CreateSoftwareRenderer(im.surface.get()));
    if (!im.renderer) return fail(std::string("software renderer: ") + SDL_GetError());
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return fail(std::string("no display (") + SDL_GetError() + "); try --headless");
    im.video_inited = true;
    // What the game asks of its drawing surface.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    SDL_Rect usable{0, 0, 1280, 1000};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h < 200) usable = {0, 0, 1280, 1000};
    const float aspect = config.design.w / config.design.h;
    Size want =
        config.device.value_or(Size{std::floor(usable.h * 0.9f * aspect), std::floor(usable.h * 0.9f)});
    // A device larger than the display gets a smaller window of the same shape.
    float shrink =
        config.exact_window ? 1.0f : std::min({1.0f, usable.w * 0.95f / want.w, usable.h * 0.95f / want.h});
    int ww = std::max(1, static_cast<int>(want.w * shrink));
    int wh = std::max(1, static_cast<int>(want.h * shrink));
    im.window.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                                     wh, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
    if (!im.window) return fail(std::string("window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(im.window.get(), 90, 160);
    if (config.device) {
      im.device = *config.device;
    } else {
      int w = 0, h = 0;
      SDL_GetWindowSize(im.window.get(), &w, &h);
      im.device = {static_cast<float>(w), static_cast<float>(h)};
    }
    Uint32 flags = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    im.renderer.reset(SDL_CreateRenderer(im.window.get(), -1, flags | SDL_RENDERER_TARGETTEXTURE));
    if (!im.renderer) im.renderer.reset(SDL_CreateRenderer(im.window.get(), -1, flags));
    if (!im.renderer) return fail(std::string("renderer: ") + SDL_GetError());
  }

  im.text = std::make_unique<sdl::TextCache>();
  im.mask_blend =
      SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                 SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  {
    sdl::TexturePtr probe(
        SDL_CreateTexture(im.renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
    im.custom_blend_ok = probe && SDL_SetTextureBlendMode(probe.get(), im.mask_blend) == 0;
  }
  {
    SDL_RendererInfo info{};
    im.software = SDL_GetRendererInfo(im.renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  }
  if (config.audio) {
    im.audio = std::move(config.audio);
  } else if (config.headless) {
    im.audio = std::make_unique<SilentAudio>();
  } else {
    im.audio = std::make_unique<SdlAudio>();
  }
  im.config = std::move(config);
  return b;
}

// ---- Backend ------------------------------------------------------------------------------

std::optional<Size> SdlBackend::picture_size(const std::string& path) {
  auto it = impl_->picture_sizes.find(path);
  if (it != impl_->picture_sizes.end()) return it->second;
  std::optional<Size> size;
  if (auto png = png_size(path)) {
    // Too big to decode: no size, as for an unreadable file (the sprite shows its placeholder).
    if (!png_over_budget(path)) size = Size{static_cast<float>(png->first), static_cast<float>(png->second)};
  } else if (sdl::SurfacePtr s{IMG_Load(path.c_str())}) {
    size = Size{static_cast<float>(s->w), static_cast<float>(s->h)};
  }
  impl_->picture_sizes[path] = size;
  return size;
}

Size SdlBackend::text_size(const std::string& font_path, const TextStyle& style, const std::string& text) {
  return impl_->text->measure(font_path, style, text);
}

void SdlBackend::present(const DrawList& list) {
  Impl& im = *impl_;
  im.paint_frame(list, nullptr);
  SDL_RenderPresent(im.renderer.get());
  im.text->end_frame();
  im.forget_old_pictures();
  im.upload_ready(3.0);
  im.last = list;
  im.presented = true;
}

int SdlBackend::create_canvas(Size size) {
  Impl& im = *impl_;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(im.renderer.get(), &info);
  const int max_w = info.max_texture_width > 0 ? info.max_texture_width : 4096;
  const int max_h = info.max_texture_height > 0 ? info.max_texture_height : 4096;
  Impl::Canvas c;
  c.design = {std::max(1.0f, size.w), std::max(1.0f, size.h)};
  // As sharp as the screen shows it.
  const float scale = std::max(0.25f, std::fabs(im.frame_xform().sy));
  c.w = std::clamp(static_cast<int>(std::ceil(c.design.w * scale)), 1, max_w);
  c.h = std::clamp(static_cast<int>(std::ceil(c.design.h * scale)), 1, max_h);
  c.texture.reset(
      SDL_CreateTexture(im.renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h));
  if (!c.texture) log_once("sdl", std::string("canvas unavailable: ") + SDL_GetError());
  const int id = im.next_canvas++;
  if (c.texture) {
    SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
    im.clear_target(c.texture.get());
    SDL_SetRenderTarget(im.renderer.get(), nullptr);
  }
  im.canvases.emplace(id, std::move(c));
  return id;
}

void SdlBackend::draw_into_canvas(int canvas, const DrawList& list) {
  Impl& im = *impl_;
  auto it = im.canvases.find(canvas);
  if (it == im.canvases.end() || !it->second.texture) return;
  Impl::Canvas& c = it->second;
  im.paint_canvas(c, list);
  c.since.push_back(list);
  c.since_vertices += list.vertices.size() + list.cmds.size();
  if (c.since_vertices > kCanvasLogLimit) im.save_canvas(c);
}

void SdlBackend::destroy_canvas(int canvas) { impl_->canvases.erase(canvas); }

int SdlBackend::create_pixel_canvas(int w, int h) {
  Impl& im = *impl_;
  Impl::Canvas c;
  c.pixels = true;
  c.w = std::max(1, w);
  c.h = std::max(1, h);
  c.design = {static_cast<float>(c.w), static_cast<float>(c.h)};
  c.texture = im.pixel_canvas_texture(c.w, c.h);
  const int id = im.next_canvas++;
  im.canvases.emplace(id, std::move(c));
  return id;
}

void SdlBackend::update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) {
  Impl& im = *impl_;
  auto it = im.canvases.find(canvas);
  if (it == im.canvases.end() || !it->second.texture || !it->second.pixels || !rgba) return;
  const Impl::Canvas& c = it->second;
  SDL_Rect box = intersect({r.x, r.y, r.w, r.h}, {0, 0, c.w, c.h});
  if (box.w <= 0 || box.h <= 0) return;
  // RGBA bytes to the renderer's own 0xAARRGGBB, only for the rectangle that changed.
  std::vector<Uint32>& out = im.canvas_upload;
  out.resize(static_cast<std::size_t>(box.w) * box.h);
  for (int y = 0; y < box.h; ++y) {
    const std::uint8_t* p = rgba + (static_cast<std::size_t>(box.y + y) * c.w + box.x) * 4;
    Uint32* o = &out[static_cast<std::size_t>(y) * box.w];
    for (int x = 0; x < box.w; ++x, p += 4)
      o[x] = (Uint32{p[3]} << 24) | (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | Uint32{p[2]};
  }
  SDL_UpdateTexture(c.texture.get(), &box, out.data(), box.w * 4);
}

void SdlBackend::preload(const std::vector<PictureUse>& pictures) { impl_->preload(pictures); }

std::optional<Pixels> SdlBackend::picture_pixels(const std::string& path) {
  auto img = load_png(path);
  if (!img) return std::nullopt;
  return Pixels{img->w, img->h, std::move(img->rgba)};
}

bool SdlBackend::screenshot(const std::string& png_path) {
  Impl& im = *impl_;
  sdl::SurfacePtr shot;
  if (im.surface) {
    SDL_RenderFlush(im.renderer.get());
    shot.reset(SDL_ConvertSurfaceFormat(im.surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  } else {
    // A window's back buffer is undefined after presenting: paint the last frame again, offscreen.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(im.renderer.get(), &ow, &oh);
    sdl::TexturePtr t(
        SDL_CreateTexture(im.renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow, oh));
    if (!t) return false;
    im.paint_frame(im.last, t.get());
    shot.reset(SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_SetRenderTarget(im.renderer.get(), t.get());
    bool ok = shot && SDL_RenderReadPixels(im.renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                           shot->pitch) == 0;
    SDL_SetRenderTarget(im.renderer.get(), nullptr);
    if (!ok) shot.reset();
  }
  if (!shot) {
    log("sdl", "screenshot failed: %s", SDL_GetError());
    return false;
  }
  // Screens have no transparency; a PNG of the frame should not either.
  auto* px = static_cast<Uint32*>(shot->pixels);
  if (!im.shots_keep_alpha)
    for (int y = 0; y < shot->h; ++y)
      for (int x = 0; x < shot->w; ++x) px[y * (shot->pitch / 4) + x] |= 0xFF000000u;
  // Written where asked: a missing folder is not made (IMG_SavePNG then fails and says so).
  if (IMG_SavePNG(shot.get(), png_path.c_str()) != 0) {
    log("sdl", "screenshot \"%s\" cannot be written: %s", png_path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

Audio& SdlBackend::audio() { return *impl_->audio; }

// ---- desktop ------------------------------------------------------------------------------

Size SdlBackend::device_pixels() const { return impl_->device; }
bool SdlBackend::headless() const { return impl_->headless; }

std::vector<BackendEvent> SdlBackend::poll_events() {
  std::vector<BackendEvent> out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->translate(e, out);
  return out;
}

std::vector<BackendEvent> SdlBackend::wait_events(int ms) {
  std::vector<BackendEvent> out;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) {
    impl_->translate(e, out);
    while (SDL_PollEvent(&e)) impl_->translate(e, out);
  }
  return out;
}

Vec2 SdlBackend::window_to_design(float px, float py) const { return impl_->window_to_design(px, py); }

std::string SdlBackend::renderer_name() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(impl_->renderer.get(), &info) != 0 || !info.name) return "unknown";
  return info.name;
}

bool SdlBackend::vsync_active() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(impl_->renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

void SdlBackend::prepare_raw(const DrawList& list) {
  Impl& im = *impl_;
  im.raw_vertices.clear();
  im.raw_runs.clear();
  Xform xf = im.frame_xform();
  for (const DrawCmd& cmd : list.cmds) {
    if (cmd.kind != DrawCmd::Kind::Triangles && cmd.kind != DrawCmd::Kind::Text) continue;
    SDL_Texture* t = cmd.kind == DrawCmd::Kind::Text
                         ? im.text->texture(im.renderer.get(), cmd.style, cmd.text, std::fabs(xf.sy))
                         : im.picture(cmd.texture);
    SDL_BlendMode blend = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (cmd.first >= list.vertices.size()) continue;
    std::size_t count = std::min<std::size_t>(cmd.kind == DrawCmd::Kind::Text ? 6 : cmd.count,
                                              list.vertices.size() - cmd.first);
    count -= count % 3;
    if (count == 0) continue;
    if (im.raw_runs.empty() || im.raw_runs.back().texture != t || im.raw_runs.back().blend != blend)
      im.raw_runs.push_back({t, blend, static_cast<int>(im.raw_vertices.size()), 0});
    for (std::size_t i = 0; i < count; ++i)
      im.raw_vertices.push_back(Impl::convert(xf, list.vertices[cmd.first + i]));
    im.raw_runs.back().count += static_cast<int>(count);
  }
}

void SdlBackend::paint_raw() {
  Impl& im = *impl_;
  SDL_Renderer* r = im.renderer.get();
  SDL_SetRenderTarget(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  for (const auto& run : im.raw_runs) {
    if (run.texture) {
      SDL_SetTextureBlendMode(run.texture, run.blend);
    } else {
      SDL_SetRenderDrawBlendMode(r, run.blend);
    }
    SDL_RenderGeometry(r, run.texture, im.raw_vertices.data() + run.first, run.count, nullptr, 0);
  }
  SDL_RenderFlush(r);
}

void SdlBackend::finish() {
  SDL_RenderFlush(impl_->renderer.get());
  if (impl_->surface) return;  // the software renderer has finished when its calls return
  // Reading one pixel waits for the GPU to finish everything before it.
  Uint32 px = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(impl_->renderer.get(), &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
}

void SdlBackend::render_targets_lost(bool wipe) {
  if (wipe)
    for (auto& [id, c] : impl_->canvases)
      if (c.texture) impl_->clear_target(c.texture.get());
  impl_->rebuild_canvases(false);
}

std::size_t SdlBackend::missing_pictures() const { return impl_->missing; }

// ---- images -------------------------------------------------------------------------------

std::optional<Image> load_png(const std::string& path) {
  if (png_over_budget(path)) {
    log_once("engine", unusable_picture_text(path, path));
    return std::nullopt;
  }
  sdl::SurfacePtr s(IMG_Load(path.c_str()));
  if (!s) return std::nullopt;
  sdl::SurfacePtr rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return std::nullopt;
  Image img;
  img.w = rgba->w;
  img.h = rgba->h;
  img.rgba.resize(static_cast<std::size_t>(img.w) * img.h * 4);
  for (int y = 0; y < img.h; ++y)
    std::memcpy(&img.rgba[static_cast<std::size_t>(y) * img.w * 4],
                static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(img.w) * 4);
  return img;
}

bool save_png(const Image& image, const std::string& path) {
  if (image.w <= 0 || image.h <= 0) return false;
  sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.w,
                                                       image.h, 32, image.w * 4, SDL_PIXELFORMAT_RGBA32));
  return s && IMG_SavePNG(s.get(), path.c_str()) == 0;
}

ImageDiff compare_images(const Image& a, const Image& b, int tolerance) {
  ImageDiff d;
  d.same_size = a.w == b.w && a.h == b.h && !a.rgba.empty();
  if (!d.same_size) return d;
  double sum = 0;
  for (std::size_t p = 0; p < a.rgba.size(); p += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      int diff = std::abs(static_cast<int>(a.rgba[p + c]) - static_cast<int>(b.rgba[p + c]));
      worst = std::max(worst, diff);
      sum += diff;
    }
    d.max_channel = std::max(d.max_channel, worst);
    if (worst > tolerance) ++d.bad_pixels;
  }
  d.mean_abs = sum / static_cast<double>(a.rgba.size());
  return d;
}

}  // namespace eng
