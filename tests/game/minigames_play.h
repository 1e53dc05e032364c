#pragma once
// Small helpers shared by the minigame tests.
#include <algorithm>
#include <string>
#include <vector>

#include "support/driver.h"

namespace minigames {

inline int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

inline bool Has(const std::vector<std::string>& v, const std::string& s) { return Count(v, s) > 0; }

inline std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

// Praise voices show as "praise"; other sounds as they are.
inline std::vector<std::string> Praise_Marked(const std::vector<std::string>& sounds) {
  std::vector<std::string> out;
  for (const std::string& s : sounds) out.push_back(s.rfind("Appriciation_", 0) == 0 ? "praise" : s);
  return out;
}

// Steps until `done` holds or `seconds` pass; whether it held.
template <class F>
bool Wait_For(Driver& d, F done, double seconds) {
  for (long i = 0; i < static_cast<long>(seconds * 60.0); ++i) {
    if (done()) return true;
    d.step();
  }
  return done();
}

}  // namespace minigames
