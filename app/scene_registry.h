#pragma once
// Scene factories by class name. Scenes that navigate to other scenes (level map, HUD, loading
// screen) look them up here, so layers do not depend on each other; a level whose scenes are
// not built yet gets a labelled stand-in scene with a way back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

using SceneFactory = std::function<std::unique_ptr<eng::Scene>()>;

void Register_Scene(const std::string& class_name, SceneFactory factory);
bool Has_Scene(const std::string& class_name);
// Makes the named scene, or a stand-in scene labelled with the name when it is not built yet.
std::unique_ptr<eng::Scene> Make_Scene(const std::string& class_name);
std::vector<std::string> Registered_Scenes();

// Registers every scene the game has (called once at start-up; safe to call again).
void Register_All_Scenes();
