#pragma once
// Label pictures for the browser: the game's own font files rasterised by stb_truetype, so a
// label has the same glyphs and nearly the same size as on the desktop whatever fonts the
// browser has, and text can be measured synchronously while a scene is built. The outline is
// the fill's coverage grown by the outline width.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/math.h"
#include "engine/platform/files.h"

namespace eng::web {

struct LabelImage {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, top row first
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Where fonts are found (the engine's files, through the backend).
  void set_files(const FileSource* files) {
    files_ = files;
    resolved_.clear();
  }
  // Size in design units of `text` set in `style` (font given by file name or full path).
  Size measure(const std::string& font, const TextStyle& style, const std::string& text);
  // The label rendered `pixel_scale` pixels per design unit; empty for empty text or no font.
  LabelImage render(const TextStyle& style, const std::string& text, float pixel_scale);

 private:
  const FileSource* files_ = nullptr;
  struct Font;
  Font* font(const std::string& name);
  std::string resolve(const std::string& name);
  std::map<std::string, std::unique_ptr<Font>> fonts_;
  std::map<std::string, std::string> resolved_;
};

}  // namespace eng::web
