#include "engine/backend/sdl/sdl_picture_cache.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/sdl_tally.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng::sdl {
namespace {

// Whether every pixel of a 32-bit surface is the same. Real art differs within its first row, so
// this is quick for all but the one-colour pictures themselves.
bool every_pixel_alike(const SDL_Surface* s) {
  if (!s || s->w <= 0 || s->h <= 0 || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  const auto* rows = static_cast<const unsigned char*>(s->pixels);
  const Uint32 first = *reinterpret_cast<const Uint32*>(rows);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(rows + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] != first) return false;
  }
  return true;
}

}  // namespace

Pictures::Pictures(SDL_Renderer* r, std::size_t bytes_budget) : renderer(r), budget(bytes_budget) {
  SDL_RendererInfo info{};
  if (r && SDL_GetRendererInfo(r, &info) == 0) {
    if (!(info.flags & SDL_RENDERER_SOFTWARE)) texture_use = PictureFor::GpuTexture;
    own_formats.assign(info.texture_formats, info.texture_formats + info.num_texture_formats);
  }
}

void Pictures::set_files(const FileSource* f) {
  if (f != files) {
    reader.reset();
    drop_textures();
  }
  picture_sizes.clear();
  files = f;
}

SDL_Texture* Pictures::placeholder_texture() {
  if (placeholder) return placeholder.get();
  // Magenta and white checks with a dark frame: impossible to mistake for real art.
  const int n = 16;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!s) return nullptr;
  auto* px = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
      bool check = ((x / 4) + (y / 4)) % 2 == 0;
      px[y * (s->pitch / 4) + x] = edge ? 0xFF202020u : (check ? 0xFFFF00FFu : 0xFFFFFFFFu);
    }
  }
  placeholder.reset(SDL_CreateTextureFromSurface(renderer, s.get()));
  if (placeholder) SDL_SetTextureBlendMode(placeholder.get(), SDL_BLENDMODE_BLEND);
  return placeholder.get();
}

SDL_Texture* Pictures::texture(const std::string& name, const Picture** found) {
  if (found) *found = nullptr;
  if (name.empty()) return nullptr;
  auto it = pictures.find(name);
  if (it == pictures.end()) {
    // Read ahead for this scene (then waited for, if not read yet), or read now.
    SdlFrameTally& tally = sdl::tally();
    std::optional<DecodedPicture> d;
    if (reader && reader->has(name) && !reader->ready(name)) {
      TallyTimer timer(tally.waited_ms, &name);
      ++tally.waited;
      d = reader->take(name);
    } else if (reader) {
      d = reader->take(name);
    }
    if (d) {
      TallyTimer timer(tally.uploaded_ms, &name);
      ++tally.uploaded;
      it = add_picture(name, std::move(*d), frame);
    } else if (auto bytes = files ? files->read(name) : std::nullopt; bytes && png_over_budget(*bytes)) {
      log_once("engine", unusable_picture_text(name, *bytes));
      ++missing;
      it = pictures.emplace(name, Picture{}).first;
    } else if (bytes) {
      TallyTimer timer(tally.decoded_ms, &name);
      ++tally.decoded;
      it = add_picture(name, decode_picture(*bytes, 0, 0, texture_use), frame);
    } else {
      log_once("sdl", "picture \"" + name + "\" not found");
      ++missing;
      it = pictures.emplace(name, Picture{}).first;
    }
  }
  it->second.last_used = std::max(it->second.last_used, frame);
  if (!it->second.texture) return placeholder_texture();
  if (found) *found = &it->second;
  return it->second.texture.get();
}

