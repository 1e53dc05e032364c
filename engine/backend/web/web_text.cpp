/*
 * Measures and draws multi-line labels. Both measure() and render() get their face through font(),
 * which turns a name into a path with resolve() and keeps one loaded Font per path; set_files()
 * has to come first, since without files no font loads, measure() only estimates and render()
 * gives an empty image. Text is split into lines, decoded to code points and laid out with the
 * same advances and kerning in both. render() then builds a one-byte coverage map, grows it for
 * bold and outline, and blends the two into RGBA.
 */
#include "engine/backend/web/web_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng::web {
namespace {

// Shipped with the page for labels whose font file is missing (and the ad frames' labels).
constexpr const char* kFallbackFont = "DejaVuSans.ttf";

// Gives at least one line, so callers may subtract 1 from the count: "" gives one empty line and
// "a\n" gives "a" and an empty one.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Code points of UTF-8 text; a broken sequence gives U+FFFD and goes on.
std::vector<int> code_points(const std::string& s) {
  std::vector<int> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte announces, -1 when it cannot start a
    // sequence.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The second test catches a sequence cut off by the end of the text; the extra 1 keeps it from
    // ever rejecting a single-byte character.
    if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits, e.g. E2 82 AC: n = 2, the mask is 0x0F, and cp goes 0x2,
    // 0x82, 0x20AC.
    int cp = n == 0 ? c : c & (0x3F >> n);
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a broken sequence only its first byte is skipped, so a valid character starting inside
    // it is still read.
    i += ok ? n + 1 : 1;
  }
  return out;
}

}  // namespace

struct TextRenderer::Font {
  // info points into these bytes, so they must stay unchanged and in place as long as the Font is
  // used.
  std::string bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, gap = 0;
  bool ok = false;

  float scale(int px) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px)); }
  // As a FreeType face sized by its em: height without and with the line gap, whole pixels.
  int height(int px) const { return static_cast<int>(std::ceil((ascent - descent) * scale(px))); }
  int line_skip(int px) const { return static_cast<int>(std::ceil((ascent - descent + gap) * scale(px))); }
  int baseline(int px) const { return static_cast<int>(std::ceil(ascent * scale(px))); }

  // Unrounded width of one line; render() moves its pen by the same sums, so a change here must be
  // made there too.
  float width(const std::vector<int>& cps, int px) const {
    const float s = scale(px);
    float w = 0.0f;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info, cps[i], &advance, &bearing);
      w += advance * s;
      if (i + 1 < cps.size()) w += stbtt_GetCodepointKernAdvance(&info, cps[i], cps[i + 1]) * s;
    }
    return w;
  }
};

TextRenderer::TextRenderer() = default;
// Defined here, where Font is complete, because destroying the unique_ptrs in fonts_ needs the
// full type.
TextRenderer::~TextRenderer() = default;

std::string TextRenderer::resolve(const std::string& name) {
  auto it = resolved_.find(name);
  if (it != resolved_.end()) return it->second;
  std::string path;
  if (files_) {
    if (auto found = files_->path_of(name)) {
      path = *found;
    } else if (auto fallback = files_->path_of(kFallbackFont)) {
      path = *fallback;
      if (!name.empty()) log_once("web", "font \"" + name + "\" not found; using " + path);
    }
  }
  // Misses are stored as "" as well, so a name is looked up once until set_files() clears the map.
  resolved_[name] = path;
  return path;
}

