#include "app/scene_registry.h"

// One line per module; a module adds its line when its first scene exists.
void Register_All_Scenes() {
  Register_Screen_Scenes();
  Register_Morning_Scenes();
  Register_Breakfast_Scenes();
  Register_Ready_Scenes();
  Register_Bus_Scenes();
  Register_School_Scenes();
  Register_Bedtime_Scenes();
  Register_Cafeteria_Scenes();
  Register_Decoration_Scenes();
  Register_Minigame_Scenes();
}
