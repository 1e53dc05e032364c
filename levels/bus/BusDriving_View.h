#pragma once
// The school bus drives up an endless two-lane road while cars come down towards it; the child
// drags left or right to change lanes. Every car that comes fills the bar on the left a little;
// a full bar ends the ride with a "FINISH" banner and the level-complete popup. Touching a car
// is a crash: a failed popup offers the level map or another ride.
//
// The road and the cars move a fixed 12 units a frame (the engine steps at 1/60 s). A lane
// change locks further drags until the next step with a zero-length delay on the bus.
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class Label;
class ParticleSystem;
}  // namespace eng

class BusDriving_View : public Activity_Scene {
 public:
  static constexpr int kRoadTiles = 4;
  static constexpr float kTileHeight = 1700.0f;
  static constexpr float kFrameSpeed = 12.0f;  // road and cars, units per frame
  static constexpr float kCarEvery = 2.5f;     // seconds between cars
  static constexpr float kBarPerCar = 5.0f;    // percent
  static constexpr float kLaneSwitch = 10.0f;  // finger distance from the lane that switches it
  // Lane_Positions[1] is the left lane, [2] the right one ([0] unused).
  static constexpr eng::Vec2 Lane_Positions[3] = {{0, 0}, {224, 185}, {425, 185}};

  BusDriving_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<BusDriving_View>(); }
  static std::unique_ptr<BusDriving_View> create() { return Create_Of<BusDriving_View>(); }

  bool init() override;
  void Enter_Effect() override;
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void update(float dt) override;
  void Car_Generate();
  void Bus_Drag_Action();
  void GameOver_Popup();
  void GameComplete_Popup();

  bool onTouchesBegan(const eng::Touch& touch) override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  // The bus's hit box: a thin strip at its front.
  eng::Rect Bus_Hit_Box() const;
  // The car with this tag (1..Car_Count), or null once it is gone.
  eng::Sprite* Car(int tag) const;

  const char* kind() const override { return "BusDriving_View"; }

  eng::Sprite* Road_Tiles[kRoadTiles] = {};
  eng::Sprite* Driving_Bus = nullptr;
  eng::Sprite* Bus_Icon = nullptr;
  eng::ParticleSystem* Crash_Particle = nullptr;
  eng::Sprite* Fail_Shade = nullptr;
  eng::Sprite* Fail_Popup = nullptr;
  eng::Sprite* Fail_Title = nullptr;
  eng::Sprite* Fail_Menu_Button = nullptr;
  eng::Sprite* Fail_Retry_Button = nullptr;
  eng::Sprite* Finish_Shade = nullptr;
  eng::Label* Finish_Label = nullptr;

  int Lane_Index = 1;
  eng::Vec2 Lane_Reference;
  int Car_Count = 0;
  bool Game_Over = false;
  bool Game_Complete = false;
  int Popup_State = -1;
  unsigned int Engine_Sound_ID = 0;

 protected:
  bool Build_Scene() override;

 private:
  void Switch_Lane(int lane);
  void Stop_Ride();
};
