#pragma once
// One seedable random source for the whole game (deterministic in tests).
#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(std::uint32_t seed = 5489u);
  void seed(std::uint32_t s);
  std::uint32_t next_u32();
  // Uniform integer in [a, b], inclusive (a > b is swapped).
  int uniform_int(int a, int b);
  // Uniform float in [a, b).
  float uniform_float(float a, float b);
  float unit() { return uniform_float(0.0f, 1.0f); }

 private:
  std::uint64_t state_;
};

}  // namespace eng
