#pragma once
// Scene factories by class name. Scenes that navigate to other scenes (level map, HUD, loading
// screen) look them up here, so layers do not depend on each other. A name nothing registered
// gets a labelled stand-in scene with a way back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

using SceneFactory = std::function<std::unique_ptr<eng::Scene>()>;

void Register_Scene(const std::string& class_name, SceneFactory factory);
bool Has_Scene(const std::string& class_name);
// Makes the named scene, or a stand-in scene labelled with the name when none is registered
// under it (or its factory fails).
std::unique_ptr<eng::Scene> Make_Scene(const std::string& class_name);
std::vector<std::string> Registered_Scenes();
// A maker for the stage's scene changes: it builds the named scene only when the stage takes the
// change, so a refused change runs no scene's init.
SceneFactory Scene_Named(const std::string& class_name);

// The first scene of a level: "LevelScreen" for 0, the level's first scene for 1 to 9 (for 7 the
// chosen minigame, or the minigame menu when none is chosen), "" for any other value.
std::string Level_First_Scene(int selected_level, int minigame_level);

// Registers every scene the game has (called once at start-up; safe to call again).
void Register_All_Scenes();

// One registration function per module, each defined in its own folder.
void Register_Screen_Scenes();      // screens/
void Register_Morning_Scenes();     // levels/morning/
void Register_Breakfast_Scenes();   // levels/breakfast/
void Register_Ready_Scenes();       // levels/ready/
void Register_Bus_Scenes();         // levels/bus/
void Register_School_Scenes();      // levels/school/
void Register_Cafeteria_Scenes();   // levels/cafeteria/
void Register_Decoration_Scenes();  // levels/decoration/
void Register_Bedtime_Scenes();     // levels/bedtime/
void Register_Minigame_Scenes();    // minigames/
