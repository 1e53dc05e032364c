#pragma once
// The minigame menu: six thumbnails in two columns, one per minigame. They pop in one after the
// other, then one at a time gives a little wiggle until the child picks one. The pick is kept in
// Minigame_Level and that game starts; when the device is online and two minutes have passed
// since the last full-screen ad, the loading screen comes first (it shows one and then starts
// the game). The back button and the back key return to the level map. No HUD, no hint hand.
#include <array>
#include <memory>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace eng {
class ImageButton;
class Menu;
class MenuItem;
class ParticleSystem;
enum class TouchPhase;
}  // namespace eng

class Minigame_LevelScreen : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<Minigame_LevelScreen> create();
  bool init();

  // The scene each minigame number (1 to 6) starts; "" for any other number.
  static std::string Minigame_Scene(int number);
  // Seconds that must have passed since the last full-screen ad before the next one.
  static constexpr float kAd_Gap = 120.0f;

  void Level_Start_Effect();
  void Random_Effect();
  void Level_ThumbClick(eng::ImageButton* sender, eng::TouchPhase type);
  void Back_Button_Click(eng::MenuItem* sender);
  void Replace_Scene();
  void Tap_Sound();
  // App-wide input and the back button's menu; enabling also makes the thumbnails pressable.
  void Touch_Enable();
  void Touch_Disable();
  void Touch_Duration(float t);
  void update(float dt) override;
  void onKeyReleased(int key);

  const char* kind() const override { return "Minigame_LevelScreen"; }

  static constexpr std::array<eng::Vec2, 6> Thumb_Slots = {
      {{200, 900}, {450, 900}, {200, 600}, {450, 600}, {200, 300}, {450, 300}}};

  eng::Sprite* Background = nullptr;
  // Minigame_Thumbs[k] shows minigame k + 1 (its tag).
  std::array<eng::ImageButton*, 6> Minigame_Thumbs{};
  eng::Menu* Back_Menu = nullptr;
  eng::MenuItem* Back_Btn = nullptr;
  eng::ParticleSystem* Select_Particle = nullptr;
  eng::Vec2 Touch_Point{0.0f, 0.0f};

 private:
  void Go_To_Map(float fade);
};
