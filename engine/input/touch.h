#pragma once
// Touches and keys as the game sees them. Locations are in design units (world space).
#include <cstdint>

#include "engine/core/math.h"

namespace eng {

struct Touch {
  int id = 0;
  Vec2 location;
  Vec2 previous;  // location at the previous event of this touch
  Vec2 start;     // where the touch began
  Vec2 delta() const { return location - previous; }
};

// Key codes the engine reports. The back key (Escape, Backspace, the phone's back) is 6.
inline constexpr int kKeyBack = 6;
inline constexpr int kKeyMenu = 15;

}  // namespace eng
