#pragma once
// Shared by the widgets that show picture files: looking a picture up (with the same placeholder
// and log line as sprites) and drawing part of it onto a rectangle.
#include <cstdint>
#include <string>

#include "engine/core/draw.h"
#include "engine/core/math.h"

namespace eng::ui {

struct PictureInfo {
  Size size;
  bool missing = false;  // drawn as the placeholder
};

// Pixel size of a picture by the name the game uses; a missing one is logged once and gets the
// placeholder size. An empty name is 0 x 0 and not missing.
PictureInfo look_up_picture(const std::string& name);

// Draws the part `frac` (fractions of the picture, origin bottom-left) of a picture onto `local`
// (node space). A missing picture draws the placeholder checker instead.
void draw_picture(DrawList& out, const std::string& name, bool missing, const Affine& world, Rect local,
                  Rect frac, Color color, std::uint8_t alpha, bool additive = false);

// Colour times tint, per channel.
Color modulate(Color a, Color b);

// Appends `src` to `dst`, moving its commands' vertex ranges along.
void append(DrawList& dst, const DrawList& src);

}  // namespace eng::ui
