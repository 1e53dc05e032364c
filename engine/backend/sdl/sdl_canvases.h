#pragma once
// Render targets for canvases ("@canvas:N" in draw lists): sized as sharp as the screen shows
// them, painted into on top of what they hold, and able to come back when the renderer loses
// them (the pixels at the last save point and the strokes drawn since are painted again).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/sdl_handles.h"
#include "engine/core/draw.h"

namespace eng::sdl {

class Painter;

class Canvases {
 public:
  Canvases(SDL_Renderer* r, Painter& p) : renderer(r), painter(p) {}

  // A new canvas of `design` units at `scale` pixels a unit; returns its id.
  int create(Size design, float scale);
  // A canvas whose pixels the engine keeps: a plain texture of w x h pixels, changed only by
  // update(); returns its id.
  int create_pixels(int w, int h);
  // Copies the rectangle `r` of `rgba` (the canvas's whole picture) into a pixel canvas.
  void update(int id, const PixelRect& r, const std::uint8_t* rgba);
  // Pixel canvases lost their pictures (a lost device): their keeper must send them again.
  std::function<void()> on_pixels_lost;
  void draw_into(int id, const DrawList& list);
  void destroy(int id);
  SDL_Texture* texture(int id) const;
  // Clears every canvas, as a platform that lost them would.
  void wipe();
  // Paints every canvas again from its saved pixels and the strokes since; `new_textures` makes
  // the render targets afresh first (the device was reset).
  void rebuild(bool new_textures);
  void clear();

 private:
  struct Canvas {
    Size design;
    int w = 1, h = 1;
    TexturePtr texture;
    SurfacePtr saved;             // pixels at the last save point
    std::vector<DrawList> since;  // strokes drawn after the save point
    std::size_t since_vertices = 0;
    bool pixels = false;  // the engine keeps the pixels (not a render target)
  };
  void paint(Canvas& c, const DrawList& list);
  TexturePtr pixel_canvas_texture(int w, int h);
  void save(Canvas& c);

  SDL_Renderer* renderer;
  Painter& painter;
  std::map<int, Canvas> canvases;
  int next_canvas = 1;
  std::vector<Uint32> canvas_upload;
};

}  // namespace eng::sdl
