#pragma once
// The colouring page: the drawing picked in the drawing selection (SEL_DRAWING) on a white page.
// The child colours it with a brush or a pencil (twelve colours each), rubs paint away with the
// eraser, and decorates the page with stickers that can be moved, turned, made bigger or
// smaller, brought to the front and thrown away. Paint only shows inside the drawing's shape;
// stickers are cut off at the page's edge. Four category buttons at the bottom pick brush,
// pencil, eraser or stickers, and a panel slides up with the chosen category's buttons.
// There is no end: the child leaves through the HUD.
//
// The scene layer itself is not compensated: the canvas takes paint at window coordinates, so
// a finger paints right under itself on any screen. The background and UI_Layer (HUD, hand,
// category buttons, bottom panel) keep their proportions instead.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace eng {
class Canvas;
class ImageButton;
class MaskNode;
class ScrollList;
struct Touch;
enum class TouchPhase;
}  // namespace eng

class PaintView : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<PaintView> create();
  bool init();

  void Enter_Effect();
  void Tool_Entry_Exit();
  void Pencil_Click(eng::ImageButton* sender, eng::TouchPhase type);
  void ColorBrush_Click(eng::ImageButton* sender, eng::TouchPhase type);
  void Sticker_Click(eng::ImageButton* sender, eng::TouchPhase type);
  void Reset_Pencil();
  void Bottom_PanelIN_Out();
  // Paints the segment between two window points with dots one unit apart.
  void DrawMove_Smooth(eng::Vec2 from, eng::Vec2 to);
  void Sticker_Generate();
  void Reset_StickerData();
  void Tool_End();
  void Reset_Began();
  void Tap_Sound();

  bool onTouchesBegan(const eng::Touch& touch);
  void onTouchesMoved(const eng::Touch& touch);
  void onTouchesEnded(const eng::Touch& touch);

  const char* kind() const override { return "PaintView"; }

  // Tool categories and modes.
  static constexpr int kBrush = 2;
  static constexpr int kPencil = 3;
  static constexpr int kEraser = 4;
  static constexpr int kStickers = 5;
  static constexpr int kNo_Colour = -1;

  // Index 0 is the eraser's white; 1..12 the buttons of that number.
  static constexpr std::array<eng::Color, 13> Pencil_Colours = {{{255, 255, 255},
                                                                 {255, 0, 0},
                                                                 {0, 13, 255},
                                                                 {47, 255, 0},
                                                                 {255, 94, 0},
                                                                 {255, 0, 207},
                                                                 {131, 0, 255},
                                                                 {203, 255, 0},
                                                                 {31, 253, 255},
                                                                 {25, 123, 229},
                                                                 {169, 0, 39},
                                                                 {136, 42, 5},
                                                                 {255, 210, 17}}};
  static constexpr std::array<eng::Color, 13> Brush_Colours = {{{255, 255, 255},
                                                                {251, 0, 30},
                                                                {0, 224, 255},
                                                                {245, 254, 0},
                                                                {255, 0, 131},
                                                                {255, 85, 0},
                                                                {0, 255, 55},
                                                                {218, 17, 233},
                                                                {67, 0, 252},
                                                                {255, 141, 29},
                                                                {227, 39, 71},
                                                                {133, 133, 133},
                                                                {255, 56, 174}}};
  // Size of the dot "PTV_Draw_Dummy.png" per tool.
  static constexpr float kPencil_Scale = 0.5f;
  static constexpr float kBrush_Scale = 0.9f;
  static constexpr float kEraser_Scale = 1.2f;
  // Rest position of colour button k + 1 in its list.
  static eng::Vec2 Button_Slot(int k) { return {80.0f + 100.0f * static_cast<float>(k), 80.0f}; }
  // Where a dragged sticker may go.
  static constexpr eng::Rect Sticker_Area{110.0f, 283.0f, 420.0f, 567.0f};

  // ---- scene graph ----
  eng::Layer* UI_Layer = nullptr;
  eng::Node* Category_Lock = nullptr;
  eng::Sprite* Scene_Bg = nullptr;
  eng::Sprite* White_Page = nullptr;
  // The drawing's picture is the canvas's stencil: paint lands only where it is opaque. It is
  // not part of the scene (never drawn).
  eng::Sprite* Drawing_Image = nullptr;
  eng::Canvas* Paint_Canvas = nullptr;
  eng::Sprite* Drawing_Border = nullptr;
  eng::MaskNode* Sticker_Mask = nullptr;
  eng::Layer* Sticker_Layer = nullptr;
  // Brush, pencil, eraser, stickers (categories 2 to 5).
  std::array<eng::Sprite*, 4> Category_Thumbs{};
  eng::Sprite* Bottom_Panel = nullptr;
  eng::Sprite* Tool_Cursor = nullptr;
  eng::ScrollList* Brush_List = nullptr;
  eng::ScrollList* Pencil_List = nullptr;
  eng::ScrollList* Sticker_List = nullptr;
  // Button k is number k + 1.
  std::array<eng::ImageButton*, 12> Brush_Buttons{};
  std::array<eng::ImageButton*, 12> Pencil_Buttons{};
  std::array<eng::ImageButton*, 10> Sticker_Buttons{};

  // ---- state ----
  int Tool_Category = 0;
  int Tool_Mode = 0;
  int Colour_Index = kNo_Colour;
  // The dot stamps: a segment is stamped into the canvas with these, up to kDot_Batch dots at a
  // time (they stay hidden in the scene; they are only drawn into the canvas).
  std::vector<eng::Sprite*> Dot_Sprites;
  static constexpr std::size_t kDot_Batch = 64;
  // Dots stamped by the last segment.
  int Dots_Last_Segment = 0;
  int Sticker_Count = 0;
  int Sticker_Z = 0;
  int Selected_Sticker = 0;
  int Sticker_Number = 0;
  unsigned int Draw_Sound_ID = 0;
  eng::Vec2 Touch_Point{0.0f, 0.0f};

  // The sticker with this tag, or null once it is deleted.
  eng::Sprite* Sticker(int tag) const;
  eng::ScrollList* List_Of(int category) const;

 private:
  void Hide_Hint_Parts();
  bool Category_Touch(eng::Vec2 at);
  bool Sticker_Button_Touch();
  void Select_Sticker_At(eng::Vec2 at);
  eng::ActionPtr Open_Panel_Sequence();
  void Colour_Click(eng::ImageButton* sender, eng::TouchPhase type, int mode);
  void Stamp(int shown);

  std::unique_ptr<eng::Sprite> Drawing_Stencil;
  // Holds the dot stamps; drawn into the canvas in one go per batch of dots.
  eng::Node* Stroke_Batch = nullptr;
};
