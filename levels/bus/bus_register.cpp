/*
 * Registers the three bus scenes by name; Bus_Outside_View names its successor by such a string,
 * so the spelling has to match.
 */
#include "app/scene_registry.h"
#include "levels/bus/BusDriving_View.h"
#include "levels/bus/Bus_Inside_View.h"
#include "levels/bus/Bus_Outside_View.h"

void Register_Bus_Scenes() {
  Register_Scene("Bus_Outside_View", [] { return Bus_Outside_View::createScene(); });
  Register_Scene("Bus_Inside_View", [] { return Bus_Inside_View::createScene(); });
  Register_Scene("BusDriving_View", [] { return BusDriving_View::createScene(); });
}
