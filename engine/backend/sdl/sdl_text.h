#pragma once
// Label pictures: SDL2_ttf renders the fill with its outline once per text, style and pixel size;
// the result is kept as a texture until it has not been drawn for a while.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/backend/sdl/sdl_handles.h"
#include "engine/core/draw.h"

namespace eng {
class FileSource;
}

namespace eng::sdl {

class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Where fonts are read from; fonts the game does not have fall back on the system's.
  void set_files(const FileSource* files);

  // Size in design units of `text` set in `style` (`font` a font file name; "" = style.font).
  Size measure(const std::string& font, const TextStyle& style, const std::string& text);
  // A texture of the label rendered `pixel_scale` pixels per design unit; null for empty text
  // or when no font can be opened.
  SDL_Texture* texture(SDL_Renderer* renderer, const TextStyle& style, const std::string& text,
                       float pixel_scale);
  // Rendered surface (for callers without a renderer); caller owns it.
  SurfacePtr render(const TextStyle& style, const std::string& text, float pixel_scale);

  // Call once a frame: forgets textures not drawn for a few seconds once there are many.
  void end_frame();
  // The renderer lost its textures.
  void drop_textures();

 private:
  // A font file's bytes, read once; SDL_ttf reads glyphs from them while the font is open.
  struct FontFile {
    std::string bytes;  // empty: `path` is opened instead (a system font)
    std::string path;
    bool found = false;
  };
  TTF_Font* font(const std::string& name, int pixel_size);
  const FontFile& resolve(const std::string& name);

  const FileSource* files_ = nullptr;

  struct Entry {
    TexturePtr texture;
    std::uint64_t last_used = 0;
  };
  std::map<std::pair<std::string, int>, FontPtr> fonts_;
  std::unordered_map<std::string, FontFile> resolved_;
  std::unordered_map<std::string, Entry> textures_;
  std::uint64_t frame_ = 0;
  bool ttf_ok_ = false;
};

}  // namespace eng::sdl
