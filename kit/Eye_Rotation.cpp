/*
 * Clamps each axis on its own, so pupils pressed against one side of the box still slide along it.
 */
#include "kit/Eye_Rotation.h"

#include "engine/core/node.h"
#include "engine/input/touch.h"

void Eye_Rotation(eng::Node* pupils, const eng::Touch& touch, const Eye_Box& box) {
  if (!pupils || pupils->is_running_action()) return;
  // In Main_Char, x 540 plus a delta of 12 gives 552, held at 547.
  eng::Vec2 p = pupils->position() + touch.delta();
  if (p.x <= box.X_Min) p.x = box.X_Min;
  if (p.x >= box.X_Max) p.x = box.X_Max;
  if (p.y <= box.Y_Min) p.y = box.Y_Min;
  if (p.y >= box.Y_Max) p.y = box.Y_Max;
  pupils->set_position(p);
}

void Eye_Rest(eng::Node* pupils, const Eye_Box& box) {
  if (pupils) pupils->set_position(box.Rest);
}
