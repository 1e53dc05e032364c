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

namespace eng::sdl {

class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Size in design units of `text` set in `style` (font given by file name or full path).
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
  TTF_Font* font(const std::string& name, int pixel_size);
  std::string resolve(const std::string& name);

  struct Entry {
    TexturePtr texture;
    std::uint64_t last_used = 0;
  };
  std::map<std::pair<std::string, int>, FontPtr> fonts_;
  std::unordered_map<std::string, std::string> resolved_;
  std::unordered_map<std::string, Entry> textures_;
  std::uint64_t frame_ = 0;
  bool ttf_ok_ = false;
};

}  // namespace eng::sdl