std::unordered_map<std::string, Pictures::Picture>::iterator Pictures::add_picture(const std::string& name,
                                                                                   DecodedPicture d,
                                                                                   std::uint64_t keep_until) {
  Picture p;
  if (d.surface) {
    p.shrunk = d.shrunk;
    p.opaque = d.opaque;
    p.one_colour = d.opaque && d.part.w <= 0 && every_pixel_alike(d.surface.get());
    p.visible = d.visible;
    p.w = d.w;
    p.h = d.h;
    p.held = d.held;
    // In the software renderer a picture that lets anything through is made a texture the
    // painter may read, to draw it turned (see Painter::turned_copy); SDL keeps such a texture's
    // pixels as it keeps any other's.
    const Uint32 format = d.surface->format->format;
    // (Only in a format the renderer holds as it is: another would be read from a converted
    // copy.)
    const bool readable = texture_use == PictureFor::Texture && SDL_BYTESPERPIXEL(format) == 4 &&
                          SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_MUSTLOCK(d.surface.get()) &&
                          std::find(own_formats.begin(), own_formats.end(), format) != own_formats.end();
    const bool part = d.part.w > 0 && d.part.h > 0;
    // The texture's pixels go into the memory made ready for them, if any.
    OfferBlock offer(d.texture_memory);
    if (part || readable) {
      // Of a file that stores only the part that shows, only that part is copied: the rest of a
      // new texture in the software renderer is clear already (the only renderer that holds such
      // a picture whole).
      p.texture.reset(SDL_CreateTexture(renderer, format,
                                        readable ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                        part ? d.held.w : d.surface->w, part ? d.held.h : d.surface->h));
      if (p.texture && SDL_UpdateTexture(p.texture.get(), part ? &d.part : nullptr, d.surface->pixels,
                                         d.surface->pitch) != 0)
        p.texture.reset();
    } else {
      p.texture = take_spare(*d.surface);
      if (!p.texture) p.texture.reset(SDL_CreateTextureFromSurface(renderer, d.surface.get()));
    }
    p.bytes = static_cast<std::size_t>(p.held.w) * p.held.h * 4;
  }
  if (p.texture) {
    SDL_SetTextureBlendMode(p.texture.get(), SDL_BLENDMODE_BLEND);
    picture_bytes += p.bytes;
  } else {
    log_once("sdl",
             "picture \"" + name + "\" cannot be read: " + (d.error.empty() ? SDL_GetError() : d.error));
    ++missing;
  }
  p.last_used = keep_until;
  p.scene = scene;
  if (auto old = pictures.find(name); old != pictures.end()) {
    // Taking the place of the same picture kept smaller (grow()).
    picture_bytes -= old->second.bytes;
    p.last_used = std::max(p.last_used, old->second.last_used);
    p.scene = old->second.scene;
  }
  return pictures.insert_or_assign(name, std::move(p)).first;
}

void Pictures::preload(const std::vector<PictureUse>& uses, const Xform& xf) {
  if (!files) return;
  if (!reader) reader = std::make_unique<PictureReader>(2, texture_use);
  ++scene;
  std::vector<PictureReader::Job> jobs;
  for (const PictureUse& use : uses) {
    if (auto it = pictures.find(use.name); it != pictures.end()) {
      it->second.last_used = std::max(it->second.last_used, frame + kPreloadGrace);
      it->second.scene = scene;
      continue;
    }
    // (One read ahead already and not taken yet is left out by the reader; its file is read
    // again for nothing, which costs less than asking the reader for each picture.)
    // The bytes are read here, where the files belong; only the decoding goes to the threads.
    auto bytes = files->read(use.name);
    if (!bytes || png_over_budget(*bytes)) continue;
    int max_w = 0, max_h = 0;
    if (use.drawn.w > 0 && use.drawn.h > 0) {
      if (auto size = png_pixels(*bytes)) {
        const int want_w = static_cast<int>(std::ceil(use.drawn.w * std::fabs(xf.sx) * 1.25f));
        const int want_h = static_cast<int>(std::ceil(use.drawn.h * std::fabs(xf.sy) * 1.25f));
        // Big pictures drawn at well under their size (the art is made for screens larger than
        // this one, the painting pages for the largest) are kept at the size they are drawn, with
        // the margin; small ones stay exactly as they are.
        const bool big = static_cast<std::int64_t>(size->first) * size->second >= kShrinkPixels;
        if (big && want_w * 5 <= size->first * 4 && want_h * 5 <= size->second * 4) {
          max_w = want_w;
          max_h = want_h;
        }
      }
    }
    jobs.push_back({use.name, std::move(*bytes), max_w, max_h});
  }
  if (!jobs.empty()) reader->add(std::move(jobs));
}

void Pictures::grow(const std::string& name) {
  auto it = pictures.find(name);
  if (it == pictures.end() || !it->second.shrunk || !files) return;
  it->second.shrunk = false;  // asked once
  auto bytes = files->read(name);
  if (!bytes) return;
  if (!reader) reader = std::make_unique<PictureReader>(2, texture_use);
  if (reader->has(name)) return;
  growing.insert(name);
  std::vector<PictureReader::Job> job;
  job.push_back({name, std::move(*bytes), 0, 0});
  reader->add(std::move(job));
}

