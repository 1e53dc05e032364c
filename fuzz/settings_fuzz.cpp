// The settings file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/settings_check.h"

// Hands the raw bytes to Check_Settings as text and aborts when a property is broken, so the
// fuzzer keeps that input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = Check_Settings(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "settings: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
