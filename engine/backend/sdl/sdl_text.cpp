/*
 * Turns styled text into sizes, surfaces and cached SDL textures. A font name goes through
 * resolve, which finds the file or a system fallback, and font, which opens it at one pixel size;
 * measure and render both work on that shared font object, so each sets the font style it needs
 * first. texture looks in its cache by style, pixel size and text, and calls render only on a
 * miss. end_frame advances the frame count by which unused textures are aged out. Open fonts read
 * from bytes held in resolved_, so fonts are closed before those bytes or SDL_ttf itself go.
 */
#include "engine/backend/sdl/sdl_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/backend/sdl/sdl_tally.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng::sdl {
namespace {

// Fonts to fall back on when a label names a font file we do not have.
const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

// Keeps empty lines, as they take up height: "a\n\nb" gives "a", "" and "b", and a trailing
// newline adds one empty line. Empty text gives one empty line, so callers can rely on
// lines.size() - 1 not wrapping.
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

// A style field that changes the picture has to be part of the key, or one label would show with
// another's look. White 24 pixel bold "Hi" with a black outline of 2 gives
// "font|24|ffffff|000000|2.00|1|Hi".
std::string style_key(const TextStyle& style, const std::string& text, int px) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d|%02x%02x%02x|%02x%02x%02x|%.2f|%d|", px, style.fill.r, style.fill.g,
                style.fill.b, style.outline.r, style.outline.g, style.outline.b,
                static_cast<double>(style.outline_width), style.bold ? 1 : 0);
  return style.font + "|" + buf + text;
}

}  // namespace

TextCache::TextCache() {
  // TTF_Init counts its callers, so each cache takes and gives back one reference.
  ttf_ok_ = TTF_Init() == 0;
  if (!ttf_ok_) log("sdl", "fonts unavailable: %s", TTF_GetError());
}

TextCache::~TextCache() {
  // Members are destroyed only after this body, which would be after TTF_Quit, so the fonts are
  // closed here by hand.
  textures_.clear();
  fonts_.clear();
  if (ttf_ok_) TTF_Quit();
}

void TextCache::set_files(const FileSource* files) {
  if (files == files_) return;
  files_ = files;
  // Fonts read from the old source go; textures made with them may stay.
  fonts_.clear();
  // Last, because a font opened from memory reads its glyphs from the bytes stored here.
  resolved_.clear();
}

const TextCache::FontFile& TextCache::resolve(const std::string& name) {
  auto it = resolved_.find(name);
  if (it != resolved_.end()) return it->second;
  FontFile f;
  if (!name.empty() && files_) {
    if (auto bytes = files_->read(name)) {
      f.bytes = std::move(*bytes);
      f.path = name;
      f.found = true;
    }
  }
  if (!f.found) {
    // The error_code form keeps a path that cannot be examined from throwing; it just counts as no
    // file.
    std::error_code ec;
    for (const char* path : kFallbackFonts) {
      if (std::filesystem::is_regular_file(path, ec)) {
        f.path = path;
        f.found = true;
        break;
      }
    }
    log_once("sdl", "font \"" + name + "\" not found; using " + (f.found ? f.path : std::string("nothing")));
  }
  // A failed search is stored too, so a missing font is looked for once per file source. The
  // reference stays good while other names are added, since unordered_map does not move its
  // elements.
  return resolved_[name] = std::move(f);
}

TTF_Font* TextCache::font(const std::string& name, int pixel_size) {
  if (!ttf_ok_) return nullptr;
  // Clamped before the key is made, so sizes 0 and 1 share one open font.
  pixel_size = std::clamp(pixel_size, 1, 1024);
  const FontFile& file = resolve(name);
  if (!file.found) return nullptr;
  auto key = std::make_pair(name, pixel_size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  // Empty bytes mean a system font, opened by path. Otherwise SDL_ttf gets a view of the bytes in
  // resolved_; the 1 makes it free the view with the font, not the bytes.
  FontPtr f(file.bytes.empty()
                ? TTF_OpenFont(file.path.c_str(), pixel_size)
                : TTF_OpenFontRW(SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())),
                                 1, pixel_size));
  if (!f) log_once("sdl", "font \"" + file.path + "\" cannot be opened: " + TTF_GetError());
  TTF_Font* raw = f.get();
  // A font that failed to open is kept as null, so later calls return null without trying the file
  // again.
  fonts_[key] = std::move(f);
  return raw;
}

