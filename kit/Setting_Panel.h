#pragma once
// The heads-up layer over every activity scene and the title screen: settings, level, done and
// pop-it next buttons in one corner, the frame of the host's icon ad, and three popups
// (settings, exit, level complete). It owns the back key, the ad calls that belong to popups,
// and the scene changes that leave a level (home, level map, next level, replay).
//
// A scene adds it at z 3 with the inverse of its own compensation scale, so the HUD's children
// live in the plain stretched 640 x 1136 space; Popup_Layer is compensated again so the popups
// keep their proportions. Scenes reach it only through their <PFX>_STN handle.
//
// Direction (read once, at creation) chooses the corner layout:
//   1 top-left, buttons in a row going right    2 top-right, row going left
//   3 top-left, column going down               4 top-right, column going down
#include <memory>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/stage.h"

namespace eng {
class Menu;
class MenuItem;
class ParticleSystem;
struct Touch;
}  // namespace eng

class Setting_Panel : public eng::Layer {
 public:
  static std::unique_ptr<Setting_Panel> create();
  ~Setting_Panel() override;
  bool init();

  // ---- called by scenes ----
  // While a tool is held the corner and settings buttons hide (Next_Btn only goes transparent).
  void Hide_All_Btn();
  void Show_All_Btn();
  void Icon_Show();
  void Icon_Hide();
  void Enable_Done_Btn();
  void Enable_Next_Button();
  // Opens the level-complete popup after 2 s.
  void Level_Complete_Call();
  void Replace_LevelScreen();

  // ---- inside the HUD ----
  void Open_Setting_Popup();
  void Close_Setting_Popup();
  void Open_Exit_Popup();
  void Close_Exit_Popup();
  void Open_LevelComplete_Popup();
  void YesClick();
  void NoClick();
  void MoreApp();
  // Leaves the level: level map, minigame menu, title screen, or the end of the app.
  void Replace_Sceen();
  // The level-complete next button: the following level of the configured order.
  void Next_Level();
  // Replays Selected_Level from its first scene.
  void Replay_Level();
  // The pop-it next button: a new pop-it scene.
  void Replace_Next_Level();
  // These switch only the HUD's own touch listener, not the app-wide input.
  void Touch_Enable();
  void Touch_Disable();
  // The scene is on its way out (the title screen's play was pressed): no popup opens any more,
  // and the corner buttons and the back key stop answering.
  void Scene_Leaving();
  void Touch_Duration(float t);
  void Tap_Sound();
  void onTouchesBegan(const eng::Touch& touch);
  void onKeyReleased(int code);
  void update(float dt) override;

  const char* kind() const override { return "Setting_Panel"; }

  // ---- layout (from Direction) ----
  eng::Vec2 Btn_Origin;
  eng::Vec2 Btn_Step;
  eng::Vec2 Next_Pos;
  eng::Vec2 Icon_Pos;

  // ---- corner ----
  eng::Sprite* Settings_Btn = nullptr;
  eng::Sprite* Level_Btn = nullptr;
  eng::Sprite* Done_Btn = nullptr;
  eng::Sprite* Next_Btn = nullptr;
  eng::Sprite* Icon_Frame = nullptr;
  eng::Layer* Popup_Layer = nullptr;
  eng::Node* Key_Timer = nullptr;

  // ---- settings popup ----
  eng::Sprite* Settings_Shade = nullptr;
  eng::Sprite* Settings_Plate = nullptr;
  eng::Sprite* Sound_Toggle = nullptr;
  eng::Sprite* Music_Toggle = nullptr;
  eng::Sprite* Home_Btn = nullptr;
  eng::Sprite* Close_Btn = nullptr;

  // ---- exit popup ----
  eng::Sprite* Exit_Shade = nullptr;
  eng::Sprite* Exit_Plate = nullptr;
  eng::Menu* Exit_Menu = nullptr;
  eng::MenuItem* Yes_Btn = nullptr;
  eng::MenuItem* No_Btn = nullptr;
  eng::MenuItem* More_Btn = nullptr;

  // ---- level-complete popup ----
  eng::Sprite* Complete_Shade = nullptr;
  eng::Sprite* Complete_Plate = nullptr;
  eng::Sprite* Complete_Next = nullptr;
  eng::Sprite* Complete_Replay = nullptr;
  eng::Sprite* Complete_Level = nullptr;
  eng::ParticleSystem* Winner_Bursts[2] = {nullptr, nullptr};

  bool Settings_Open = false;
  bool Exit_Open = false;
  bool Complete_Shown = false;

 private:
  void Closing_Step();
  // The shared start of the exit popup's buttons: Key_Timer and a small bounce.
  bool Exit_Button_Ready();
  void Bounce_Exit_Button(eng::Node* button);
  void Go(const std::string& scene_name, eng::Transition t, float duration);

  eng::ListenerId Touch_Listener = 0;
  bool Leaving = false;
  // The HUD whose popup set PopupOpen (null once it is cleared): only that HUD clears it, so a
  // leaving scene's HUD never clears the flag the next scene's popup holds.
  static inline Setting_Panel* Popup_Holder = nullptr;
  void Hold_Popup();
  void Release_Popup();
  bool May_Open_Popup() const;
  eng::ListenerId Key_Listener = 0;
};
