/*
 * Holds the textures behind canvas ids, in two kinds: render targets painted with draw lists, and
 * pixel canvases filled from RGBA bytes. A painted canvas also records how to make itself again:
 * draw_into logs the lists it paints, and save replaces a long log with a copy of the pixels.
 * After a loss, rebuild puts that copy back and replays the log over it. Pixel canvases keep no
 * copy, so rebuild gives them blank textures and calls on_pixels_lost for their content. Changes
 * to canvases are reported through painter.canvas_changed().
 */
#include "engine/backend/sdl/sdl_canvases.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/backend/sdl/sdl_painter.h"
#include "engine/platform/log.h"

namespace eng::sdl {
namespace {

// Once a canvas has this many vertices of strokes to replay, its pixels are saved instead.
constexpr std::size_t kCanvasLogLimit = 60000;

}  // namespace

// An id is returned even when the texture could not be made. The entry then stays with a null
// texture, which draw_into ignores and rebuild tries to create again.
int Canvases::create(Size size, float scale) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const int max_w = info.max_texture_width > 0 ? info.max_texture_width : 4096;
  const int max_h = info.max_texture_height > 0 ? info.max_texture_height : 4096;
  Canvas c;
  c.design = {std::max(1.0f, size.w), std::max(1.0f, size.h)};
  // Rounded up so a fraction of a pixel is not cut off: 100.2 units at scale 2 give 201 pixels.
  // The clamp can shrink one side alone, which paint absorbs with separate x and y factors.
  c.w = std::clamp(static_cast<int>(std::ceil(c.design.w * scale)), 1, max_w);
  c.h = std::clamp(static_cast<int>(std::ceil(c.design.h * scale)), 1, max_h);
  c.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h));
  if (!c.texture) log_once("sdl", std::string("canvas unavailable: ") + SDL_GetError());
  const int id = next_canvas++;
  painter.canvas_changed();
  if (c.texture) {
    SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
    painter.clear_target(c.texture.get());
    SDL_SetRenderTarget(renderer, nullptr);
  }
  canvases.emplace(id, std::move(c));
  return id;
}

void Canvases::draw_into(int id, const DrawList& list) {
  auto it = canvases.find(id);
  if (it == canvases.end() || !it->second.texture) return;
  Canvas& c = it->second;
  painter.canvas_changed();
  paint(c, list);
  c.since.push_back(list);
  // Commands count as well as vertices: a log at 59,900 that gets 90 vertices and 20 commands
  // reaches 60,010 and is saved. If saving fails, the log stays whole and the next draw tries
  // again.
  c.since_vertices += list.vertices.size() + list.cmds.size();
  if (c.since_vertices > kCanvasLogLimit) save(c);
}

int Canvases::create_pixels(int w, int h) {
  Canvas c;
  c.pixels = true;
  c.w = std::max(1, w);
  c.h = std::max(1, h);
  c.design = {static_cast<float>(c.w), static_cast<float>(c.h)};
  c.texture = pixel_canvas_texture(c.w, c.h);
  const int id = next_canvas++;
  painter.canvas_changed();
  canvases.emplace(id, std::move(c));
  return id;
}

void Canvases::update(int id, const PixelRect& r, const std::uint8_t* rgba) {
  auto it = canvases.find(id);
  if (it == canvases.end() || !it->second.texture || !it->second.pixels || !rgba) return;
  const Canvas& c = it->second;
  SDL_Rect box = intersect({r.x, r.y, r.w, r.h}, {0, 0, c.w, c.h});
  if (box.w <= 0 || box.h <= 0) return;
  // RGBA bytes to the renderer's own 0xAARRGGBB, only for the rectangle that changed.
  std::vector<Uint32>& out = canvas_upload;
  out.resize(static_cast<std::size_t>(box.w) * box.h);
  for (int y = 0; y < box.h; ++y) {
    // The source holds the whole canvas, not just the rectangle: in a canvas 100 wide, a box at
    // (10, 2) starts at byte (2 * 100 + 10) * 4 = 840.
    const std::uint8_t* p = rgba + (static_cast<std::size_t>(box.y + y) * c.w + box.x) * 4;
    Uint32* o = &out[static_cast<std::size_t>(y) * box.w];
    for (int x = 0; x < box.w; ++x, p += 4)
      o[x] = (Uint32{p[3]} << 24) | (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | Uint32{p[2]};
  }
  SDL_UpdateTexture(c.texture.get(), &box, out.data(), box.w * 4);
  painter.canvas_changed();
}

TexturePtr Canvases::pixel_canvas_texture(int w, int h) {
  TexturePtr t(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
  if (!t) {
    log_once("sdl", std::string("canvas unavailable: ") + SDL_GetError());
    return t;
  }
  SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
  // A new texture's content is undefined, so zeros are uploaded to start it fully transparent.
  std::vector<Uint32> clear(static_cast<std::size_t>(w) * h, 0);
  SDL_UpdateTexture(t.get(), nullptr, clear.data(), w * 4);
  return t;
}

SDL_Texture* Canvases::texture(int id) const {
  auto it = canvases.find(id);
  return it != canvases.end() ? it->second.texture.get() : nullptr;
}

void Canvases::destroy(int id) {
  canvases.erase(id);
  painter.canvas_changed();
}

void Canvases::clear() {
  canvases.clear();
  painter.canvas_changed();
}

// Saved pixels and logs are left alone, so rebuild can still restore painted canvases afterwards.
void Canvases::wipe() {
  painter.canvas_changed();
  for (auto& [id, c] : canvases)
    if (c.texture) painter.clear_target(c.texture.get());
}

// ---- canvases ------------------------------------------------------------------------
void Canvases::paint(Canvas& c, const DrawList& list) {
  Xform xf{{0, 0, c.w / c.design.w, c.h / c.design.h, c.design.h}};
  painter.paint(list, xf, c.texture.get(), {0, 0, c.w, c.h});
  SDL_SetRenderTarget(renderer, nullptr);
}

void Canvases::save(Canvas& c) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!s) return;
  SDL_SetRenderTarget(renderer, c.texture.get());
  // Reads from the current target, hence the switch above. The log is dropped only once the read
  // succeeds, since until then it is the only record of those strokes.
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0) {
    c.saved = std::move(s);
    c.since.clear();
    c.since_vertices = 0;
  }
  SDL_SetRenderTarget(renderer, nullptr);
}

// Render targets can lose their pixels (SDL_RENDER_TARGETS_RESET): paint them again from
// the saved pixels and the strokes drawn since.
void Canvases::rebuild(bool new_textures) {
  painter.canvas_changed();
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
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h));
      if (!c.texture) continue;
      SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
    }
    // The copy below draws into whatever target is current, so it relies on this call leaving the
    // canvas selected.
    painter.clear_target(c.texture.get());
    if (c.saved) {
      TexturePtr t(SDL_CreateTextureFromSurface(renderer, c.saved.get()));
      if (t) {
        // Without blending, the saved colour and alpha land exactly as they were read.
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, t.get(), nullptr, nullptr);
      }
    }
    // Calls paint rather than draw_into, which would append to the log being walked.
    for (const DrawList& l : c.since) paint(c, l);
  }
  SDL_SetRenderTarget(renderer, nullptr);
  // Called after the loop, when the textures have been remade and the default target is back.
  if (pixels_lost && on_pixels_lost) on_pixels_lost();
}

}  // namespace eng::sdl