Size TextCache::measure(const std::string& font_name, const TextStyle& style, const std::string& text) {
  TallyTimer timer(tally().measured_ms);
  ++tally().measured;
  const float outline = std::max(0.0f, style.outline_width);
  auto lines = split_lines(text);
  // Measured at one pixel per design unit, so the result does not depend on the screen's scale.
  TTF_Font* f = font(font_name.empty() ? style.font : font_name, static_cast<int>(std::lround(style.size)));
  if (!f) {
    // No font at all: a plausible box so layouts still work.
    std::size_t longest = 0;
    // Counts bytes, not characters. At size 20 with no outline, "ab\nabcd" gives 20 * 0.55 * 4 =
    // 44 wide and 20 * 1.2 * 2 = 48 high.
    for (auto& l : lines) longest = std::max(longest, l.size());
    return {style.size * 0.55f * static_cast<float>(longest) + 2 * outline,
            style.size * 1.2f * static_cast<float>(lines.size()) + 2 * outline};
  }
  TTF_SetFontStyle(f, style.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  int widest = 0;
  for (auto& l : lines) {
    int w = 0, h = 0;
    if (!l.empty() && TTF_SizeUTF8(f, l.c_str(), &w, &h) == 0) widest = std::max(widest, w);
  }
  const int skip = TTF_FontLineSkip(f);
  const int height = TTF_FontHeight(f);
  // The first line takes the full font height and each further one a line skip: height 24, skip 26
  // and 3 lines make 24 + 52 = 76.
  const int total_h = height + skip * static_cast<int>(lines.size() - 1);
  return {static_cast<float>(widest) + 2 * outline, static_cast<float>(total_h) + 2 * outline};
}

SurfacePtr TextCache::render(const TextStyle& style, const std::string& text, float pixel_scale) {
  if (text.empty() || pixel_scale <= 0.0f) return nullptr;
  const int px = std::max(1, static_cast<int>(std::lround(style.size * pixel_scale)));
  TTF_Font* f = font(style.font, px);
  if (!f) return nullptr;
  // The outline scales with the text: a width of 1.5 at 2 pixels per unit becomes 3 pixels.
  const int outline = std::max(0, static_cast<int>(std::lround(style.outline_width * pixel_scale)));
  TTF_SetFontStyle(f, style.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);

  auto lines = split_lines(text);
  const int skip = TTF_FontLineSkip(f);
  const int height = TTF_FontHeight(f);
  std::vector<SurfacePtr> fills, outlines;
  int widest = 0;
  for (auto& l : lines) {
    // SDL_ttf makes no surface for text of zero width, so an empty line is drawn as a space.
    const std::string shown = l.empty() ? " " : l;
    SDL_Color fill{style.fill.r, style.fill.g, style.fill.b, 255};
    TTF_SetFontOutline(f, 0);
    SurfacePtr s(TTF_RenderUTF8_Blended(f, shown.c_str(), fill));
    SurfacePtr o;
    if (outline > 0) {
      TTF_SetFontOutline(f, outline);
      SDL_Color oc{style.outline.r, style.outline.g, style.outline.b, 255};
      o.reset(TTF_RenderUTF8_Blended(f, shown.c_str(), oc));
      // Set back to 0 because the font object is shared with measure and with later labels.
      TTF_SetFontOutline(f, 0);
    }
    if (s) widest = std::max(widest, s->w);
    fills.push_back(std::move(s));
    outlines.push_back(std::move(o));
  }
  const int w = widest + 2 * outline;
  const int h = height + skip * static_cast<int>(lines.size() - 1) + 2 * outline;
  if (w <= 0 || h <= 0) return nullptr;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  // Transparent, but in the fill colour: without an outline, the soft glyph edges then blend into
  // their own colour instead of darkening towards black.
  SDL_FillRect(out.get(), nullptr, SDL_MapRGBA(out->format, style.fill.r, style.fill.g, style.fill.b, 0));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!fills[i]) continue;
    // Lines are centred, as labels are centred on their anchor.
    const int x = outline + (widest - fills[i]->w) / 2;
    const int y = outline + static_cast<int>(i) * skip;
    if (outlines[i]) {
      // The outline picture is larger than the fill by the outline on each side, so it starts that
      // much further up and left. It goes down first and the fill covers its middle.
      SDL_Rect ro{x - outline, y - outline, outlines[i]->w, outlines[i]->h};
      SDL_SetSurfaceBlendMode(outlines[i].get(), SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(outlines[i].get(), nullptr, out.get(), &ro);
    }
    SDL_Rect rf{x, y, fills[i]->w, fills[i]->h};
    SDL_SetSurfaceBlendMode(fills[i].get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(fills[i].get(), nullptr, out.get(), &rf);
  }
  return out;
}

SDL_Texture* TextCache::texture(SDL_Renderer* renderer, const TextStyle& style, const std::string& text,
                                float pixel_scale) {
  if (text.empty()) return nullptr;
  const int px = std::max(1, static_cast<int>(std::lround(style.size * pixel_scale)));
  const std::string key = style_key(style, text, px);
  auto it = textures_.find(key);
  if (it != textures_.end()) {
    it->second.last_used = frame_;
    return it->second.texture.get();
  }
  TallyTimer timer(tally().labels_ms, &text);
  ++tally().labels;
  SurfacePtr s = render(style, text, pixel_scale);
  TexturePtr t;
  if (s) {
    t.reset(SDL_CreateTextureFromSurface(renderer, s.get()));
    if (t) SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
  }
  SDL_Texture* raw = t.get();
  // A label that could not be rendered is stored as a null texture, so it is not tried again on
  // each draw.
  textures_[key] = Entry{std::move(t), frame_};
  return raw;
}

void TextCache::end_frame() {
  ++frame_;
  // Labels that change every frame (timers, scores) would otherwise pile up.
  if (textures_.size() < 256) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A label last drawn in frame 100 goes when the count reaches 281, about three seconds at 60
    // frames a second.
    if (frame_ - it->second.last_used > 180) {
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextCache::drop_textures() { textures_.clear(); }

}  // namespace eng::sdl
