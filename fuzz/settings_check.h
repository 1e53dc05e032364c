#pragma once
// What must hold for any settings file: it parses or is refused; what parses is written back
// out and reads in again as the same keys and values. Returns the broken property, or "".
// Shared by the fuzz target and the regression test.
#include <string>
#include <string_view>

#include "engine/platform/settings.h"

inline std::string Check_Settings(std::string_view text) {
  const auto values = eng::Settings::parse(text);
  if (!values) return "";
  const auto again = eng::Settings::parse(eng::Settings::serialise(*values));
  if (!again) return "what was written out does not read back";
  if (*again != *values) return "what was written out reads back different";
  return "";
}
