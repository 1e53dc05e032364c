#include "app/scene_registry.h"

#include <map>

#include "app/Stand_In_Scene.h"
#include "engine/platform/log.h"

namespace {

std::map<std::string, SceneFactory>& registry() {
  static std::map<std::string, SceneFactory> r;
  return r;
}

}  // namespace

void Register_Scene(const std::string& class_name, SceneFactory factory) {
  registry()[class_name] = std::move(factory);
}

bool Has_Scene(const std::string& class_name) { return registry().count(class_name) > 0; }

std::unique_ptr<eng::Scene> Make_Scene(const std::string& class_name) {
  auto it = registry().find(class_name);
  if (it != registry().end() && it->second) {
    if (std::unique_ptr<eng::Scene> scene = it->second()) {
      if (scene->class_name().empty()) scene->set_class_name(class_name);
      return scene;
    }
    eng::log("scene", "%s could not be built; showing a stand-in", class_name.c_str());
  }
  return Stand_In_Scene::createScene(class_name);
}

std::vector<std::string> Registered_Scenes() {
  std::vector<std::string> out;
  for (const auto& [name, factory] : registry()) out.push_back(name);
  return out;
}

std::string Level_First_Scene(int selected_level, int minigame_level) {
  switch (selected_level) {
    case 0:
      return "LevelScreen";
    case 1:
      return "BreakFast_View";
    case 2:
      return "Redy_View";
    case 3:
      return "School_View";
    case 4:
      return "Bus_Outside_View";
    case 5:
      return "Cafeteria";
    case 6:
      return "Decoration_View";
    case 7:
      switch (minigame_level) {
        case 1:
          return "Popit_View";
        case 2:
          return "Dot_Connect";
        case 3:
          return "MatchPuzzle_View";
        case 4:
          return "FindTheDifferent";
        case 5:
          return "PaintSelection_View";
        case 6:
          return "FoodCollect_View";
        default:
          return "Minigame_LevelScreen";
      }
    case 8:
      return "Sleeping_View";
    case 9:
      return "WakeUp_View";
    default:
      return "";
  }
}
