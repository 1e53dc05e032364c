#pragma once
// What a player meets where a scene is not built yet: a soft background, the scene's name with
// "coming soon", and a home button (or the back key) that leads to the level map.
#include <memory>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/scene.h"

namespace eng {
class ImageButton;
class Label;
}  // namespace eng

class Stand_In_Scene : public eng::Layer {
 public:
  // The scene keeps the stand-in's class name so the scene history shows what was asked for.
  static std::unique_ptr<eng::Scene> createScene(const std::string& class_name);
  static std::unique_ptr<Stand_In_Scene> create(const std::string& class_name);
  bool init(const std::string& class_name);

  void Go_Home();

  const std::string& Shown_Class() const { return Shown_Class_; }
  eng::Label* Name_Label = nullptr;
  eng::Label* Soon_Label = nullptr;
  eng::ImageButton* Home_Btn = nullptr;

  const char* kind() const override { return "Stand_In_Scene"; }

 private:
  std::string Shown_Class_;
  bool Leaving_ = false;
};
