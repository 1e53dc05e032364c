#pragma once
// Connect the dots: one of five pictures lies faintly under its numbered dots. The child drags
// a line from dot 1 to dot 2, on to dot 3 and so on, and at last from the final dot back to
// dot 1; each dot reached adds a black segment. Closing the figure takes the dots and lines
// away and shows the picture in full, then a new random picture follows. A lifted finger keeps
// what was drawn: the line goes on from the last dot reached. The hint hand slides from dot 1 to
// dot 2 until the first drag.
#include <array>
#include <memory>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace eng {
class LineNode;
struct Touch;
}  // namespace eng

class Dot_Connect : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<Dot_Connect> create();
  bool init();

  static constexpr int kPictures = 5;
  static constexpr int kMax_Dots = 40;
  static constexpr float kLine_Width = 8.0f;
  // Number of dots of picture 1 to 5 (index 0 unused).
  static constexpr std::array<int, kPictures + 1> Dot_Counts = {0, 15, 14, 19, 15, 28};
  // Where dot i (1-based) of a picture lies, in layer space.
  static eng::Vec2 Dot_At(int picture, int dot);

  void Dot_Position();
  void Tool_Indication();
  void Enable_Object();
  void View_Done();
  void Tool_Done_Particle(eng::Vec2 at);
  void Tap_Sound();
  void Touch_Enable();
  void Touch_Disable();
  bool onTouchesBegan(const eng::Touch& touch);
  void onTouchesMoved(const eng::Touch& touch);
  void onTouchesEnded(const eng::Touch& touch);

  // Whether `at` (layer space) is on dot `d`'s touch area.
  bool On_Dot(int d, eng::Vec2 at) const;
  int Dot_Count() const { return Dot_Counts[static_cast<std::size_t>(Picture_No)]; }
  // The figure has been closed at dot 1.
  bool Closed() const;

  const char* kind() const override { return "Dot_Connect"; }

  eng::Sprite* Scene_Bg = nullptr;
  eng::Sprite* Dot_Board = nullptr;
  eng::Sprite* Board_Title = nullptr;
  eng::Sprite* Object_Image = nullptr;
  // Index 0 is the start marker, never shown; 1..Dot_Count() the numbered dots.
  std::array<eng::Sprite*, kMax_Dots> Number_Dots{};
  eng::LineNode* Live_Line = nullptr;
  eng::LineNode* Done_Lines = nullptr;

  int Picture_No = 1;
  int Current_Dot = 0;
  bool Line_Active = false;
  eng::Vec2 Touch_Point{0.0f, 0.0f};
};
