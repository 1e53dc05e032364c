// Copies through SDL's software renderer, the two ways in turn within one run (so that a busy or
// changing machine slows both alike): a half-transparent picture drawn scaled, a little smaller
// or bigger each time (a breathing character), with the big blocks SDL frees while painting kept
// (as the game paints) and without. And, for comparison, the same picture turned a little (a
// rocking head), which SDL draws as two triangles, and upright at its own size.
#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/backend/sdl/sdl_memory.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
#ifdef __GLIBC__
  // As the game's backend sets them.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
  eng::sdl::route_sdl_allocations();
  if (SDL_Init(0) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
  const int w = 620, h = 900;
  SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!r || !pic) return 1;
  auto* px = static_cast<Uint32*>(pic->pixels);
  for (int i = 0; i < w * h; ++i) px[i] = (i / w) % 50 < 5 ? 0x00000000u : 0xC0C08020u;
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  const double per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;

  std::vector<double> fresh, kept, turned, upright;
  constexpr int kCopies = 10;
  for (int round = 0; round < rounds; ++round) {
    for (int way = 0; way < 4; ++way) {
      const Uint64 start = SDL_GetPerformanceCounter();
      for (int i = 0; i < kCopies; ++i) {
        std::optional<eng::sdl::KeepFreedBlocks> keep;
        if (way != 0) keep.emplace();
        const float side = 0.9f + 0.004f * static_cast<float>(i % 3);
        const float cw = w * side, ch = h * side, cx = 320, cy = 568;
        if (way <= 1) {
          const SDL_FRect to{cx - cw / 2, cy - ch / 2, cw, ch};
          SDL_RenderCopyF(r, t, nullptr, &to);
        } else if (way == 2) {
          const float a = (1.0f + 0.1f * static_cast<float>(i)) * 3.14159265f / 180.0f;
          const float ca = std::cos(a), sa = std::sin(a), hw = cw / 2, hh = ch / 2;
          auto at = [&](float x, float y) { return SDL_FPoint{cx + x * ca - y * sa, cy + x * sa + y * ca}; };
          const SDL_Color white{255, 255, 255, 255};
          const SDL_Vertex v[6] = {{at(-hw, hh), white, {0, 1}}, {at(hw, hh), white, {1, 1}},
                                   {at(hw, -hh), white, {1, 0}}, {at(-hw, hh), white, {0, 1}},
                                   {at(hw, -hh), white, {1, 0}}, {at(-hw, -hh), white, {0, 0}}};
          SDL_RenderGeometry(r, t, v, 6, nullptr, 0);
        } else {
          const SDL_Rect to{10, 118, w, h};
          SDL_RenderCopy(r, t, nullptr, &to);
        }
        SDL_RenderFlush(r);
        keep.reset();
        eng::sdl::age_kept_blocks();  // each copy a frame of its own
      }
      const double ms = static_cast<double>(SDL_GetPerformanceCounter() - start) / per_ms / kCopies;
      (way == 0 ? fresh : way == 1 ? kept : way == 2 ? turned : upright).push_back(ms);
    }
  }
  std::printf(
      "copy benchmark: SDL software renderer, 640x1136, a %dx%d half-transparent picture, "
      "%d rounds of %d copies each way; median ms a copy\n",
      w, h, rounds, kCopies);
  std::printf("scaled to about 0.9, blocks mapped afresh    %7.3f\n", median(fresh));
  std::printf("scaled to about 0.9, freed blocks kept       %7.3f\n", median(kept));
  std::printf("the same turned 1-2 degrees (two triangles)  %7.3f\n", median(turned));
  std::printf("upright at its own size                      %7.3f\n", median(upright));
  SDL_DestroyTexture(t);
  SDL_FreeSurface(pic);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(screen);
  SDL_Quit();
  return 0;
}
