// The settings file: any bytes parse or are refused, never a crash; what parses writes back out
// and reads in again as the same keys and values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/settings.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto values = eng::Settings::parse(text);
  if (!values) return 0;
  const std::string written = eng::Settings::serialise(*values);
  const auto again = eng::Settings::parse(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *values);
  return 0;
}