TextRenderer::Font* TextRenderer::font(const std::string& name) {
  const std::string path = resolve(name);
  if (path.empty()) return nullptr;
  auto it = fonts_.find(path);
  // A font that failed to load stays in the map with ok false, so its file is not read again for
  // every label.
  if (it != fonts_.end()) return it->second->ok ? it->second.get() : nullptr;
  auto f = std::make_unique<Font>();
  if (files_) {
    if (auto bytes = files_->read(path)) f->bytes = std::move(*bytes);
  }
  const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
  // Empty bytes skip the stb call, which would read a header that is not there.
  const int offset = f->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
  f->ok = offset >= 0 && stbtt_InitFont(&f->info, data, offset) != 0;
  if (f->ok) {
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->gap);
  } else {
    log_once("web", "font \"" + path + "\" cannot be read");
  }
  // Taken before the move empties f; the Font itself stays at the same address in the map.
  Font* raw = f->ok ? f.get() : nullptr;
  fonts_[path] = std::move(f);
  return raw;
}

Size TextRenderer::measure(const std::string& font_name, const TextStyle& style, const std::string& text) {
  const float outline = std::max(0.0f, style.outline_width);
  auto lines = split_lines(text);
  Font* f = font(font_name.empty() ? style.font : font_name);
  if (!f) {
    // With no font the size is estimated from the longest line in bytes: "Hello" at size 20
    // without outline gives about 55 by 24.
    std::size_t longest = 0;
    for (auto& l : lines) longest = std::max(longest, l.size());
    return {style.size * 0.55f * static_cast<float>(longest) + 2 * outline,
            style.size * 1.2f * static_cast<float>(lines.size()) + 2 * outline};
  }
  const int px = std::clamp(static_cast<int>(std::lround(style.size)), 1, 1024);
  int widest = 0;
  for (auto& l : lines) {
    if (l.empty()) continue;
    widest = std::max(widest, static_cast<int>(std::ceil(f->width(code_points(l), px))));
  }
  // The first line takes the plain height and each further one a line skip, so three lines take
  // height + 2 * skip.
  const int total_h = f->height(px) + f->line_skip(px) * static_cast<int>(lines.size() - 1);
  return {static_cast<float>(widest) + 2 * outline, static_cast<float>(total_h) + 2 * outline};
}

