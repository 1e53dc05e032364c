/*
 * Paints draw lists with WebGL 1 and keeps the pictures, label images and canvases they name as
 * textures. present and draw_into_canvas both go through paint, which converts design units to
 * target pixels and collects triangles in a batch; flush sends the batch whenever texture, blend
 * mode, clip or render target is about to change. Masks redirect drawing into pooled offscreen
 * targets that combine puts together. Browser callbacks only set the lost and restored flags; the
 * painting calls ask ready_to_paint first, which rebuilds the GL objects when a new context has
 * come.
 */
#include "engine/backend/web/web_backend.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/backend/screen_fit.h"
#include "engine/backend/web/web_text.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace eng {
namespace {

// A texture name such as "@canvas:7" means canvas 7 instead of a file; picture() takes the number
// apart.
constexpr const char* kCanvasPrefix = "@canvas:";

// Design units -> target pixels: x to the right, y flipped (design y grows upwards).
struct Xform : DesignToPixels {
  void map(float x, float y, float& out_x, float& out_y) const {
    out_x = px(x);
    out_y = py(y);
  }
};

using PixRect = PixelRect;

// No overlap gives width and height 0, never negative ones, which glScissor would refuse.
// {0,0,10,10} with {5,5,10,10} gives {5,5,5,5}.
PixRect intersect(const PixRect& a, const PixRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {a.x, a.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Positions are in target pixels with y downwards; the vertex shader brings them to clip space.
// Colours are bytes that GL scales to 0..1.
struct GlVertex {
  float x, y, u, v;
  std::uint8_t r, g, b, a;
};
// Four floats and four bytes without padding: draw_vertices gives GL the byte offsets 0, 8 and 16
// as plain numbers.
static_assert(sizeof(GlVertex) == 20);

// Mask multiplies what is already in the target by the alpha of what is drawn; combine uses it to
// cut content to a stencil.
enum class Blend { None, Blend, Add, Mask };

// u_xf holds the scale in xy and the offset in zw, set by use_program for the current target's
// size and direction.
const char* const kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_col;
uniform vec4 u_xf;
varying vec2 v_uv;
varying vec4 v_col;
void main() {
  v_uv = a_uv;
  v_col = a_col;
  gl_Position = vec4(a_pos * u_xf.xy + u_xf.zw, 0.0, 1.0);
})";

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_col;
void main() { gl_FragColor = texture2D(u_tex, v_uv) * v_col; })";

// Content shows where the stencil's alpha is above a limit (0..255), as the desktop's exact path.
const char* const kThresholdShader = R"(
precision mediump float;
uniform sampler2D u_tex;
uniform sampler2D u_mask;
uniform float u_limit;
varying vec2 v_uv;
varying vec4 v_col;
void main() {
  float a = floor(texture2D(u_mask, v_uv).a * 255.0 + 0.5);
  if (a <= u_limit) discard;
  gl_FragColor = texture2D(u_tex, v_uv) * v_col;
})";

GLuint compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[512] = {0};
    glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
    log("web", "shader does not compile: %s", buf);
  }
  return s;
}

// A location of -1 means the program has no such uniform: the plain one has neither mask nor
// limit.
struct Program {
  GLuint id = 0;
  GLint xf = -1, tex = -1, mask = -1, limit = -1;
};

Program link(const char* fragment) {
  Program p;
  p.id = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  // Bindings take effect only at link time, so they come before glLinkProgram. With the same slots
  // in both programs, draw_vertices sets attributes up one way for either.
  glBindAttribLocation(p.id, 0, "a_pos");
  glBindAttribLocation(p.id, 1, "a_uv");
  glBindAttribLocation(p.id, 2, "a_col");
  glLinkProgram(p.id);
  // The shaders are still attached, so GL only marks them here and frees them with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  p.xf = glGetUniformLocation(p.id, "u_xf");
  p.tex = glGetUniformLocation(p.id, "u_tex");
  p.mask = glGetUniformLocation(p.id, "u_mask");
  p.limit = glGetUniformLocation(p.id, "u_limit");
  return p;
}

// A PNG file's pixels as RGBA; a file holding only the part that shows gives the whole picture,
// unless `part` is given: then it gives the part as stored and says there where it lies.
std::optional<Pixels> decode_rgba(const std::string& bytes, std::optional<PngPart>* part = nullptr) {
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                      static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  Pixels out;
  auto stored = png_part(bytes);
  // The position is believed only if its size agrees with the decoded pixels; otherwise the file
  // counts as an ordinary picture, so place_part and the texture coordinates never work with a
  // wrong size.
  if (stored && (stored->w != w || stored->h != h)) stored.reset();
  if (stored && !part) {
    out = {stored->whole_w, stored->whole_h, place_part(px, *stored)};
  } else {
    out = {w, h, std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4)};
  }
  if (part) *part = stored;
  stbi_image_free(px);
  return out;
}

}  // namespace

struct WebBackend::Impl {
  WebBackendConfig config;
  Backend* owner = nullptr;  // for the files and the design size the engine gave it
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  // device is the screen shape the picture is fitted to; the buffer is the canvas element's real
  // pixel size. viewport() places the first within the second.
  Size device{640.0f, 1136.0f};
  int buffer_w = 640, buffer_h = 1136;
  std::unique_ptr<Audio> audio;
  web::TextRenderer text;
  bool files_pending = false;

  Program plain, threshold_program;
  GLuint vbo = 0;
  GLint max_texture = 4096;

  struct Texture {
    GLuint id = 0;
    int w = 0, h = 0;
  };
  // Null pixels reserve storage only, for render targets. WebGL 1 samples sizes that are not
  // powers of two only with edge clamping and without mipmaps, which these parameters give. The
  // new texture stays bound to the active unit.
  static Texture make_texture(int w, int h, const void* rgba) {
    Texture t{0, w, h};
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
  }
  // Resets the handle as well, so dropping the same one twice does nothing the second time.
  static void drop(Texture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    t = {};
  }

