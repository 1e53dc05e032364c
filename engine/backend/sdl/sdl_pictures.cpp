#include "engine/backend/sdl/sdl_pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/platform/files.h"

namespace eng::sdl {

namespace {

// Whether every pixel of a 32-bit surface with alpha is opaque, and where the pixels that are
// not fully transparent lie (one more all round, so filtering at the edge reads what it read
// before).
bool scan_alpha(SDL_Surface* s, SDL_Rect& visible) {
  bool opaque = true;
  const Uint32 amask = s->format->Amask;
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    int first = -1, last = -1;
    for (int x = 0; x < s->w; ++x) {
      const Uint32 a = row[x] & amask;
      if (a != amask) opaque = false;
      if (a != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) {
    visible = {0, 0, 0, 0};
  } else {
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(s->w - 1, x1 + 1);
    y1 = std::min(s->h - 1, y1 + 1);
    visible = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  return opaque;
}

// A smooth copy at w x h, in the same 32-bit format.
SurfacePtr stretch(SDL_Surface* from, int w, int h) {
  SurfacePtr to(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, from->format->format));
  if (!to) return to;
  if (SDL_SoftStretchLinear(from, nullptr, to.get(), nullptr) != 0) to.reset();
  return to;
}

}  // namespace

DecodedPicture decode_picture(const std::string& bytes, int max_w, int max_h, PictureFor use) {
  const bool crop = use == PictureFor::GpuTexture, for_texture = use != PictureFor::Pixels;
  // Through a GPU the pixels are kept red byte first, as OpenGL takes them without reordering
  // each one on the main thread when the texture is made (drawing them costs the same); those
  // converted for the software renderer go blue byte first, its own order.
  const Uint32 with_alpha = crop ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888;
  const Uint32 without_alpha = crop ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_XRGB8888;
  DecodedPicture d;
  SurfacePtr loaded(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
  if (!loaded) {
    d.error = IMG_GetError();
    return d;
  }
  // (A damaged part chunk is said where the picture's size is asked; its pixels are drawn as they
  // are then.)
  if (const auto part = png_part(bytes); part && loaded->w == part->w && loaded->h == part->h) {
    // A file holding only the part of a picture that is not clear.
    SurfacePtr p(SDL_ConvertSurfaceFormat(loaded.get(), with_alpha, 0));
    loaded.reset();
    if (!p || SDL_MUSTLOCK(p.get())) {
      d.error = p ? "cannot place its pixels" : SDL_GetError();
      return d;
    }
    SDL_Rect visible;
    const bool opaque = scan_alpha(p.get(), visible) && p->w == part->whole_w && p->h == part->whole_h;
    if (visible.w > 0) {
      visible.x += part->x;
      visible.y += part->y;
    }
    const bool shrink = max_w > 0 && max_h > 0 && (part->whole_w > max_w || part->whole_h > max_h);
    d.opaque = opaque;
    d.visible = visible;
    d.w = part->whole_w;
    d.h = part->whole_h;
    if (for_texture && !shrink) {
      // Through a GPU held as it is stored, where it lies in the whole; else held whole and put in
      // its place when the texture is made (no clear margins copied twice).
      const SDL_Rect stored{part->x, part->y, part->w, part->h};
      d.held = crop ? stored : SDL_Rect{0, 0, d.w, d.h};
      if (!crop) d.part = stored;
      d.surface = std::move(p);
      return d;
    }
    SurfacePtr whole(SDL_CreateRGBSurfaceWithFormat(0, part->whole_w, part->whole_h, 32, with_alpha));
    if (!whole) {
      d.error = SDL_GetError();
      return d;
    }
    SDL_FillRect(whole.get(), nullptr, 0);
    for (int y = 0; y < part->h; ++y)
      std::memcpy(static_cast<Uint8*>(whole->pixels) +
                      static_cast<std::ptrdiff_t>(part->y + y) * whole->pitch + part->x * 4,
                  static_cast<const Uint8*>(p->pixels) + static_cast<std::ptrdiff_t>(y) * p->pitch,
                  static_cast<std::size_t>(part->w) * 4);
    d.held = {0, 0, d.w, d.h};
    if (!shrink) {
      d.surface = std::move(whole);
      return d;
    }
    loaded = std::move(whole);  // scaled down below, as any picture
  }
  const bool had_alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded.get());
  const bool smaller = max_w > 0 && max_h > 0 && (loaded->w > max_w || loaded->h > max_h);
  if (!had_alpha && !smaller) {
    // Opaque: in the 32-bit format without alpha that renderers take such a picture in, so that
    // making the texture is a plain copy instead of a conversion on the main thread (24-bit
    // pixels, as most of these files hold, are converted pixel by pixel, slowly).
    d.opaque = true;
    d.visible = {0, 0, loaded->w, loaded->h};
    d.w = loaded->w;
    d.h = loaded->h;
    d.held = d.visible;
    if (loaded->format->BytesPerPixel == 4) {
      d.surface = std::move(loaded);
    } else if (SurfacePtr x = SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), without_alpha, 0))) {
      d.surface = std::move(x);
    } else {
      d.surface = std::move(loaded);
    }
    return d;
  }
  // From here on the pixels are 32 bits with alpha: kept as decoded when they already are (no
  // second copy of a big picture at its full size), else converted.
  SurfacePtr s;
  if (loaded->format->BytesPerPixel == 4 && loaded->format->Amask != 0 && !SDL_HasColorKey(loaded.get())) {
    s = std::move(loaded);
  } else {
    s.reset(SDL_ConvertSurfaceFormat(loaded.get(), with_alpha, 0));
    loaded.reset();
    if (!s) {
      d.error = SDL_GetError();
      return d;
    }
  }
  if (smaller) {
    const double k = std::min(static_cast<double>(max_w) / s->w, static_cast<double>(max_h) / s->h);
    const int w = std::max(1, static_cast<int>(std::lround(s->w * k)));
    const int h = std::max(1, static_cast<int>(std::lround(s->h * k)));
    // Halved while more than twice too big (each halving averages four pixels into one), then
    // the last step: smooth without dropping whole lines of pixels.
    while (s->w >= 2 * w && s->h >= 2 * h) {
      SurfacePtr half = stretch(s.get(), std::max(w, s->w / 2), std::max(h, s->h / 2));
      if (!half) break;
      s = std::move(half);
    }
    if (s->w != w || s->h != h) {
      if (SurfacePtr last = stretch(s.get(), w, h)) s = std::move(last);
    }
  }
  d.shrunk = smaller;
  d.opaque = scan_alpha(s.get(), d.visible) || !had_alpha;
  if (!had_alpha) d.visible = {0, 0, s->w, s->h};
  d.w = s->w;
  d.h = s->h;
  d.held = {0, 0, s->w, s->h};
  // Only the part that shows (and its clear rim) is kept, when that saves a good deal: 64 KB and
  // a tenth of the picture.
  const std::int64_t all = static_cast<std::int64_t>(s->w) * s->h;
  const std::int64_t shows = static_cast<std::int64_t>(d.visible.w) * d.visible.h;
  if (crop && !d.opaque && shows > 0 && part_worth_keeping(all, shows) && s->format->BytesPerPixel == 4 &&
      !SDL_MUSTLOCK(s.get())) {
    if (SurfacePtr part{SDL_CreateRGBSurfaceWithFormat(0, d.visible.w, d.visible.h, 32, s->format->format)}) {
      const auto* from = static_cast<const Uint8*>(s->pixels);
      auto* to = static_cast<Uint8*>(part->pixels);
      for (int y = 0; y < d.visible.h; ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * part->pitch,
                    from + static_cast<std::ptrdiff_t>(d.visible.y + y) * s->pitch + d.visible.x * 4,
                    static_cast<std::size_t>(d.visible.w) * 4);
      d.held = d.visible;
      s = std::move(part);
    }
  }
  d.surface = std::move(s);
  return d;
}