LabelImage TextRenderer::render(const TextStyle& style, const std::string& text, float pixel_scale) {
  LabelImage img;
  if (text.empty() || pixel_scale <= 0.0f) return img;
  Font* f = font(style.font);
  if (!f) return img;
  const int px = std::clamp(static_cast<int>(std::lround(style.size * pixel_scale)), 1, 1024);
  const int outline = std::clamp(static_cast<int>(std::lround(style.outline_width * pixel_scale)), 0, 64);
  // Bold thickens by px / 24 pixels but at least 1: 1 at 30 px, 2 at 48 px. Each line is widened
  // by it on both sides to make room.
  const int bold = style.bold ? std::max(1, px / 24) : 0;
  const float s = f->scale(px);
  auto lines = split_lines(text);
  std::vector<std::vector<int>> cps;
  int widest = 0;
  for (auto& l : lines) {
    cps.push_back(code_points(l));
    widest = std::max(widest, static_cast<int>(std::ceil(f->width(cps.back(), px))) + 2 * bold);
  }
  const int skip = f->line_skip(px);
  const int w = widest + 2 * outline;
  const int h = f->height(px) + skip * static_cast<int>(lines.size() - 1) + 2 * outline;
  // Caps the picture at 16777216 pixels (4096 x 4096 still passes); the product is taken in 64
  // bits so it cannot overflow int.
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > (16LL << 20)) return img;

  // Coverage of the fill, glyph by glyph at sub-pixel positions.
  std::vector<std::uint8_t> fill(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::uint8_t> glyph;
  for (std::size_t li = 0; li < cps.size(); ++li) {
    const int line_w = static_cast<int>(std::ceil(f->width(cps[li], px))) + 2 * bold;
    // With widest 100, line_w 60, outline 2 and bold 1 the pen starts at 2 + 1 + 20 = 23.
    float pen = static_cast<float>(outline + bold + (widest - line_w) / 2);  // lines are centred
    const int base = outline + static_cast<int>(li) * skip + f->baseline(px);
    for (std::size_t i = 0; i < cps[li].size(); ++i) {
      const int cp = cps[li][i];
      const float shift = pen - std::floor(pen);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBoxSubpixel(&f->info, cp, s, s, shift, 0.0f, &x0, &y0, &x1, &y1);
      const int gw = x1 - x0, gh = y1 - y0;
      if (gw > 0 && gh > 0) {
        glyph.assign(static_cast<std::size_t>(gw) * gh, 0);
        stbtt_MakeCodepointBitmapSubpixel(&f->info, glyph.data(), gw, gh, gw, s, s, shift, 0.0f, cp);
        // The pen's fraction is already in the glyph through shift, so only its whole part is
        // added here. y0 is relative to the baseline, negative above it.
        const int ox = static_cast<int>(std::floor(pen)) + x0, oy = base + y0;
        for (int y = 0; y < gh; ++y) {
          const int ty = oy + y;
          if (ty < 0 || ty >= h) continue;
          for (int x = 0; x < gw; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= w) continue;
            std::uint8_t& d = fill[static_cast<std::size_t>(ty) * w + tx];
            // Adds and saturates, because neighbouring glyph boxes can overlap and a plain store
            // would erase the earlier glyph's edge.
            d = static_cast<std::uint8_t>(std::min(255, d + glyph[static_cast<std::size_t>(y) * gw + x]));
          }
        }
      }
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&f->info, cp, &advance, &bearing);
      pen += advance * s;
      if (i + 1 < cps[li].size()) pen += stbtt_GetCodepointKernAdvance(&f->info, cp, cps[li][i + 1]) * s;
    }
  }

  // Coverage grown by `r` pixels in every direction (a round brush).
  auto grow = [&](const std::vector<std::uint8_t>& src, int r) {
    std::vector<std::uint8_t> out(src.size(), 0);
    // The r * r + r limit rounds the brush as if its radius were r + 0.5: r = 1 takes the full 3 x
    // 3 block, r = 2 drops just the four corners of 5 x 5.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= r * r + r) disc.emplace_back(dx, dy);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t best = 0;
        for (auto [dx, dy] : disc) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          best = std::max(best, src[static_cast<std::size_t>(sy) * w + sx]);
          if (best == 255) break;
        }
        out[static_cast<std::size_t>(y) * w + x] = best;
      }
    }
    return out;
  };
  // Bold goes first so that the outline is grown from the thickened letters.
  if (bold > 0) fill = grow(fill, bold);
  std::vector<std::uint8_t> ring;
  if (outline > 0) ring = grow(fill, outline);

  img.w = w;
  img.h = h;
  img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  for (std::size_t i = 0; i < fill.size(); ++i) {
    const float fa = fill[i] / 255.0f;
    const float oa = ring.empty() ? 0.0f : ring[i] / 255.0f;
    // Fill over outline: the outline shows only through what the fill leaves uncovered.
    const float a = fa + oa * (1.0f - fa);
    std::uint8_t* p = &img.rgba[i * 4];
    // Alpha stays 0, but the colour is the fill's instead of black, which counts when
    // straight-alpha pixels are filtered with their neighbours.
    if (a <= 0.0f) {
      p[0] = style.fill.r;
      p[1] = style.fill.g;
      p[2] = style.fill.b;
      continue;
    }
    // Dividing by a turns the weighted sum back into straight colour: white fill at coverage 51
    // over a full black outline gives fa = 0.2, a = 1 and grey 51.
    auto mix = [&](std::uint8_t fc, std::uint8_t oc) {
      return static_cast<std::uint8_t>(std::lround((fc * fa + oc * oa * (1.0f - fa)) / a));
    };
    p[0] = mix(style.fill.r, style.outline.r);
    p[1] = mix(style.fill.g, style.outline.g);
    p[2] = mix(style.fill.b, style.outline.b);
    p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
  }
  return img;
}

}  // namespace eng::web
