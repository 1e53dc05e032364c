#include "engine/platform/random.h"

#include <utility>

namespace eng {
namespace {

// PCG32 (XSH RR): small, fast, and the same sequence on every platform for a given seed.
constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
constexpr std::uint64_t kIncrement = 1442695040888963407ull;

}  // namespace

Random::Random(std::uint32_t s) : state_(0) { seed(s); }

void Random::seed(std::uint32_t s) {
  state_ = 0;
  next_u32();
  state_ += s;
  next_u32();
}

std::uint32_t Random::next_u32() {
  std::uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::uniform_int(int a, int b) {
  if (a > b) std::swap(a, b);
  // Width of the range, up to 2^32 for [INT_MIN, INT_MAX].
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1u;
  if (span > 0xFFFFFFFFull) return static_cast<int>(static_cast<std::int64_t>(a) + next_u32());
  // Rejection keeps every value equally likely (no modulo bias).
  const std::uint64_t limit = (0x100000000ull / span) * span;
  std::uint64_t r;
  do {
    r = next_u32();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % span));
}

float Random::uniform_float(float a, float b) {
  // 24 random bits give every float in [0, 1) that is a multiple of 2^-24.
  float u = static_cast<float>(next_u32() >> 8) * (1.0f / 16777216.0f);
  float v = a + (b - a) * u;
  // Rounding can land exactly on b for wide ranges; keep the upper end open.
  if (a < b && v >= b) v = a;
  return v;
}

}  // namespace eng
