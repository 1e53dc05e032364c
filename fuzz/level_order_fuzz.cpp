// The level-order text from the host.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/level_order_check.h"

// The view carries its own size, so the bytes need no terminator. Aborting is what makes libFuzzer
// record the input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = Check_Level_Order(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "level order: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
