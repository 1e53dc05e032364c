#pragma once
// The memory game: twelve covered cards on a 3 x 4 grid hide six pairs of animals. Two cards
// are turned per try; a pair stays open and scores, two different animals close again. When all
// six pairs are found the game starts over with the next of seven fixed arrangements (the
// arrangement moves on every time the game is opened). A help popup explains the game; it opens
// by itself the first time in a run. The HUD and the (never shown) hint hand lie at z 9.
#include <array>
#include <memory>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
struct Touch;
}  // namespace eng

class MatchPuzzle_View : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<MatchPuzzle_View> create();
  bool init();

  static constexpr int kCards = 12;
  static constexpr int kPairs = 6;
  static constexpr std::array<float, 3> Grid_X = {138, 323, 506};
  static constexpr std::array<float, 4> Grid_Y = {720, 540, 355, 170};
  // The arrangement chosen by an ObjectValue: cell (column, row) of each card, 1-based, and the
  // ObjectValue the next game reads.
  struct Arrangement {
    std::array<int, kCards> cells;  // column * 10 + row
    int next;
  };
  static Arrangement Arrangement_For(int object_value);

  void ToolLoad();
  void MP_ExitPopup();
  void MP_PopupOpen();
  void MP_NoClick(eng::MenuItem* sender);
  void ObjectComplete(float dt);
  void IsComplete(float dt);
  void isScore();
  void ScaleIN(float dt);
  void WrongSound();
  void ToolComplete_Sound();
  void TapSound();
  void GameOver(float dt);
  void View_Done();
  void Tap_Sound();
  void Touch_Enable();
  void Touch_Disable();
  bool onTouchesBegan(const eng::Touch& touch);
  void onTouchesMoved(const eng::Touch& touch);
  void onTouchesEnded(const eng::Touch& touch);

  // A pair check (match or mismatch) is waiting for its moment; cards cannot be turned meanwhile.
  bool Check_Pending() const;
  bool Help_Shown() const;

  const char* kind() const override { return "MatchPuzzle_View"; }

  eng::Sprite* Scene_Bg = nullptr;
  eng::Sprite* Board_Frame = nullptr;
  std::array<eng::Sprite*, kCards> Card_Backs{};
  std::array<eng::Sprite*, kCards> Card_Pictures{};
  std::array<eng::Sprite*, kCards> Card_Covers{};
  std::array<float, kCards> Card_X{};
  std::array<float, kCards> Card_Y{};
  eng::Sprite* Score_Plate = nullptr;
  eng::Label* Score_Label = nullptr;
  eng::Label* Total_Label = nullptr;
  eng::Sprite* Help_Button = nullptr;
  eng::Sprite* Help_Shade = nullptr;
  eng::Sprite* Help_Box = nullptr;
  eng::Menu* Help_Menu = nullptr;
  eng::MenuItem* Close_Button = nullptr;

  std::array<int, kCards> Card_Open{};
  std::array<int, kPairs> Pair_Done{};
  int Found_Pair = 0;
  int Score_Count = 0;
  eng::Vec2 Touch_Point{0.0f, 0.0f};
};
