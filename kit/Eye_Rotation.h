#pragma once
// Pupils that follow the finger: every touch move shifts them by the finger's movement, kept
// inside a small box around their rest place; lifting the finger puts them back at rest.
#include "engine/core/math.h"

namespace eng {
class Node;
struct Touch;
}  // namespace eng

struct Eye_Box {
  float X_Min, X_Max, Y_Min, Y_Max;
  eng::Vec2 Rest;
};

// The boxes of the characters that have following eyes (pupil coordinates in their parent).
namespace Eye_Boxes {
// The child in the bathroom, at the wash basin and in the bath.
inline constexpr Eye_Box Washing{400.99f, 436.99f, 219.46f, 259.46f, {418.99f, 239.46f}};
// The child on the toilet.
inline constexpr Eye_Box Toilet{347.0f, 367.0f, 962.0f, 982.0f, {357.0f, 972.76f}};
// The dressed character at breakfast and dress-up.
inline constexpr Eye_Box Main_Char{527.0f, 547.0f, 1500.0f, 1520.0f, {537.28f, 1510.16f}};
}  // namespace Eye_Boxes

// Moves `pupils` by the touch's delta and clamps into `box`; does nothing while the pupils run
// an action.
void Eye_Rotation(eng::Node* pupils, const eng::Touch& touch, const Eye_Box& box);
// Back to the rest position (finger lifted).
void Eye_Rest(eng::Node* pupils, const Eye_Box& box);
