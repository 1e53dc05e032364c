// Play scripts for `tobrella --script`.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/script_check.h"

// Runs one input through Check_Script and aborts with the broken property on stderr, because
// libFuzzer counts a crash as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = Check_Script(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "script: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