  // A texture that can be drawn into.
  struct Target {
    Texture tex;
    GLuint fbo = 0;
  };
  // Gives a transparent target, or one with fbo 0 when the browser refuses. It leaves framebuffer
  // 0 bound, the viewport changed and scissoring off, so painting code calls set_target
  // afterwards.
  Target make_target(int w, int h) {
    Target t;
    t.tex = make_texture(w, h, nullptr);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex.id, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log_once("web", "render target unavailable");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      drop_target(t);
      return t;
    }
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
  }
  static void drop_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    drop(t.tex);
    t.fbo = 0;
  }

  // ---- pictures ----
  struct Picture {
    Texture tex;  // id 0 = missing or unreadable
    std::size_t bytes = 0;
    std::uint64_t last_used = 0;
    // A file holding only the part that shows is held as that part: texture coordinates of the
    // whole picture become the part's as u * su + ou, v * sv + ov. Past the part they clamp to its
    // clear rim, which is what the whole picture's margins held.
    float su = 1.0f, sv = 1.0f, ou = 0.0f, ov = 0.0f;
  };
  std::unordered_map<std::string, Picture> pictures;
  std::size_t picture_bytes = 0;
  std::uint64_t frame = 0;
  // An entry without a size records a picture that could not be measured, which is not read again.
  std::unordered_map<std::string, std::optional<Size>> picture_sizes;
  Texture placeholder, white;
  std::size_t missing = 0;

  // ---- labels ----
  struct Label {
    Texture tex;
    std::uint64_t last_used = 0;
  };
  std::unordered_map<std::string, Label> labels;

  // ---- canvases ----
  struct Canvas {
    Size design;
    Target target;        // drawn into (fbo set), or a picture the engine sends (fbo 0)
    bool pixels = false;  // a pixel canvas: changed only by update_canvas
  };
  std::vector<std::uint8_t> canvas_upload;
  std::map<int, Canvas> canvases;
  // Ids start at 1 and are not given out twice, so a name held after destroy_canvas cannot reach a
  // newer canvas.
  int next_canvas = 1;

  // ---- painting state ----
  std::vector<GlVertex> batch;
  // Holds one command's converted vertices; kept as a member so its memory is reused between
  // commands.
  std::vector<GlVertex> scratch;
  GLuint batch_texture = 0;
  Blend batch_blend = Blend::Blend;
  GLuint target_fbo = 0;
  int target_w = 0, target_h = 0;
  // The last entry is the clip in force. Each was already cut to the one before it, so popping is
  // enough to return to the outer clip.
  std::vector<PixRect> clips;
  // One nested mask. Drawing goes to the stencil until has_content is set, then to the content;
  // the parent fields say where the combined result goes.
  struct MaskLevel {
    GLuint parent_fbo = 0;
    int parent_w = 0, parent_h = 0;
    Target stencil, content;
    bool has_content = false;
    float threshold = 0.0f;
    // The bounds start inside out, so the first point sets both ends, and a stencil that drew
    // nothing still has max below min, which mask_end tests.
    float min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;  // stencil bounds, pixels
  };
  std::vector<MaskLevel> masks;
  std::vector<Target> target_pool;
  DrawList last;
  bool presented = false;

  // ---- a lost drawing surface ----
  // The browser may take the WebGL context away (a GPU reset, a tab in the background on a
  // phone) and give a new one later. Meanwhile nothing is painted and the game plays on; with
  // the new context every picture and label loads again and pixel canvases are sent again.
  bool lost = false;
  bool restored = false;

  void make_gl_objects() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    plain = link(kFragmentShader);
    threshold_program = link(kThresholdShader);
    glGenBuffers(1, &vbo);
  }

  // The old context's names mean nothing in the new one: forget them without deleting.
  void rebuild_after_restore() {
    // Cleared first, since canvases_lost below may call update_canvas, which asks ready_to_paint
    // again and would otherwise start a second rebuild.
    restored = false;
    pictures.clear();
    picture_bytes = 0;
    labels.clear();
    placeholder = {};
    white = {};
    target_pool.clear();
    masks.clear();
    batch.clear();
    batch_texture = 0;
    target_fbo = 0;
    make_gl_objects();
    bool pixels_lost = false;
    for (auto& [id, c] : canvases) {
      // A canvas made while the context was gone has no size yet.
      const auto [w, h] =
          c.target.tex.w > 0 ? std::pair{c.target.tex.w, c.target.tex.h} : canvas_pixels(c.design);
      // The old size was read just above; resetting the target first would lose it.
      c.target = {};
      if (c.pixels) {
        const std::vector<std::uint8_t> clear(static_cast<std::size_t>(w) * h * 4, 0);
        c.target.tex = make_texture(w, h, clear.data());
        pixels_lost = true;
      } else {
        c.target = make_target(w, h);
        log_once("web", "a drawn canvas came back empty after the drawing surface was lost");
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    log("web", "the drawing surface is back: pictures load again");
    // Called after the loop, when each pixel canvas has a texture again and can take the pixels
    // its owner sends.
    if (pixels_lost && owner && owner->canvases_lost) owner->canvases_lost();
  }

  // A drawn canvas's pixels: as sharp as the screen shows it.
  std::pair<int, int> canvas_pixels(Size design) const {
    // The scale is pixels per design unit, at least a quarter. At 1.5, a length of 33.3 units is
    // 49.95 and rounds up to 50 pixels, kept within 1 and the largest texture.
    const float scale = std::max(0.25f, std::fabs(frame_xform().sy));
    auto px = [&](float units) {
      return std::clamp(static_cast<int>(std::ceil(units * scale)), 1, static_cast<int>(max_texture));
    };
    return {px(design.w), px(design.h)};
  }

  // False while there is no context to paint with (after a restore, everything is made anew).
  bool ready_to_paint() {
    if (lost) return false;
    if (restored) rebuild_after_restore();
    return true;
  }

  ~Impl() {
    // No context means make failed before any GL object existed. Otherwise the objects are deleted
    // first, while their context still lives.
    if (!context) return;
    for (auto& [name, p] : pictures) drop(p.tex);
    for (auto& [key, l] : labels) drop(l.tex);
    for (auto& [id, c] : canvases) drop_target(c.target);
    for (auto& m : masks) {
      drop_target(m.stencil);
      drop_target(m.content);
    }
    for (auto& t : target_pool) drop_target(t);
    drop(placeholder);
    drop(white);
    emscripten_webgl_destroy_context(context);
  }

  Size design() const { return owner ? owner->design_size() : config.design; }

  // The picture area inside the drawing buffer: the fitted device's shape, centred, bars around it.
  PixRect viewport() const { return letterbox(std::max(1, buffer_w), std::max(1, buffer_h), device); }

  Xform frame_xform() const { return Xform{DesignToPixels::over(viewport(), design())}; }

  // ---- textures ------------------------------------------------------------------------
  GLuint placeholder_texture() {
    if (placeholder.id) return placeholder.id;
    // Magenta and white checks with a dark frame: impossible to mistake for real art.
    const int n = 16;
    std::vector<std::uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
        const bool check = ((x / 4) + (y / 4)) % 2 == 0;
        std::uint8_t* p = &px[(y * n + x) * 4];
        p[0] = edge ? 0x20 : 0xFF;
        p[1] = edge ? 0x20 : (check ? 0x00 : 0xFF);
        p[2] = edge ? 0x20 : 0xFF;
        p[3] = 0xFF;
      }
    }
    placeholder = make_texture(n, n, px.data());
    return placeholder.id;
  }

  GLuint white_texture() {
    if (!white.id) {
      const std::uint8_t px[4] = {255, 255, 255, 255};
      white = make_texture(1, 1, px);
    }
    return white.id;
  }

  // The texture of a picture file (read on first use), of a canvas, or white for none; `found`
  // is set to the picture's entry when it is a picture that was read, else to null.
  GLuint picture(const std::string& name, const Picture** found = nullptr) {
    // Cleared at once because the returns for white, canvases and the placeholder leave it as it
    // is.
    if (found) *found = nullptr;
    if (name.empty()) return white_texture();
    if (name.rfind(kCanvasPrefix, 0) == 0) {
      // A name without a number gives 0, which is no canvas's id, so it ends at the placeholder.
      const int id = std::atoi(name.c_str() + std::strlen(kCanvasPrefix));
      auto it = canvases.find(id);
      if (it != canvases.end() && it->second.target.tex.id) return it->second.target.tex.id;
      log_once("web", "render target \"" + name + "\" does not exist");
      return placeholder_texture();
    }
    auto it = pictures.find(name);
    if (it == pictures.end()) {
      Picture p;
      std::optional<std::string> bytes;
      if (owner && owner->files()) bytes = owner->files()->read(name);
      // A header that claims too many pixels is never decoded.
      const bool too_big = bytes && png_over_budget(*bytes);
      if (too_big) log_once("engine", unusable_picture_text(name, *bytes));
      if (too_big) {
        // the placeholder
      } else if (bytes) {
        std::optional<PngPart> part;
        const auto px = decode_rgba(*bytes, &part);
        // A picture outside these limits gets no texture; its entry keeps id 0 and it shows the
        // placeholder.
        if (px && px->w <= max_texture && px->h <= max_texture && within_picture_budget(px->w, px->h)) {
          p.tex = make_texture(px->w, px->h, px->rgba.data());
          p.bytes = static_cast<std::size_t>(px->w) * px->h * 4;
          if (part) {
            // With a whole width of 100 and a part 50 wide at x 20, su is 2 and ou is -0.4: u 0.2
            // becomes 0 and u 0.7 becomes 1, the part's two edges.
            p.su = static_cast<float>(part->whole_w) / static_cast<float>(part->w);
            p.sv = static_cast<float>(part->whole_h) / static_cast<float>(part->h);
            p.ou = -static_cast<float>(part->x) / static_cast<float>(part->w);
            p.ov = -static_cast<float>(part->y) / static_cast<float>(part->h);
          }
        }
        if (!p.tex.id) log_once("web", "picture \"" + name + "\" cannot be read");
      } else if (files_pending) {
        return placeholder_texture();  // not here yet: asked again next frame
      } else {
        log_once("web", "picture \"" + name + "\" not found");
      }
      // An unreadable picture is entered with id 0, so the file is not read again while the entry
      // lasts and it counts as missing once, not on each draw.
      if (p.tex.id) {
        picture_bytes += p.bytes;
      } else {
        ++missing;
      }
      it = pictures.emplace(name, std::move(p)).first;
    }
    it->second.last_used = frame;
    if (!it->second.tex.id) return placeholder_texture();
    // Points into the map. Adding pictures does not move entries, but forget_old_pictures erases
    // them, so it runs only once the frame is painted.
    if (found) *found = &it->second;
    return it->second.tex.id;
  }

  // Pictures of scenes long gone are let go once they take much memory; they load again if needed.
  void forget_old_pictures() {
    constexpr std::size_t kBudget = 160u << 20;
    // Runs once per painted frame, so ages count painted frames, and the count stands still while
    // the context is gone.
    ++frame;
    if (picture_bytes > kBudget) {
      for (auto it = pictures.begin(); it != pictures.end();) {
        // Both conditions hold: over 160 MiB in total and unused for more than 120 frames. A 1024
        // by 1024 picture counts 4 MiB. Entries without a texture stay, as they take no picture
        // memory and remember the failure.
        if (it->second.tex.id && frame - it->second.last_used > 120) {
          picture_bytes -= it->second.bytes;
          drop(it->second.tex);
          it = pictures.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Labels that change every frame (timers, scores) would otherwise pile up.
    if (labels.size() >= 256) {
      for (auto it = labels.begin(); it != labels.end();) {
        if (frame - it->second.last_used > 180) {
          drop(it->second.tex);
          it = labels.erase(it);
        } else {
          ++it;
        }
      }
    }
  }

  GLuint label_texture(const TextStyle& style, const std::string& s, float pixel_scale) {
    if (s.empty()) return 0;
    // The pixel size is part of the key, so a label shown at a new scale is rendered afresh
    // instead of stretched.
    const int px = std::max(1, static_cast<int>(std::lround(style.size * pixel_scale)));
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d|%02x%02x%02x|%02x%02x%02x|%.2f|%d|", px, style.fill.r, style.fill.g,
                  style.fill.b, style.outline.r, style.outline.g, style.outline.b,
                  static_cast<double>(style.outline_width), style.bold ? 1 : 0);
    const std::string key = style.font + "|" + buf + s;
    auto it = labels.find(key);
    if (it == labels.end()) {
      Label l;
      web::LabelImage img = text.render(style, s, pixel_scale);
      // An empty or oversized image leaves id 0 in the cache; label() then draws nothing and the
      // text is not rendered again each frame.
      if (img.w > 0 && img.h > 0 && img.w <= max_texture && img.h <= max_texture)
        l.tex = make_texture(img.w, img.h, img.rgba.data());
      it = labels.emplace(key, l).first;
    }
    it->second.last_used = frame;
    return it->second.tex.id;
  }

  Target take_target(int w, int h) {
    for (auto it = target_pool.begin(); it != target_pool.end(); ++it) {
      // Only an exact size will do, since copy_rect relies on source and target having the same
      // pixels. A pooled target still holds its last drawing, so the mask code clears it.
      if (it->tex.w == w && it->tex.h == h) {
        Target t = *it;
        target_pool.erase(it);
        return t;
      }
    }
    return make_target(w, h);
  }
  void give_back(Target t) {
    if (!t.fbo) return;
    target_pool.push_back(t);
    // The pool holds six at most: returning a seventh frees the one that has lain there longest.
    // After a resize, targets of the old size leave this way.
    if (target_pool.size() > 6) {
      drop_target(target_pool.front());
      target_pool.erase(target_pool.begin());
    }
  }

  // ---- painting ------------------------------------------------------------------------
  // The default framebuffer has its rows bottom-up on the screen; textures we draw into keep
  // row 0 at the top, like decoded pictures, so every texture is sampled the same way.
  void set_target(GLuint fbo, int w, int h) {
    target_fbo = fbo;
    target_w = w;
    target_h = h;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    // The scissor's y depends on which target is bound, so it is worked out again on each switch.
    apply_clip();
  }
  // Scissoring would limit glClear, so it is off here. The current framebuffer is bound again, but
  // viewport and scissor are not put back; set_target has to follow.
  void clear_target(GLuint fbo, int w, int h, float r, float g, float b, float a) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
  }
  void apply_clip() {
    if (clips.empty()) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    const PixRect& c = clips.back();
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom of the window. In a window 1136 high, a clip at y 100
    // with height 200 starts at 1136 - 300 = 836; offscreen targets need no flip.
    const int y = target_fbo == 0 ? target_h - (c.y + c.h) : c.y;
    glScissor(c.x, y, std::max(0, c.w), std::max(0, c.h));
  }

  void use_program(const Program& p) {
    glUseProgram(p.id);
    // Pixels become clip space -1..1. In a target 640 wide, x 320 becomes 320 * 2 / 640 - 1 = 0.
    // In the window y 0 lands at +1, the top; in a texture it lands at -1, its first row.
    const float sy = target_fbo == 0 ? -2.0f / target_h : 2.0f / target_h;
    const float oy = target_fbo == 0 ? 1.0f : -1.0f;
    glUniform4f(p.xf, 2.0f / target_w, sy, -1.0f, oy);
    glUniform1i(p.tex, 0);
    if (p.mask >= 0) glUniform1i(p.mask, 1);
  }

  static void apply_blend(Blend b) {
    switch (b) {
      case Blend::None:
        glDisable(GL_BLEND);
        return;
      case Blend::Blend:
        glEnable(GL_BLEND);
        // Colour is weighted by alpha while alpha is added up unweighted, so an offscreen target
        // ends with the true coverage and can itself be drawn with this mode.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        return;
      case Blend::Add:
        glEnable(GL_BLEND);
        // Adds light and leaves the target's alpha alone, so a glow does not make a canvas or mask
        // layer more opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        return;
      case Blend::Mask:
        glEnable(GL_BLEND);
        // The source colour is ignored; target colour and alpha are both multiplied by the
        // source's alpha.
        glBlendFuncSeparate(GL_ZERO, GL_SRC_ALPHA, GL_ZERO, GL_SRC_ALPHA);
        return;
    }
  }

  // Draws at once, past the batch. Anything batched earlier has to be flushed first or it would
  // end up on top.
  void draw_vertices(const GlVertex* v, std::size_t n, GLuint texture, Blend blend, const Program& p) {
    if (n == 0) return;
    use_program(p);
    apply_blend(blend);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // New storage for each draw lets the driver go on reading the previous vertices without making
    // this call wait.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(GlVertex)), v, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), reinterpret_cast<void*>(16));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n));
  }

  // Has to run before clip or target changes, because batched vertices carry neither and would be
  // drawn under the new ones.
  void flush() {
    if (batch.empty()) return;
    draw_vertices(batch.data(), batch.size(), batch_texture, batch_blend, plain);
    batch.clear();
  }

  void use(GLuint t, Blend blend) {
    // Only neighbours in the list share a batch, so the painting order is kept.
    if (t != batch_texture || blend != batch_blend) {
      flush();
      batch_texture = t;
      batch_blend = blend;
    }
  }

  void note_bounds(float x, float y) {
    // Only stencil drawing counts: once the content has begun, the bounds are fixed.
    if (masks.empty() || masks.back().has_content) return;
    MaskLevel& m = masks.back();
    m.min_x = std::min(m.min_x, x);
    m.min_y = std::min(m.min_y, y);
    m.max_x = std::max(m.max_x, x);
    m.max_y = std::max(m.max_y, y);
  }

  void push(const GlVertex& v) {
    if (!masks.empty() && !masks.back().has_content) {
      if (!masks.back().stencil.fbo) return;  // no render targets: the stencil is not drawn at all
      note_bounds(v.x, v.y);
    }
    batch.push_back(v);
  }

  void emit(const GlVertex* v, std::size_t n, GLuint t, Blend blend) {
    use(t, blend);
    // Goes by whole triangles; a leftover vertex or two would shift the corners of everything
    // batched after it.
    for (std::size_t i = 0; i + 3 <= n; i += 3) {
      push(v[i]);
      push(v[i + 1]);
      push(v[i + 2]);
    }
  }

  static GlVertex convert(const Xform& xf, const DrawVertex& d) {
    GlVertex g{};
    xf.map(d.x, d.y, g.x, g.y);
    g.u = d.u;
    g.v = d.v;
    g.r = d.r;
    g.g = d.g;
    g.b = d.b;
    g.a = d.a;
    return g;
  }

  void triangles(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
    // Checked before the subtraction below, which would wrap around for a start past the end. With
    // 10 vertices, a start of 6 and a count of 6, 4 are left and one triangle of 3 is drawn.
    if (cmd.first >= list.vertices.size()) return;
    std::size_t count = std::min<std::size_t>(cmd.count, list.vertices.size() - cmd.first);
    count -= count % 3;
    if (count == 0) return;
    const Picture* p = nullptr;
    const GLuint t = picture(cmd.texture, &p);
    scratch.clear();
    for (std::size_t i = 0; i < count; ++i) scratch.push_back(convert(xf, list.vertices[cmd.first + i]));
    // Only a cropped picture file needs this; for canvases and plain white p is null and the
    // coordinates stay as given.
    if (p && (p->su != 1.0f || p->sv != 1.0f || p->ou != 0.0f || p->ov != 0.0f)) {
      for (GlVertex& g : scratch) {
        g.u = g.u * p->su + p->ou;
        g.v = g.v * p->sv + p->ov;
      }
    }
    emit(scratch.data(), scratch.size(), t, cmd.additive ? Blend::Add : Blend::Blend);
  }

  void label(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
    if (cmd.first + 6 > list.vertices.size()) return;
    // Labels are rendered at the scale they will have on the target. The floor of 0.01 keeps a
    // collapsed scale from giving zero.
    const GLuint t = label_texture(cmd.style, cmd.text, std::max(0.01f, std::fabs(xf.sy)));
    if (!t) return;
    const DrawVertex* v = &list.vertices[cmd.first];
    bool has_uv = false;
    // Six equal texture coordinates mean the list gave none, and the corners are filled in from
    // the tables below; otherwise the list's own are used.
    for (int i = 1; i < 6; ++i) has_uv |= v[i].u != v[0].u || v[i].v != v[0].v;
    // Corners bottom-left, bottom-right, top-right, top-left as two triangles.
    static const float kU[6] = {0, 1, 1, 0, 1, 0};
    static const float kV[6] = {1, 1, 0, 1, 0, 0};
    GlVertex six[6];
    for (int i = 0; i < 6; ++i) {
      six[i] = convert(xf, v[i]);
      if (!has_uv) {
        six[i].u = kU[i];
        six[i].v = kV[i];
      }
    }
    emit(six, 6, t, cmd.additive ? Blend::Add : Blend::Blend);
  }

  void lines(const DrawList& list, const DrawCmd& cmd, const Xform& xf) {
    if (cmd.first >= list.vertices.size()) return;
    const std::size_t count =
        std::min<std::size_t>(cmd.count, list.vertices.size() - cmd.first) & ~std::size_t{1};
    // The line width times the mean of both scales, at least one pixel: a width of 2 with both
    // scales at 1.5 gives 3 pixels.
    const float width = std::max(1.0f, cmd.line_width * 0.5f * (std::fabs(xf.sx) + std::fabs(xf.sy)));
    use(white_texture(), cmd.additive ? Blend::Add : Blend::Blend);
    auto vert = [](float x, float y, const DrawVertex& c) {
      // The middle of the one-pixel white texture, so the vertex colour alone decides the result.
      return GlVertex{x, y, 0.5f, 0.5f, c.r, c.g, c.b, c.a};
    };
    auto cap = [&](float cx, float cy, const DrawVertex& col) {
      // Round ends, so strokes made of many short segments have no gaps at the joints.
      constexpr int kSides = 8;
      // A fan of eight triangles around the end point, with half the line's width as radius.
      const float r = width * 0.5f;
      for (int k = 0; k < kSides; ++k) {
        const float a0 = 2 * kPi * k / kSides, a1 = 2 * kPi * (k + 1) / kSides;
        push(vert(cx, cy, col));
        push(vert(cx + r * std::cos(a0), cy + r * std::sin(a0), col));
        push(vert(cx + r * std::cos(a1), cy + r * std::sin(a1), col));
      }
    };
    for (std::size_t i = 0; i < count; i += 2) {
      const DrawVertex& a = list.vertices[cmd.first + i];
      const DrawVertex& b = list.vertices[cmd.first + i + 1];
      float px = 0, py = 0, qx = 0, qy = 0;
      xf.map(a.x, a.y, px, py);
      xf.map(b.x, b.y, qx, qy);
      const float dx = qx - px, dy = qy - py;
      const float len = std::sqrt(dx * dx + dy * dy);
      // Too short a segment has no direction and would divide by nearly zero; a wide one still
      // shows as a dot through its caps.
      if (len > 0.001f) {
        // Half the width at right angles to the line. For a horizontal line of length 10 and width
        // 4, the offset is 0 across and 2 down, which makes the band 4 pixels high.
        const float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
        const GlVertex v0 = vert(px + nx, py + ny, a), v1 = vert(qx + nx, qy + ny, b);
        const GlVertex v2 = vert(qx - nx, qy - ny, b), v3 = vert(px - nx, py - ny, a);
        for (const GlVertex* t : {&v0, &v1, &v2, &v0, &v2, &v3}) push(*t);
      }
      // At three pixels or less the gaps at joints are too small to be worth 16 more triangles a
      // segment.
      if (width > 3.0f) {
        cap(px, py, a);
        cap(qx, qy, b);
      }
    }
  }

  PixRect to_pixels(const Rect& r, const Xform& xf) const {
    float ax = 0, ay = 0, bx = 0, by = 0;
    xf.map(r.min_x(), r.max_y(), ax, ay);
    xf.map(r.max_x(), r.min_y(), bx, by);
    // Rounded outwards so no partly covered pixel is cut: 10.2 to 19.6 becomes 10 to 20. Min and
    // max are sorted out here because the y axis is flipped.
    const int x0 = static_cast<int>(std::floor(std::min(ax, bx))),
              x1 = static_cast<int>(std::ceil(std::max(ax, bx)));
    const int y0 = static_cast<int>(std::floor(std::min(ay, by))),
              y1 = static_cast<int>(std::ceil(std::max(ay, by)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }

  void mask_begin() {
    MaskLevel m;
    m.parent_fbo = target_fbo;
    m.parent_w = target_w;
    m.parent_h = target_h;
    // The stencil has the parent's full size, so the same pixel positions and clips hold in both.
    m.stencil = take_target(target_w, target_h);
    // Pushed even when no target could be had, so the mask's later commands still find their own
    // level.
    masks.push_back(m);
    if (!masks.back().stencil.fbo) return;
    clear_target(masks.back().stencil.fbo, target_w, target_h, 0, 0, 0, 0);
    set_target(masks.back().stencil.fbo, target_w, target_h);
  }

  void mask_content(float threshold) {
    if (masks.empty() || masks.back().has_content) return;
    MaskLevel& m = masks.back();
    m.has_content = true;
    m.threshold = threshold;
    // Without a stencil no content target is taken either, and the test below sends the content
    // straight to the parent.
    if (m.stencil.fbo) m.content = take_target(m.parent_w, m.parent_h);
    if (!m.content.fbo) {
      // Without render targets the content shows unmasked rather than not at all.
      set_target(m.parent_fbo, m.parent_w, m.parent_h);
      return;
    }
    clear_target(m.content.fbo, m.parent_w, m.parent_h, 0, 0, 0, 0);
    set_target(m.content.fbo, m.parent_w, m.parent_h);
  }

  void mask_end() {
    if (masks.empty()) return;
    MaskLevel m = masks.back();
    masks.pop_back();
    // The parent is the target again before combine draws. A mask whose content never began, or
    // whose stencil drew nothing, shows nothing.
    set_target(m.parent_fbo, m.parent_w, m.parent_h);
    if (m.has_content && m.stencil.fbo && m.content.fbo && m.max_x > m.min_x && m.max_y > m.min_y) combine(m);
    give_back(m.stencil);
    give_back(m.content);
  }

  // A rectangle of `from` (same size as the target) copied onto the same place of the target.
  void copy_rect(const Texture& from, const PixRect& r, Blend blend, const Program& p) {
    // Each target pixel maps to the same pixel of the source: x 64 in a texture 256 wide is u
    // 0.25, so nothing is rescaled.
    const float u0 = static_cast<float>(r.x) / from.w, u1 = static_cast<float>(r.x + r.w) / from.w;
    const float v0 = static_cast<float>(r.y) / from.h, v1 = static_cast<float>(r.y + r.h) / from.h;
    const float x0 = static_cast<float>(r.x), x1 = static_cast<float>(r.x + r.w);
    const float y0 = static_cast<float>(r.y), y1 = static_cast<float>(r.y + r.h);
    const GlVertex q[6] = {
        {x0, y1, u0, v1, 255, 255, 255, 255}, {x1, y1, u1, v1, 255, 255, 255, 255},
        {x1, y0, u1, v0, 255, 255, 255, 255}, {x0, y1, u0, v1, 255, 255, 255, 255},
        {x1, y0, u1, v0, 255, 255, 255, 255}, {x0, y0, u0, v0, 255, 255, 255, 255},
    };
    draw_vertices(q, 6, from.id, blend, p);
  }

  // Shows the content where the stencil's alpha exceeds the threshold, within the stencil's
  // bounds (nothing outside a stencil can show anyway).
  void combine(MaskLevel& m) {
    // Rounded outwards: bounds from 10.3 to 20.2 start at 10 and are 21 - 10 = 11 wide.
    PixRect bounds{static_cast<int>(std::floor(m.min_x)), static_cast<int>(std::floor(m.min_y)),
                   static_cast<int>(std::ceil(m.max_x) - std::floor(m.min_x)),
                   static_cast<int>(std::ceil(m.max_y) - std::floor(m.min_y))};
    bounds = intersect(bounds, {0, 0, target_w, target_h});
    // The clip is worked into the rectangle here because the clip list is emptied for the copies
    // below.
    if (!clips.empty()) bounds = intersect(bounds, clips.back());
    if (bounds.w <= 0 || bounds.h <= 0) return;
    // A threshold of 1 or more could never be passed; it means "wherever the stencil drew".
    const float t = m.threshold >= 1.0f ? 0.0f : std::max(0.0f, m.threshold);
    const std::vector<PixRect> saved_clips = clips;
    clips.clear();
    if (t <= 0.0f) {
      // Content colour and alpha multiplied by the stencil's alpha, then drawn over the parent.
      set_target(m.content.fbo, m.parent_w, m.parent_h);
      // This changes the content target itself, which is fine because it is cleared when next
      // taken from the pool.
      copy_rect(m.stencil.tex, bounds, Blend::Mask, plain);
      set_target(m.parent_fbo, m.parent_w, m.parent_h);
      copy_rect(m.content.tex, bounds, Blend::Blend, plain);
    } else {
      // A hard alpha test against the stencil.
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, m.stencil.tex.id);
      glActiveTexture(GL_TEXTURE0);
      glUseProgram(threshold_program.id);
      // A limit of 0.5 gives floor(127.5) = 127, so a stencil alpha of 128 shows and 127 does not.
      // The value stays with the program, so it survives the glUseProgram inside copy_rect.
      glUniform1f(threshold_program.limit, std::floor(t * 255.0f));
      copy_rect(m.content.tex, bounds, Blend::Blend, threshold_program);
      glActiveTexture(GL_TEXTURE1);
      // The stencil goes back to the pool and will be drawn into again, so it is not left bound
      // for reading.
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
    }
    clips = saved_clips;
    apply_clip();
  }

  void paint(const DrawList& list, const Xform& xf, GLuint fbo, int w, int h, const PixRect& base_clip) {
    // The base clip stays at the bottom of the list for the whole paint, so clips.back() has an
    // entry throughout.
    clips.assign(1, base_clip);
    masks.clear();
    batch.clear();
    batch_texture = 0;
    set_target(fbo, w, h);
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
          // What is batched belongs to the old clip and has to be drawn under it.
          flush();
          // Cut to the clip in force, so a nested clip can only narrow the area.
          clips.push_back(intersect(clips.back(), to_pixels(cmd.clip, xf)));
          apply_clip();
          break;
        case DrawCmd::Kind::ClipPop:
          flush();
          // One pop too many in a list leaves the base clip standing.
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
    // The last triangles belong to the current target, so they go out before any open mask is
    // closed.
    flush();
    while (!masks.empty()) mask_end();  // an unbalanced list still leaves the right target
    clips.clear();
    glDisable(GL_SCISSOR_TEST);
  }

  void paint_frame(const DrawList& list, GLuint fbo) {
    // clear_target binds target_fbo again at its end, so it has to name this frame's target
    // beforehand.
    target_fbo = fbo;
    // The whole buffer turns black; painting is then clipped to the picture area, which leaves the
    // bars black.
    clear_target(fbo, buffer_w, buffer_h, 0, 0, 0, 1);
    paint(list, frame_xform(), fbo, buffer_w, buffer_h, viewport());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  Vec2 buffer_to_design(double x, double y) const {
    const PixRect vp = viewport();
    const Size d = design();
    // Written so that a picture area of exactly the design's size maps pixels to units exactly.
    const double dx = (x - vp.x) * (static_cast<double>(d.w) / vp.w);
    const double up = (y - vp.y) * (static_cast<double>(d.h) / vp.h);
    // Input y grows downwards unless flipped_input is set. With a picture area at y 100 and a
    // design 568 high, a touch at y 100 is design y 568, or 0 when flipped. Points on the bars
    // give values outside the design.
    const double dy = config.flipped_input ? up : static_cast<double>(d.h) - up;
    return {static_cast<float>(dx), static_cast<float>(dy)};
  }
};

// ---- construction -----------------------------------------------------------------------

WebBackend::WebBackend() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete; unique_ptr cannot delete it from the header's forward
// declaration.
WebBackend::~WebBackend() = default;

std::unique_ptr<WebBackend> WebBackend::make(WebBackendConfig config, std::string* error) {
  std::unique_ptr<WebBackend> b(new WebBackend());
  Impl& im = *b->impl_;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  // What the game asks of its drawing surface: 8 bits a channel, depth and stencil, no multisampling.
  attrs.alpha = false;
  attrs.depth = true;
  attrs.stencil = true;
  attrs.antialias = false;
  attrs.premultipliedAlpha = false;
  // The browser may discard the buffer after showing it, which is why screenshot paints the frame
  // again.
  attrs.preserveDrawingBuffer = false;
  attrs.majorVersion = 1;
  attrs.minorVersion = 0;
  im.context = emscripten_webgl_create_context(config.canvas.c_str(), &attrs);
  if (im.context <= 0) {
    if (error) *error = "no WebGL context on " + config.canvas;
    // Emscripten reports failure with a value that is not positive; 0 tells the Impl destructor
    // there is nothing to delete.
    im.context = 0;
    return nullptr;
  }
  // The GL calls from here on, make_gl_objects among them, go to whichever context is current.
  emscripten_webgl_make_context_current(im.context);
  im.device = {std::max(1.0f, config.device.w), std::max(1.0f, config.device.h)};
  im.buffer_w = static_cast<int>(im.device.w);
  im.buffer_h = static_cast<int>(im.device.h);
  emscripten_get_canvas_element_size(config.canvas.c_str(), &im.buffer_w, &im.buffer_h);
  im.make_gl_objects();
  // Returning true keeps the browser's default away, which is what lets the context come back.
  emscripten_set_webglcontextlost_callback(
      config.canvas.c_str(), &im, EM_TRUE, [](int, const void*, void* data) -> EM_BOOL {
        auto* self = static_cast<Impl*>(data);
        if (!self->lost) log("web", "the drawing surface was lost: painting waits for it to come back");
        self->lost = true;
        return EM_TRUE;
      });
  emscripten_set_webglcontextrestored_callback(config.canvas.c_str(), &im, EM_TRUE,
                                               [](int, const void*, void* data) -> EM_BOOL {
                                                 auto* self = static_cast<Impl*>(data);
                                                 // Only flags are set here; the objects are made
                                                 // again at the next call that paints, not inside the
                                                 // browser's event.
                                                 self->lost = false;
                                                 self->restored = true;
                                                 return EM_TRUE;
                                               });
  // Taken out before config is moved as a whole below. With the fallback, audio() has an object to
  // return in any case.
  im.audio = std::move(config.audio);
  if (!im.audio) im.audio = std::make_unique<RecordingAudio>();
  im.owner = b.get();
  im.config = std::move(config);
  return b;
}

// ---- Backend ------------------------------------------------------------------------------

std::optional<Size> WebBackend::picture_size(const std::string& name) {
  // A stored entry without a size is an answer too: the picture could not be measured.
  auto it = impl_->picture_sizes.find(name);
  if (it != impl_->picture_sizes.end()) return it->second;
  std::optional<Size> size;
  // Only the start of the file is read, as a PNG's header holds its size; no pixels are decoded
  // for layout.
  const auto head = files() ? files()->read_head(name, kPngHeadBytes) : std::nullopt;
  // Too big to decode: no size, as for an unreadable file (the sprite shows its placeholder).
  std::string problem;
  if (auto png = head ? png_layout_size(*head, &problem) : std::nullopt; png && !png_over_budget(*head))
    size = Size{static_cast<float>(png->first), static_cast<float>(png->second)};
  if (!problem.empty()) log_once("engine", "picture \"" + name + "\": " + problem);
  // While files are still arriving, a failure is not stored, so the next call asks again.
  if (size || !impl_->files_pending) impl_->picture_sizes[name] = size;
  return size;
}

void WebBackend::set_files(const FileSource* files) {
  Backend::set_files(files);
  // Sizes came from the old source, and so did the stored failures.
  impl_->picture_sizes.clear();
  impl_->text.set_files(files);
  if (impl_->audio) impl_->audio->set_files(files);
}

Size WebBackend::text_size(const std::string& font_path, const TextStyle& style, const std::string& text) {
  return impl_->text.measure(font_path, style, text);
}

void WebBackend::present(const DrawList& list) {
  Impl& im = *impl_;
  // Copied before the context is checked, so a screenshot taken later shows the newest frame even
  // if it was never painted.
  im.last = list;
  emscripten_webgl_make_context_current(im.context);
  if (!im.ready_to_paint()) return;
  im.paint_frame(list, 0);
  // After painting, when no batch or Picture pointer refers to a texture that may be deleted here.
  im.forget_old_pictures();
  im.presented = true;
}

int WebBackend::create_canvas(Size size) {
  Impl& im = *impl_;
  Impl::Canvas c;
  c.design = {std::max(1.0f, size.w), std::max(1.0f, size.h)};
  const auto [w, h] = im.canvas_pixels(c.design);
  // make_target leaves framebuffer 0 bound, so the current one is bound again afterwards.
  const GLuint keep = im.target_fbo;
  c.target = im.make_target(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, keep);
  const int id = im.next_canvas++;
  im.canvases.emplace(id, c);
  return id;
}

void WebBackend::draw_into_canvas(int canvas, const DrawList& list) {
  Impl& im = *impl_;
  auto it = im.canvases.find(canvas);
  // Pixel canvases have no framebuffer and change only through update_canvas; unknown ids are
  // ignored.
  if (it == im.canvases.end() || !it->second.target.fbo || it->second.pixels) return;
  // A rebuild changes canvases in place, so the iterator stays good, but the target is replaced;
  // its fields are read only after this.
  if (!im.ready_to_paint()) return;
  Impl::Canvas& c = it->second;
  const int w = c.target.tex.w, h = c.target.tex.h;
  // Each axis has its own scale because canvas_pixels rounds width and height up separately.
  Xform xf{{0, 0, w / c.design.w, h / c.design.h, c.design.h}};
  // Nothing is cleared first, so the list is painted over what the canvas already holds.
  im.paint(list, xf, c.target.fbo, w, h, {0, 0, w, h});
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  im.target_fbo = 0;
}

int WebBackend::create_pixel_canvas(int w, int h) {
  Impl& im = *impl_;
  Impl::Canvas c;
  c.pixels = true;
  w = std::clamp(w, 1, static_cast<int>(im.max_texture));
  h = std::clamp(h, 1, static_cast<int>(im.max_texture));
  c.design = {static_cast<float>(w), static_cast<float>(h)};
  // One design unit is one pixel here. The canvas starts transparent and gets no framebuffer,
  // which marks it as one the painter cannot draw into.
  const std::vector<std::uint8_t> clear(static_cast<std::size_t>(w) * h * 4, 0);
  c.target.tex = Impl::make_texture(w, h, clear.data());
  const int id = im.next_canvas++;
  im.canvases.emplace(id, c);
  return id;
}

void WebBackend::update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) {
  Impl& im = *impl_;
  auto it = im.canvases.find(canvas);
  if (it == im.canvases.end() || !it->second.pixels || !it->second.target.tex.id || !rgba) return;
  // Without a context the pixels wait with their owner, who sends them all again once it is back.
  if (!im.ready_to_paint()) return;
  // Taken after ready_to_paint, which may have replaced the texture.
  const Impl::Texture& t = it->second.target.tex;
  const PixRect box = intersect({r.x, r.y, r.w, r.h}, {0, 0, t.w, t.h});
  if (box.w <= 0 || box.h <= 0) return;
  // Only the rectangle that changed goes up, its rows packed together.
  std::vector<std::uint8_t>& out = im.canvas_upload;
  out.resize(static_cast<std::size_t>(box.w) * box.h * 4);
  // rgba covers the whole canvas, not just the rectangle. In a canvas 100 wide, a box at x 10, y 2
  // starts at pixel 210, byte 840. WebGL 1 cannot skip the rest of a row on upload, hence the
  // copy.
  for (int y = 0; y < box.h; ++y)
    std::memcpy(&out[static_cast<std::size_t>(y) * box.w * 4],
                rgba + (static_cast<std::size_t>(box.y + y) * t.w + box.x) * 4,
                static_cast<std::size_t>(box.w) * 4);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexSubImage2D(GL_TEXTURE_2D, 0, box.x, box.y, box.w, box.h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

std::optional<Pixels> WebBackend::decode_pixels(const std::string& data) {
  // The header is checked before decoding, so a small file that claims a huge picture does not
  // cost its memory.
  if (png_over_budget(data)) return std::nullopt;
  return decode_rgba(data);
}

void WebBackend::destroy_canvas(int canvas) {
  auto it = impl_->canvases.find(canvas);
  if (it == impl_->canvases.end()) return;
  Impl::drop_target(it->second.target);
  impl_->canvases.erase(it);
}

bool WebBackend::screenshot(const std::string& png_path) {
  Impl& im = *impl_;
  const int w = im.buffer_w, h = im.buffer_h;
  if (!im.ready_to_paint()) {
    log("web", "screenshot \"%s\": no drawing surface", png_path.c_str());
    return false;
  }
  // The drawing buffer is gone once the page has shown it: paint the last frame again, offscreen.
  Impl::Target t = im.make_target(w, h);
  if (!t.fbo) return false;
  // Offscreen targets keep their top row first, so the pixels read back are already in PNG order
  // and need no flipping.
  im.paint_frame(im.last, t.fbo);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Impl::drop_target(t);
  // Screens have no transparency; a PNG of the frame should not either.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  std::string out;
  // The encoder hands its output over through the callback, which appends each piece to out; if it
  // fails, out stays empty and is caught below.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
      },
      &out, w, h, 4, px.data(), w * 4);
  std::FILE* f = std::fopen(png_path.c_str(), "wb");
  if (!f || out.empty()) {
    if (f) std::fclose(f);
    log("web", "screenshot \"%s\" cannot be written", png_path.c_str());
    return false;
  }
  // A short write, as on a full disk, makes the result false.
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  return ok;
}

Audio& WebBackend::audio() { return *impl_->audio; }

Size WebBackend::device_pixels() const { return impl_->device; }

void WebBackend::resize(int width, int height) {
  // Takes effect at the next paint, through viewport(). Canvases already made keep their pixel
  // size.
  impl_->buffer_w = std::max(1, width);
  impl_->buffer_h = std::max(1, height);
}

Vec2 WebBackend::buffer_to_design(double x, double y) const { return impl_->buffer_to_design(x, y); }

void WebBackend::set_files_pending(bool pending) {
  impl_->files_pending = pending;
  if (!pending) {
    // Forget the placeholders given while files were arriving.
    for (auto it = impl_->picture_sizes.begin(); it != impl_->picture_sizes.end();) {
      // Only entries without a size go, as those files may have arrived since; known sizes stay.
      it = it->second ? std::next(it) : impl_->picture_sizes.erase(it);
    }
  }
}

std::size_t WebBackend::missing_pictures() const { return impl_->missing; }

void WebBackend::finish() {
  std::uint8_t px[4];
  // Reading a pixel back makes the browser complete the drawing queued before it, so the call
  // returns only when that work is done.
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

}  // namespace eng