namespace {

std::size_t held_bytes(const DecodedPicture& d) {
  const std::size_t pixels =
      d.surface ? static_cast<std::size_t>(d.surface->pitch) * static_cast<std::size_t>(d.surface->h) : 0;
  return pixels + d.texture_memory.size();
}

}  // namespace

PictureReader::PictureReader(int threads, PictureFor use, std::size_t ready_bytes)
    : use_(use), ready_cap_(ready_bytes) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

PictureReader::~PictureReader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void PictureReader::add(std::vector<Job> jobs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& job : jobs) {
      if (busy_.count(job.name) || ready_.count(job.name)) continue;
      busy_.insert(job.name);
      jobs_.push_back(std::move(job));
    }
  }
  wake_.notify_all();
}

bool PictureReader::has(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return busy_.count(name) || ready_.count(name);
}

std::size_t PictureReader::waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return busy_.size() + ready_.size();
}

bool PictureReader::ready(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.count(name) > 0;
}

std::optional<DecodedPicture> PictureReader::take(const std::string& name) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!busy_.count(name) && !ready_.count(name)) return std::nullopt;
  // Still waiting in the queue: read it here and now rather than after the others.
  auto queued = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.name == name; });
  if (queued != jobs_.end()) {
    Job job = *queued;
    jobs_.erase(queued);
    busy_.erase(name);
    lock.unlock();
    return decode_picture(job.bytes, job.max_w, job.max_h, use_);
  }
  done_.wait(lock, [&] { return ready_.count(name) > 0; });
  ready_order_.erase(std::remove(ready_order_.begin(), ready_order_.end(), name), ready_order_.end());
  DecodedPicture d = take_locked(name);
  lock.unlock();
  wake_.notify_all();
  return d;
}