void Pictures::upload_ready(double budget_ms) {
  if (!reader) return;
  const Uint64 start = SDL_GetPerformanceCounter();
  const double per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  auto elapsed = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) / per_ms; };
  bool any = false;
  while (elapsed() < budget_ms) {
    // A picture that would take the frame past the budget waits for the next frame, unless it
    // is the frame's first (one that never fits goes alone).
    const std::size_t bytes = reader->next_ready_bytes();
    if (bytes == 0) break;
    if (any && elapsed() + static_cast<double>(bytes) * upload_ms_per_byte > budget_ms) break;
    auto ready = reader->take_ready();
    if (!ready) break;
    if (pictures.count(ready->first) && !growing.erase(ready->first)) continue;
    SdlFrameTally& tally = sdl::tally();
    TallyTimer timer(tally.uploaded_ms, &ready->first);
    ++tally.uploaded;
    const double before = elapsed();
    add_picture(ready->first, std::move(ready->second), frame + kPreloadGrace);
    any = true;
    // What uploading costs here, learnt from the big ones (small ones are mostly overhead).
    if (bytes >= (256u << 10))
      upload_ms_per_byte =
          0.75 * upload_ms_per_byte + 0.25 * (elapsed() - before) / static_cast<double>(bytes);
  }
}

void Pictures::end_frame() {
  ++frame;
  // A look twice a second is soon enough: a picture waits a second unused before it may go.
  if (picture_bytes <= budget || frame % 30 != 0) return;
  std::vector<std::unordered_map<std::string, Picture>::iterator> gone;
  for (auto it = pictures.begin(); it != pictures.end(); ++it) {
    const Picture& p = it->second;
    if (p.texture && p.scene != scene && p.last_used + 60 < frame) gone.push_back(it);
  }
  std::sort(gone.begin(), gone.end(),
            [](auto a, auto b) { return a->second.last_used < b->second.last_used; });
  for (auto it : gone) {
    if (picture_bytes <= budget) break;
    picture_bytes -= it->second.bytes;
    keep_spare(std::move(it->second.texture));
    pictures.erase(it);
  }
}

void Pictures::keep_spare(TexturePtr t) {
  // The software renderer's textures are plain memory, as quick to make as to fill.
  if (texture_use != PictureFor::GpuTexture) return;
  Spare spare;
  int access = 0;
  if (!t || SDL_QueryTexture(t.get(), &spare.format, &access, &spare.w, &spare.h) != 0 ||
      access != SDL_TEXTUREACCESS_STATIC || static_cast<std::int64_t>(spare.w) * spare.h < kShrinkPixels)
    return;
  spare.texture = std::move(t);
  spares.insert(spares.begin(), std::move(spare));  // the newest first
  std::size_t kept = 0;
  for (auto it = spares.begin(); it != spares.end();) {
    kept += static_cast<std::size_t>(it->w) * it->h * 4;
    it = kept > kSpareBytes ? spares.erase(it) : it + 1;
  }
}

TexturePtr Pictures::take_spare(const SDL_Surface& s) {
  if (SDL_MUSTLOCK(&s)) return nullptr;
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    if (it->format != s.format->format || it->w != s.w || it->h != s.h) continue;
    TexturePtr t = std::move(it->texture);
    spares.erase(it);
    // As a new texture would be; the picture it held is written over whole.
    SDL_SetTextureColorMod(t.get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(t.get(), 255);
    if (SDL_UpdateTexture(t.get(), nullptr, s.pixels, s.pitch) != 0) return nullptr;
    return t;
  }
  return nullptr;
}

void Pictures::drop_textures() {
  pictures.clear();
  spares.clear();
  growing.clear();
  picture_bytes = 0;
  placeholder.reset();
}

std::optional<Size> Pictures::size(const std::string& name) {
  auto it = picture_sizes.find(name);
  if (it != picture_sizes.end()) return it->second;
  std::optional<Size> out;
  TallyTimer timer(tally().sized_ms);
  ++tally().sized;
  if (files) {
    auto head = files->read_head(name, kPngHeadBytes);
    std::string problem;
    if (auto png = head ? png_layout_size(*head, &problem) : std::nullopt) {
      if (!problem.empty()) log_once("engine", "picture \"" + name + "\": " + problem);
      // Too big to decode: no size, as for an unreadable file (the sprite shows its placeholder).
      if (!png_over_budget(*head))
        out = Size{static_cast<float>(png->first), static_cast<float>(png->second)};
    } else if (auto bytes = head ? files->read(name) : std::nullopt) {
      if (SurfacePtr s = decode_picture(*bytes, 0, 0).surface)
        out = Size{static_cast<float>(s->w), static_cast<float>(s->h)};
    }
  }
  picture_sizes[name] = out;
  return out;
}

}  // namespace eng::sdl
