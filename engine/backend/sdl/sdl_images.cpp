/*
 * Loads PNG files into tightly packed RGBA bytes, saves such bytes as PNG, and measures how far
 * two pictures differ. Failures come back as an empty optional or false.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_handles.h"
#include "engine/backend/sdl/sdl_pictures.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

// PNG files as plain pixels, for golden-picture tests and tools.
namespace eng {

std::optional<Image> load_png(const std::string& path) {
  // A file that cannot be opened gives no error here; it only leaves `bytes` empty.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checked before decoding, so an oversized picture is refused before its pixels are unpacked.
  if (png_over_budget(bytes)) {
    log_once("engine", unusable_picture_text(path, bytes));
    return std::nullopt;
  }
  // As the game decodes it: a file holding only the part that shows gives the whole picture.
  sdl::SurfacePtr s = sdl::decode_picture(bytes, 0, 0).surface;
  if (!s) return std::nullopt;
  sdl::SurfacePtr rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return std::nullopt;
  Image img;
  img.w = rgba->w;
  img.h = rgba->h;
  img.rgba.resize(static_cast<std::size_t>(img.w) * img.h * 4);
  // Copied row by row because a surface's pitch may exceed width * 4, while `img.rgba` has no
  // padding.
  for (int y = 0; y < img.h; ++y)
    std::memcpy(&img.rgba[static_cast<std::size_t>(y) * img.w * 4],
                static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(img.w) * 4);
  return img;
}

bool save_png(const Image& image, const std::string& path) {
  if (image.w <= 0 || image.h <= 0) return false;
  // The surface borrows the image's pixels without copying them, so `image.rgba` must hold w * h *
  // 4 bytes and outlive it. Saving only reads them, hence the const_cast.
  sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.w,
                                                       image.h, 32, image.w * 4, SDL_PIXELFORMAT_RGBA32));
  return s && IMG_SavePNG(s.get(), path.c_str()) == 0;
}

ImageDiff compare_images(const Image& a, const Image& b, int tolerance) {
  ImageDiff d;
  // Empty pictures count as not the same size, which also keeps the mean below from dividing by
  // zero.
  d.same_size = a.w == b.w && a.h == b.h && !a.rgba.empty();
  if (!d.same_size) return d;
  double sum = 0;
  for (std::size_t p = 0; p < a.rgba.size(); p += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      int diff = std::abs(static_cast<int>(a.rgba[p + c]) - static_cast<int>(b.rgba[p + c]));
      worst = std::max(worst, diff);
      sum += diff;
    }
    d.max_channel = std::max(d.max_channel, worst);
    // A pixel counts once, by its worst channel: differences 1, 0, 3, 0 at tolerance 2 make one
    // bad pixel and add 4 to the sum.
    if (worst > tolerance) ++d.bad_pixels;
  }
  // The mean is per channel, alpha included: a sum of 4 over two pixels (8 bytes) gives 0.5.
  d.mean_abs = sum / static_cast<double>(a.rgba.size());
  return d;
}

}  // namespace eng
