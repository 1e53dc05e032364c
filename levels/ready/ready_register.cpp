/*
 * Ties scene names to their factories; the two station names must match the strings Redy_View
 * passes to Station_Visit.
 */
#include "app/scene_registry.h"
#include "levels/ready/BagPacking_View.h"
#include "levels/ready/DressUp_View.h"
#include "levels/ready/Redy_View.h"

void Register_Ready_Scenes() {
  Register_Scene("Redy_View", [] { return Redy_View::createScene(); });
  Register_Scene("BagPacking_View", [] { return BagPacking_View::createScene(); });
  Register_Scene("DressUp_View", [] { return DressUp_View::createScene(); });
}
