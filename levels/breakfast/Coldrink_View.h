#pragma once
// The cold drink, pushed over the breakfast table: the child puts an empty glass under the drink
// machine, switches it on, watches the glass fill, switches it off and carries the full glass
// back to its place. Then the scene pops itself back to the table.
#include <memory>

#include "kit/Activity_Scene.h"

class Coldrink_View : public Activity_Scene {
 public:
  // Steps.
  static constexpr int kGlass_In = 0, kSwitch_On = 1, kSwitch_Off = 2, kGlass_Out = 3, kDone = 4;

  Coldrink_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Coldrink_View>(); }
  static std::unique_ptr<Coldrink_View> create() { return Create_Of<Coldrink_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void Tap_Indication() override;
  void Click_Common_Action(eng::Sprite* tool, const std::string& texture, eng::Vec2 at) override;
  void Tool_End() override;
  void View_Done() override;

  // The drop tests of the empty glass (under the nozzle) and the full one (back to its place).
  void Glass_Action();
  void GlassRmv_Action();

  const char* kind() const override { return "Coldrink_View"; }

  eng::Sprite* Drink_Machine = nullptr;
  eng::Sprite* Machine_Button = nullptr;
  eng::Sprite* Machine_Glass = nullptr;
  eng::Sprite* Machine_Fill = nullptr;
  eng::Sprite* Drink_Stream = nullptr;
  eng::Sprite* Machine_Glass_Front = nullptr;
  eng::Sprite* Glass_Spot = nullptr;
  eng::Sprite* Glass_Thumb = nullptr;

 protected:
  bool Build_Scene() override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  void Button_Pressed();
  // The held glass's middle is over the middle of `target`.
  bool Over(const eng::Sprite* target) const;
  void Show_Machine_Glass(bool shown);
};
