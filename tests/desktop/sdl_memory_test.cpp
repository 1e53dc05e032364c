// The big blocks SDL frees while a frame is painted in software, kept for its next allocations.
#include "engine/backend/sdl/sdl_memory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using eng::sdl::KeepFreedBlocks;
using eng::sdl::kept_block_bytes;

constexpr std::size_t kMB = 1u << 20;

std::size_t nonzero_bytes(const void* p, std::size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < n; ++i) nonzero += bytes[i] != 0;
  return nonzero;
}

class KeptBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::sdl::route_sdl_allocations();
    eng::sdl::release_kept_blocks();
#ifndef __GLIBC__
    GTEST_SKIP() << "blocks are kept only where the C library says how big they are";
#endif
  }
  void TearDown() override { eng::sdl::release_kept_blocks(); }
};

TEST_F(KeptBlocks, ABigBlockFreedWhilePaintingIsGivenToTheNextAllocationOfAboutItsSize) {
  struct Case {
    const char* what;
    std::size_t bytes;
    bool calloc;
    bool same_block;
  };
  const Case cases[] = {
      {"a little smaller", 2 * kMB - 100 * 1024, false, true},
      {"the same size, zeroed", 2 * kMB, true, true},
      {"a third smaller", 2 * kMB * 2 / 3 + 4096, false, true},
      {"half the size", kMB, false, false},
      {"bigger", 3 * kMB, false, false},
      {"a small one", 64 * 1024, false, false},
  };
  KeepFreedBlocks painting;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::sdl::release_kept_blocks();
    void* big = SDL_malloc(2 * kMB);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0xAB, 2 * kMB);
    SDL_free(big);
    EXPECT_GE(kept_block_bytes(), 2 * kMB);

    void* p = c.calloc ? SDL_calloc(1, c.bytes) : SDL_malloc(c.bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p == big, c.same_block);
    if (c.calloc) {
      EXPECT_EQ(nonzero_bytes(p, c.bytes), 0u);
    }
    std::memset(p, 0xCD, c.bytes);
    SDL_free(p);
  }
}

TEST_F(KeptBlocks, NothingIsKeptOutsidePaintingOrFromOtherThreads) {
  void* big = SDL_malloc(2 * kMB);
  SDL_free(big);
  EXPECT_EQ(kept_block_bytes(), 0u);

  // Painting on this thread: a block a picture reader frees on its own thread goes back at once.
  KeepFreedBlocks painting;
  void* read = SDL_malloc(2 * kMB);
  SDL_Thread* reader = SDL_CreateThread(
      [](void* p) {
        SDL_free(p);
        return 0;
      },
      "reader", read);
  ASSERT_NE(reader, nullptr);
  SDL_WaitThread(reader, nullptr);
  EXPECT_EQ(kept_block_bytes(), 0u);
}

TEST_F(KeptBlocks, AtMostThreeAreKeptAnd24MegabytesTheOldestGoingFirst) {
  KeepFreedBlocks painting;
  void* blocks[4];
  for (int i = 0; i < 4; ++i) blocks[i] = SDL_malloc((2 + i) * kMB);
  for (void* b : blocks) SDL_free(b);
  // The 3, 4 and 5 MB blocks; the 2 MB one, freed first, went.
  EXPECT_GE(kept_block_bytes(), 12 * kMB);
  EXPECT_LT(kept_block_bytes(), 13 * kMB);

  void* huge[2] = {SDL_malloc(13 * kMB), SDL_malloc(13 * kMB)};
  for (void* b : huge) SDL_free(b);
  // Two of 13 MB would pass 24 MB: only the newest stays.
  EXPECT_GE(kept_block_bytes(), 13 * kMB);
  EXPECT_LT(kept_block_bytes(), 14 * kMB);

  void* too_big = SDL_malloc(30 * kMB);
  SDL_free(too_big);
  EXPECT_LT(kept_block_bytes(), 14 * kMB);
}

TEST_F(KeptBlocks, ABlockNotTakenAgainGoesAfterAFrameHasEnded) {
  std::optional<KeepFreedBlocks> painting(std::in_place);
  void* big = SDL_malloc(2 * kMB);
  SDL_free(big);
  painting.reset();
  eng::sdl::age_kept_blocks();  // the end of the frame that freed it
  EXPECT_GE(kept_block_bytes(), 2 * kMB);

  // The next frame takes it and frees it again: it stays.
  painting.emplace();
  void* again = SDL_malloc(2 * kMB);
  EXPECT_EQ(again, big);
  SDL_free(again);
  painting.reset();
  eng::sdl::age_kept_blocks();
  EXPECT_GE(kept_block_bytes(), 2 * kMB);

  // A frame that does not want it: it goes at that frame's end.
  eng::sdl::age_kept_blocks();
  EXPECT_EQ(kept_block_bytes(), 0u);
}

// A block made ready on a picture reader's thread, offered where the texture is made.
TEST_F(KeptBlocks, AReadyBlockGoesToTheNextAllocationOfAboutItsSizeOnItsThreadWhileOffered) {
  struct Case {
    const char* what;
    std::size_t bytes;
    bool calloc;
    bool taken;
  };
  const Case cases[] = {
      {"a little smaller", 2 * kMB - 100 * 1024, false, true},
      {"the same size, zeroed", 2 * kMB, true, true},
      {"half the size", kMB, false, false},
      {"bigger", 3 * kMB, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::sdl::ReadyBlock block(2 * kMB);
    ASSERT_GE(block.size(), 2 * kMB);
    const std::size_t given = eng::sdl::ready_blocks_given();
    void* p = nullptr;
    {
      eng::sdl::OfferBlock offer(block);
      p = c.calloc ? SDL_calloc(1, c.bytes) : SDL_malloc(c.bytes);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(offer.taken(), c.taken);
    }
    EXPECT_EQ(eng::sdl::ready_blocks_given() - given, c.taken ? 1u : 0u);
    // Taken, it is SDL's: the ready block no longer holds it (it would be freed twice).
    EXPECT_EQ(block.size() == 0, c.taken);
    if (c.calloc) {
      EXPECT_EQ(nonzero_bytes(p, c.bytes), 0u);
    }
    std::memset(p, 0xCD, c.bytes);
    SDL_free(p);
  }

  // Not offered, or offered on another thread: an allocation of its size does not take it.
  eng::sdl::ReadyBlock block(2 * kMB);
  const std::size_t given = eng::sdl::ready_blocks_given();
  SDL_free(SDL_malloc(2 * kMB));
  eng::sdl::OfferBlock offer(block);
  SDL_Thread* other = SDL_CreateThread(
      [](void*) {
        SDL_free(SDL_malloc(2 * kMB));
        return 0;
      },
      "other", nullptr);
  ASSERT_NE(other, nullptr);
  SDL_WaitThread(other, nullptr);
  EXPECT_FALSE(offer.taken());
  EXPECT_EQ(eng::sdl::ready_blocks_given(), given);
}

}  // namespace
