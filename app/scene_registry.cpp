#include "app/scene_registry.h"

#include <map>

#include "app/Stand_In_Scene.h"
#include "app/globals.h"
#include "engine/platform/log.h"

namespace {

std::map<std::string, SceneFactory>& registry() {
  // Built on first use, so registration works however early it is called.
  static std::map<std::string, SceneFactory> r;
  return r;
}

}  // namespace

void Register_Scene(const std::string& class_name, SceneFactory factory) {
  // A name registered again replaces its earlier factory, so repeated registration adds no
  // duplicates.
  registry()[class_name] = std::move(factory);
}

bool Has_Scene(const std::string& class_name) { return registry().count(class_name) > 0; }

std::unique_ptr<eng::Scene> Make_Scene(const std::string& class_name) {
  auto it = registry().find(class_name);
  // Calling an empty std::function throws, so an empty factory is treated like an unknown name.
  if (it != registry().end() && it->second) {
    if (std::unique_ptr<eng::Scene> scene = it->second()) {
      if (scene->class_name().empty()) scene->set_class_name(class_name);
      return scene;
    }
    eng::log("scene", "%s could not be built; showing a stand-in", class_name.c_str());
  }
  return Stand_In_Scene::createScene(class_name);
}

SceneFactory Scene_Named(const std::string& class_name) {
  // The name is captured by value because the returned factory may outlive the argument.
  return [class_name] { return Make_Scene(class_name); };
}

std::vector<std::string> Registered_Scenes() {
  std::vector<std::string> out;
  for (const auto& [name, factory] : registry()) out.push_back(name);
  return out;
}

namespace {

// The first scene of each level, by level id (index 0 unused): the one table of levels.
constexpr const char* kLevel_First_Scenes[kLevel_Count + 1] = {
    "",
    "BreakFast_View",
    "Redy_View",
    "School_View",
    "Bus_Outside_View",
    "Cafeteria",
    "Decoration_View",
    "Minigame_LevelScreen",
    "Sleeping_View",
    "WakeUp_View",
};

// The minigames by number on their menu (index 0 unused).
constexpr int kMinigame_Count = 6;
constexpr const char* kMinigame_Scenes[kMinigame_Count + 1] = {
    "",
    "Popit_View",
    "Dot_Connect",
    "MatchPuzzle_View",
    "FindTheDifferent",
    "PaintSelection_View",
    "FoodCollect_View",
};

}  // namespace

std::string Level_First_Scene(int selected_level, int minigame_level) {
  if (selected_level == 0) return "LevelScreen";
  if (selected_level < 1 || selected_level > kLevel_Count) return "";
  // Level 7 with minigame 3 gives MatchPuzzle_View; with -1, the starting value, it falls through
  // to Minigame_LevelScreen.
  if (selected_level == kMinigame_Level_Id && minigame_level >= 1 && minigame_level <= kMinigame_Count) {
    return kMinigame_Scenes[minigame_level];
  }
  return kLevel_First_Scenes[selected_level];
}
