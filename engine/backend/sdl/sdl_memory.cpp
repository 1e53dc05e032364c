#include "engine/backend/sdl/sdl_memory.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace eng::sdl {
namespace {

struct Kept {
  void* block = nullptr;
  std::size_t size = 0;    // usable bytes
  std::uint64_t when = 0;  // the order it was kept in
  std::uint64_t age = 0;   // age_kept_blocks() calls before it was kept
};

using Gone = std::array<void*, kKeptBlocks>;

std::mutex kept_mutex;
std::array<Kept, kKeptBlocks> kept;
std::uint64_t kept_count = 0;
std::uint64_t ages = 0;
std::size_t given = 0;
thread_local int keeping = 0;
// The ready block offered on this thread (see OfferBlock), null once taken.
thread_local void* offered = nullptr;
thread_local std::size_t offered_size = 0;
std::atomic<std::size_t> ready_given{0};

// Whether a block of `size` usable bytes suits an allocation of `n`: big enough, and at most a
// third of it left unused.
bool fits(std::size_t size, std::size_t n) { return size >= n && size - n <= size / 3; }

void free_all(const Gone& gone) {
  for (void* p : gone) std::free(p);
}

#ifdef __GLIBC__
// A kept block for `n` bytes, taken out of the kept ones; null if none fits.
void* take_kept(std::size_t n) {
  if (n < kKeptFrom) return nullptr;
  std::lock_guard<std::mutex> lock(kept_mutex);
  Kept* best = nullptr;
  for (Kept& k : kept)
    if (k.block && fits(k.size, n) && (!best || k.size < best->size)) best = &k;
  if (!best) return nullptr;
  void* p = best->block;
  *best = Kept{};
  ++given;
  return p;
}

// Keeps a freed block of `n` usable bytes; what no longer fits goes into `gone`, to be freed
// outside the lock.
void keep(void* p, std::size_t n, Gone& gone) {
  std::lock_guard<std::mutex> lock(kept_mutex);
  // Into an empty place, else the oldest's; then the oldest go until the bytes fit.
  Kept* place = &kept[0];
  for (Kept& k : kept) {
    if (!k.block) {
      place = &k;
      break;
    }
    if (k.when < place->when) place = &k;
  }
  std::size_t g = 0;
  if (place->block) gone[g++] = place->block;
  *place = Kept{p, n, ++kept_count, ages};
  for (;;) {
    std::size_t bytes = 0;
    Kept* oldest = nullptr;
    for (Kept& k : kept) {
      if (!k.block) continue;
      bytes += k.size;
      if (!oldest || k.when < oldest->when) oldest = &k;
    }
    if (bytes <= kKeptBytes || !oldest) break;
    gone[g++] = oldest->block;
    *oldest = Kept{};
  }
}

// The block offered on this thread, if it suits `n` bytes.
void* take_offered(std::size_t n) {
  if (!offered || !fits(offered_size, n)) return nullptr;
  void* p = offered;
  offered = nullptr;
  ++ready_given;
  return p;
}

void* sdl_malloc(std::size_t n) {
  if (void* p = take_offered(n)) return p;
  if (void* p = take_kept(n)) return p;
  return std::malloc(n);
}

void* sdl_calloc(std::size_t count, std::size_t size) {
  std::size_t n = 0;
  if (__builtin_mul_overflow(count, size, &n)) return nullptr;
  void* p = take_offered(n);
  if (!p) p = take_kept(n);
  if (p) {
    std::memset(p, 0, n);
    return p;
  }
  return std::calloc(count, size);
}

void* sdl_realloc(void* p, std::size_t n) { return std::realloc(p, n); }

std::atomic<bool> routed_here{false};

void sdl_free(void* p) {
  if (!p) return;
  if (keeping > 0) {
    const std::size_t n = malloc_usable_size(p);
    if (n >= kKeptFrom && n <= kKeptBytes) {
      Gone gone{};
      keep(p, n, gone);
      free_all(gone);
      return;
    }
  }
  std::free(p);
}
#endif

}  // namespace

void route_sdl_allocations() {
#ifdef __GLIBC__
  // SDL's default functions are the C library's, so what SDL allocated before this is freed as
  // it would have been.
  static const bool routed = SDL_SetMemoryFunctions(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free) == 0;
  routed_here = routed;
#endif
}

ReadyBlock::ReadyBlock(std::size_t bytes) {
#ifdef __GLIBC__
  if (!routed_here || bytes == 0) return;
  block_ = std::malloc(bytes);
  if (!block_) return;
  size_ = malloc_usable_size(block_);
  // Every page faulted in here, not where the texture is made.
  std::memset(block_, 0, size_);
#else
  (void)bytes;
#endif
}

ReadyBlock::~ReadyBlock() { std::free(block_); }

ReadyBlock::ReadyBlock(ReadyBlock&& o) noexcept : block_(o.block_), size_(o.size_) {
  o.block_ = nullptr;
  o.size_ = 0;
}

ReadyBlock& ReadyBlock::operator=(ReadyBlock&& o) noexcept {
  if (this != &o) {
    std::free(block_);
    block_ = o.block_;
    size_ = o.size_;
    o.block_ = nullptr;
    o.size_ = 0;
  }
  return *this;
}

OfferBlock::OfferBlock(ReadyBlock& b) : block_(b) {
  offered = b.block_;
  offered_size = b.size_;
}

OfferBlock::~OfferBlock() {
  // Taken: it is SDL's now, freed through it.
  if (block_.block_ && !offered) {
    block_.block_ = nullptr;
    block_.size_ = 0;
  }
  offered = nullptr;
  offered_size = 0;
}

bool OfferBlock::taken() const { return block_.block_ && !offered; }

std::size_t ready_blocks_given() { return ready_given.load(); }

KeepFreedBlocks::KeepFreedBlocks() { ++keeping; }
KeepFreedBlocks::~KeepFreedBlocks() { --keeping; }

void age_kept_blocks() {
  Gone gone{};
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    std::size_t g = 0;
    for (Kept& k : kept) {
      if (k.block && k.age < ages) {
        gone[g++] = k.block;
        k = Kept{};
      }
    }
    ++ages;
  }
  free_all(gone);
}

void release_kept_blocks() {
  Gone gone{};
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      gone[i] = kept[i].block;
      kept[i] = Kept{};
    }
  }
  free_all(gone);
}

std::size_t kept_blocks_given() {
  std::lock_guard<std::mutex> lock(kept_mutex);
  return given;
}

std::size_t kept_block_bytes() {
  std::lock_guard<std::mutex> lock(kept_mutex);
  std::size_t bytes = 0;
  for (const Kept& k : kept) bytes += k.block ? k.size : 0;
  return bytes;
}

}  // namespace eng::sdl
