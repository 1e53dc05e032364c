#pragma once
// SDL's own allocations, routed through the backend. The software renderer copies a scaled,
// blended picture through a picture of the copy's size that SDL makes and frees at once: a block
// of a few megabytes a frame for a character that breathes or a toy that grows. Blocks that big
// are mapped on their own (see SdlBackend::make), so each came back as fresh pages, a fault and a
// page of zeros each, every frame. The big blocks SDL frees while a frame is painted in software
// are kept instead for its next allocations of about their size, and go back to the system once
// a frame has ended without them being taken again.
#include <cstddef>

namespace eng::sdl {

// From the first call on, SDL allocates through the backend (once for the process; where the
// C library cannot say how big a block is, nothing changes and nothing is ever kept).
void route_sdl_allocations();

// While one of these lives on a thread, the big blocks SDL frees on that thread are kept.
class KeepFreedBlocks {
 public:
  KeepFreedBlocks();
  ~KeepFreedBlocks();
  KeepFreedBlocks(const KeepFreedBlocks&) = delete;
  KeepFreedBlocks& operator=(const KeepFreedBlocks&) = delete;
};

// Once a frame, when it has been painted: the blocks that were kept already at the call before
// and have not been taken since go back to the system.
void age_kept_blocks();
// Every kept block goes back to the system.
void release_kept_blocks();
// Bytes of the blocks kept now, and how many times one was given again since start.
std::size_t kept_block_bytes();
std::size_t kept_blocks_given();

// A block of memory with its pages touched already, made on a thread that may take its time (a
// picture reader's) for an allocation SDL is about to make on the main thread: the pixels of the
// texture a picture becomes in the software renderer. A new texture of a few megabytes costs more
// in fresh pages than in copying the picture into it (3-4 ms for a background, where the copy
// takes half a millisecond). Freed when it goes untaken.
class ReadyBlock {
 public:
  ReadyBlock() = default;
  // A block for an allocation of `bytes` (made only where SDL allocates through the backend and
  // the C library can say how big a block is; else empty).
  explicit ReadyBlock(std::size_t bytes);
  ~ReadyBlock();
  ReadyBlock(ReadyBlock&& o) noexcept;
  ReadyBlock& operator=(ReadyBlock&& o) noexcept;
  ReadyBlock(const ReadyBlock&) = delete;
  ReadyBlock& operator=(const ReadyBlock&) = delete;
  std::size_t size() const { return size_; }

 private:
  friend class OfferBlock;
  void* block_ = nullptr;
  std::size_t size_ = 0;
};

// While one lives on a thread, SDL's next allocation there of about the block's size (its size or
// up to a third smaller) is given the block.
class OfferBlock {
 public:
  explicit OfferBlock(ReadyBlock& b);
  ~OfferBlock();
  OfferBlock(const OfferBlock&) = delete;
  OfferBlock& operator=(const OfferBlock&) = delete;
  bool taken() const;

 private:
  ReadyBlock& block_;
};
// Ready blocks SDL was given since start.
std::size_t ready_blocks_given();

// Blocks from this size up are kept, and given again to allocations of their size or up to a
// third smaller; at most kKeptBlocks of them, kKeptBytes in all, the oldest going first.
inline constexpr std::size_t kKeptFrom = 1u << 20;
inline constexpr std::size_t kKeptBlocks = 3;
inline constexpr std::size_t kKeptBytes = 24u << 20;

}  // namespace eng::sdl
