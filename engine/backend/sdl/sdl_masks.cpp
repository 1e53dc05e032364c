/*
 * Draws masked content by way of render targets the size of the current target. The stencil is
 * painted into one, the content into a second, and ending the mask copies the content to the
 * parent target where the stencil lets it through. Each open mask is a level on a stack that
 * remembers its parent, so masks nest. The caller must flush its batch before each step, or
 * pending triangles would land in the wrong target. Finished targets return to a small pool for
 * later masks.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/backend/sdl/sdl_painter.h"
#include "engine/platform/log.h"

namespace eng::sdl {

// Only an exact size match is reused, and it still holds its old pixels, so callers clear it
// before drawing. Null when SDL cannot create a target.
TexturePtr Painter::take_target(int w, int h) {
  for (auto it = target_pool.begin(); it != target_pool.end(); ++it) {
    int tw = 0, th = 0;
    SDL_QueryTexture(it->get(), nullptr, nullptr, &tw, &th);
    if (tw == w && th == h) {
      TexturePtr t = std::move(*it);
      target_pool.erase(it);
      return t;
    }
  }
  TexturePtr t(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  if (!t) log_once("sdl", std::string("render target unavailable: ") + SDL_GetError());
  return t;
}

void Painter::give_back(TexturePtr t) {
  if (!t) return;
  target_pool.push_back(std::move(t));
  // The seventh texture pushes out the one returned longest ago, so sizes no longer in use drop
  // out.
  if (target_pool.size() > 6) target_pool.erase(target_pool.begin());
}

void Painter::mask_begin() {
  MaskLevel m;
  m.parent = target;
  m.stencil = take_target(target_w, target_h);
  masks.push_back(std::move(m));
  // The level stays on the stack even without a stencil, so the matching end still finds its own
  // level.
  if (!masks.back().stencil) return;
  clear_target(masks.back().stencil.get());
  set_target(masks.back().stencil.get());
}

void Painter::mask_content(float threshold) {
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

void Painter::mask_end() {
  if (masks.empty()) return;
  MaskLevel m = std::move(masks.back());
  masks.pop_back();
  // Back to the parent before combining, because this also restores the target size and clip that
  // combine() cuts its bounds to.
  set_target(m.parent);
  if (m.has_content && m.stencil && m.content && m.max_x > m.min_x && m.max_y > m.min_y) combine(m);
  give_back(std::move(m.stencil));
  give_back(std::move(m.content));
}

// Shows the content where the stencil's alpha exceeds the threshold, within the stencil's
// bounds (nothing outside a stencil can show anyway).
void Painter::combine(MaskLevel& m) {
  // Rounded outwards to whole pixels: 10.4 to 20.2 gives x 10 and width 11.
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
    SDL_SetRenderTarget(renderer, m.content.get());
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetTextureBlendMode(m.stencil.get(), mask_blend);
    SDL_RenderCopy(renderer, m.stencil.get(), &bounds, &bounds);
    // Goes through set_target() because the direct target switch above left the parent's clip
    // unset.
    set_target(m.parent);
    SDL_SetTextureBlendMode(m.content.get(), SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, m.content.get(), &bounds, &bounds);
    return;
  }
  // The exact path: a hard alpha test on the CPU over the stencil's bounds.
  const std::size_t n = static_cast<std::size_t>(bounds.w) * bounds.h;
  stencil_pixels.resize(n);
  content_pixels.resize(n);
  const int pitch = bounds.w * 4;
  SDL_SetRenderTarget(renderer, m.stencil.get());
  bool ok =
      SDL_RenderReadPixels(renderer, &bounds, SDL_PIXELFORMAT_ARGB8888, stencil_pixels.data(), pitch) == 0;
  SDL_SetRenderTarget(renderer, m.content.get());
  ok = ok &&
       SDL_RenderReadPixels(renderer, &bounds, SDL_PIXELFORMAT_ARGB8888, content_pixels.data(), pitch) == 0;
  set_target(m.parent);
  if (!ok) {
    log_once("sdl", std::string("mask cannot be read back: ") + SDL_GetError());
    return;
  }
  // A threshold of 0.5 gives 127, so alpha 127 is cleared and 128 stays; 0 clears only fully
  // transparent pixels.
  const Uint32 limit = static_cast<Uint32>(t * 255.0f);
  for (std::size_t i = 0; i < n; ++i) {
    if ((stencil_pixels[i] >> 24) <= limit) content_pixels[i] = 0;
  }
  // Grows per side and never shrinks here: 300x100 followed by 200x400 makes 300x400, so
  // alternating masks do not recreate it.
  if (!combine_texture || combine_w < bounds.w || combine_h < bounds.h) {
    combine_w = std::max(combine_w, bounds.w);
    combine_h = std::max(combine_h, bounds.h);
    combine_texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            combine_w, combine_h));
    if (!combine_texture) return;
    SDL_SetTextureBlendMode(combine_texture.get(), SDL_BLENDMODE_BLEND);
  }
  SDL_Rect src{0, 0, bounds.w, bounds.h};
  SDL_UpdateTexture(combine_texture.get(), &src, content_pixels.data(), pitch);
  SDL_RenderCopy(renderer, combine_texture.get(), &src, &bounds);
}

}  // namespace eng::sdl
