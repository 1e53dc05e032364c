#pragma once
// The level map: nine thumbnails on nine fixed slots, in the order the host supplies (so the
// order can change without a new build; the level-complete popup's next button follows the same
// order). A tap starts that level after a short sparkle; the back button and the back key return
// to the title screen. Nothing is locked and no progress is kept.
#include <array>
#include <memory>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "screens/Level_Order.h"

namespace eng {
class ImageButton;
class Menu;
class MenuItem;
class ParticleSystem;
enum class TouchPhase;
}  // namespace eng

class LevelScreen : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<LevelScreen> create();
  bool init();

  // Parses Order_Text into Order_Entries, falling back to the default order when the text is not
  // nine distinct ids 1 to 9. Returns false when an entry holds no number at all (init then
  // applies the default order).
  bool Split_Value_Call();
  // Entries 1 to 9 become "1" to "9" (once) and Order_Text is emptied.
  void Default_Value_Show();

  void Level_ThumbClick(eng::ImageButton* sender, eng::TouchPhase type);
  void Back_Button_Click(eng::MenuItem* sender);
  void onKeyReleased(int key);
  void Random_Effect();
  void Object_Action();
  void Replace_Scene();
  void Tap_Sound();
  // App-wide input and the back button's menu; enabling also re-enables every thumbnail.
  void Touch_Enable();
  void Touch_Disable();
  void Touch_Duration(float t);
  void update(float dt) override;

  // The scene each level id starts with, and how the map hands over to it.
  static std::string Level_Scene(int id);

  const char* kind() const override { return "LevelScreen"; }

  eng::Sprite* Background = nullptr;
  std::string Order_Text;
  std::string Order_Delimiters;
  Order_Table Order_Entries;
  // The parsed order: Order_Ids[j - 1] = level id at map position j.
  Level_Ids Order_Ids = Default_Level_Order();
  // Level_Position[n] = slot (1 to 9) of level id n; index 0 unused.
  std::array<int, kLevel_Count + 1> Level_Position{};
  // Level_Thumbs[n] = thumbnail of level id n; index 0 unused.
  std::array<eng::ImageButton*, kLevel_Count + 1> Level_Thumbs{};
  std::array<eng::Sprite*, kLevel_Count + 1> Thumb_Objects{};
  static constexpr std::array<eng::Vec2, kLevel_Count + 1> Thumb_Slots = {{{0, 0},
                                                                           {226, 993},
                                                                           {470, 993},
                                                                           {105, 727},
                                                                           {321, 727},
                                                                           {534, 727},
                                                                           {105, 483},
                                                                           {321, 483},
                                                                           {534, 483},
                                                                           {332, 252}}};
  eng::Menu* Back_Menu = nullptr;
  eng::MenuItem* Back_Btn = nullptr;
  eng::ParticleSystem* Select_Particle = nullptr;
  eng::ParticleSystem* Path_Particle = nullptr;
  eng::ParticleSystem* Sleep_Particle = nullptr;
  int Path_Counter = 1;

  // Where the path particle travels inside the level-7 thumbnail.
  static constexpr std::array<eng::Vec2, 15> Path_Points = {{{332.27f, 275.55f},
                                                             {365.61f, 255.55f},
                                                             {412.27f, 257.77f},
                                                             {423.39f, 217.77f},
                                                             {425.61f, 184.44f},
                                                             {412.27f, 135.55f},
                                                             {398.94f, 111.11f},
                                                             {361.16f, 104.44f},
                                                             {330.05f, 93.33f},
                                                             {296.83f, 107.4f},
                                                             {247.83f, 131.11f},
                                                             {250.05f, 173.33f},
                                                             {261.16f, 237.77f},
                                                             {294.5f, 257.77f},
                                                             {334.5f, 277.77f}}};

 private:
  bool Defaults_Applied = false;
};