DecodedPicture PictureReader::take_locked(const std::string& name) {
  auto it = ready_.find(name);
  DecodedPicture d = std::move(it->second);
  ready_.erase(it);
  ready_bytes_ -= held_bytes(d);
  return d;
}

std::size_t PictureReader::next_ready_bytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ready_order_.empty()) return 0;
  const SDL_Surface* s = ready_[ready_order_.front()].surface.get();
  return s ? static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h) : 1;
}

std::optional<std::pair<std::string, DecodedPicture>> PictureReader::take_ready() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (ready_order_.empty()) return std::nullopt;
  std::string name = ready_order_.front();
  ready_order_.pop_front();
  DecodedPicture d = take_locked(name);
  lock.unlock();
  wake_.notify_all();
  return std::make_pair(std::move(name), std::move(d));
}

void PictureReader::work() {
#ifdef __linux__
  // Below the main thread, so that on a machine with few cores (or busy ones) the frame being
  // drawn goes before a picture for later. When the main thread waits for a picture it sleeps,
  // and the reader has the core. And as a batch thread: woken (a scene's pictures queued, one
  // taken), it waits for a core's turn instead of taking the main thread's core at once, which
  // held the frame up by 4-7 ms on two cores. It still has its fair share of the time.
  const sched_param batch{};
  sched_setscheduler(0, SCHED_BATCH, &batch);
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || (!jobs_.empty() && ready_bytes_ < ready_cap_); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    DecodedPicture d = decode_picture(job.bytes, job.max_w, job.max_h, use_);
    if (use_ == PictureFor::Texture && d.surface) {
      // What SDL will ask for when the texture is made: its pixels (four bytes each, a row after
      // the other) and room to align them.
      const SDL_Rect& t = d.part.w > 0 ? d.held : SDL_Rect{0, 0, d.surface->w, d.surface->h};
      const std::size_t bytes = static_cast<std::size_t>(t.w) * 4 * static_cast<std::size_t>(t.h);
      if (bytes >= kKeptFrom) d.texture_memory = ReadyBlock(bytes + 256);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_.erase(job.name);
      ready_bytes_ += held_bytes(d);
      ready_[job.name] = std::move(d);
      ready_order_.push_back(job.name);
    }
    done_.notify_all();
  }
}

}  // namespace eng::sdl
