// The colouring page: brush, pencil and eraser strokes stamped into the canvas, the bottom panel
// that swaps its buttons, and stickers moved, turned, sized, brought forward and thrown away.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/draw.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image_button.h"
#include "engine/ui/mask_node.h"
#include "engine/ui/scroll_list.h"
#include "minigames/PaintView.h"
#include "support/driver.h"

namespace {

int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

struct Paint : ::testing::Test {
  Driver d;
  PaintView* view = nullptr;

  void SetUp() override {
    SEL_DRAWING = 3;
    d.start("PaintView");
    view = d.find<PaintView>();
    ASSERT_NE(view, nullptr);
  }
  std::size_t Quads() const { return view->Paint_Canvas->quads_baked(); }
  // A finger stroke through the points, one move per step, lifted at the end; returns the dots
  // it should stamp (each move paints the whole units of its length).
  std::size_t Stroke(const std::vector<eng::Vec2>& points, bool lift = true) {
    std::size_t dots = 0;
    d.touch_down(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
      const float len = points[i].distance(points[i - 1]);
      if (len > 1.0f) dots += static_cast<std::size_t>(len);
      d.touch_move(points[i]);
    }
    if (lift) d.touch_up(points.back());
    return dots;
  }
  // A straight line of `moves` moves.
  static std::vector<eng::Vec2> Line(eng::Vec2 from, eng::Vec2 to, int moves) {
    std::vector<eng::Vec2> p;
    for (int i = 0; i <= moves; ++i)
      p.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
    return p;
  }
  void Tap_Category(int k) {
    d.tap(view->Category_Thumbs[static_cast<std::size_t>(k)]);
    d.advance(1.2);  // the panel swaps in about a second
  }
  void Expect_Dots(eng::Color colour, float scale) {
    for (const eng::Sprite* dot : view->Dot_Sprites) {
      EXPECT_EQ(dot->color(), colour);
      EXPECT_FLOAT_EQ(dot->scale(), scale);
    }
  }
};

TEST_F(Paint, BrushPencilAndEraserStrokes) {
  EXPECT_EQ(d.host().count("Screen_View_Name"), 0u);
  EXPECT_EQ(view->Colour_Index, PaintView::kNo_Colour);
  d.advance(0.52);
  // The brush category with its first colour, and its list slides up.
  EXPECT_EQ(view->Tool_Mode, PaintView::kBrush);
  EXPECT_EQ(view->Colour_Index, 1);
  EXPECT_EQ(view->Bottom_Panel->name(), "OPEN");
  d.advance(1.1);
  EXPECT_TRUE(view->Brush_List->visible() && view->Brush_List->enabled());
  EXPECT_FALSE(view->Pencil_List->visible() || view->Sticker_List->visible());
  EXPECT_FLOAT_EQ(view->Bottom_Panel->y(), 33.0f - Max_Gap_HEIGHT);
  EXPECT_EQ(view->Brush_Buttons[0]->position(), (eng::Vec2{80, 90}));
  EXPECT_EQ(view->Brush_Buttons[1]->position(), PaintView::Button_Slot(1));
  EXPECT_FLOAT_EQ(view->Brush_List->offset().x, view->Brush_List->start_offset());
  EXPECT_EQ(d.host().count("vibrate"), 1u);

  // The brush paints in its first colour; one scribble sound for the whole stroke.
  std::size_t sounds = d.sounds().size();
  std::size_t quads = Quads();
  std::size_t dots = Stroke(Line({220, 480}, {420, 660}, 40));
  EXPECT_EQ(Quads() - quads, dots);
  EXPECT_EQ(dots, 40u * 6u);
  Expect_Dots(PaintView::Brush_Colours[1], PaintView::kBrush_Scale);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Pancil_Draw_Sfx.mp3"), 1);
  EXPECT_TRUE(d.audio().effects.back().stopped);  // lifting the finger stops it
  // The stroke is in the canvas's pixels, under the finger (the headless backend reads no
  // pictures, so each dot is a plain square of its colour), and sent to the platform.
  EXPECT_EQ(view->Paint_Canvas->pixel_at({320, 570}), (std::array<std::uint8_t, 4>{251, 0, 30, 255}));
  EXPECT_EQ(d.backend().canvases().at(view->Paint_Canvas->canvas_id()).pixels, view->Paint_Canvas->pixels());

  // A tap on brush 5 takes that colour.
  d.tap(view->Brush_Buttons[4]);
  EXPECT_EQ(view->Colour_Index, 5);
  d.advance(0.2);
  EXPECT_EQ(view->Brush_Buttons[4]->position(), PaintView::Button_Slot(4) + eng::Vec2(0, 10));
  EXPECT_EQ(view->Brush_Buttons[0]->position(), PaintView::Button_Slot(0));
  Stroke(Line({300, 400}, {300, 700}, 20));
  Expect_Dots(PaintView::Brush_Colours[5], PaintView::kBrush_Scale);

  // The pencil: no colour until one is tapped, so a stroke paints nothing and is silent.
  Tap_Category(1);
  EXPECT_TRUE(view->Pencil_List->visible());
  EXPECT_FALSE(view->Brush_List->visible());
  EXPECT_EQ(view->Colour_Index, PaintView::kNo_Colour);
  sounds = d.sounds().size();
  quads = Quads();
  Stroke(Line({250, 500}, {400, 500}, 10));
  EXPECT_EQ(Quads(), quads);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Pancil_Draw_Sfx.mp3"), 0);
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(view->Pencil_Buttons[static_cast<std::size_t>(k)]->position(), PaintView::Button_Slot(k));
  d.tap(view->Pencil_Buttons[4]);
  EXPECT_EQ(view->Tool_Mode, PaintView::kPencil);
  EXPECT_EQ(view->Colour_Index, 5);
  quads = Quads();
  dots = Stroke(Line({250, 500}, {400, 520}, 10));
  EXPECT_EQ(Quads() - quads, dots);
  Expect_Dots(PaintView::Pencil_Colours[5], PaintView::kPencil_Scale);

  // The eraser closes the panel and rubs white.
  Tap_Category(2);
  EXPECT_EQ(view->Bottom_Panel->name(), "CLOSE");
  EXPECT_FALSE(view->Bottom_Panel->visible());
  sounds = d.sounds().size();
  Stroke(Line({250, 500}, {400, 500}, 10));
  Expect_Dots(PaintView::Pencil_Colours[0], PaintView::kEraser_Scale);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Earaser_SFX.mp3"), 1);

  // The brush again: the panel comes back up with the brushes, none of them raised.
  Tap_Category(0);
  EXPECT_EQ(view->Bottom_Panel->name(), "OPEN");
  EXPECT_TRUE(view->Bottom_Panel->visible());
  EXPECT_TRUE(view->Brush_List->visible());
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(view->Brush_Buttons[static_cast<std::size_t>(k)]->position(), PaintView::Button_Slot(k));
}

// Paint shows only inside the drawing: the canvas lies over the drawing and its stencil is the
// drawing's picture, which is never drawn; the canvas shows as one quad of its own picture with
// no mask around it, and nothing is sent while nobody paints. Stickers go through a mask made of
// the page, once there is a sticker.
TEST_F(Paint, PaintStaysInTheDrawingAndStickersOnThePage) {
  d.advance(1.7);
  d.engine().render();
  auto masks_and_canvas = [&](std::vector<std::string>* stencils, float* threshold) {
    int canvas_quads = 0, phase = 0;
    for (const eng::DrawCmd& c : d.engine().last_draw_list().cmds) {
      if (c.kind == eng::DrawCmd::Kind::MaskBegin) phase = 1;
      if (c.kind == eng::DrawCmd::Kind::MaskContent) {
        phase = 2;
        *threshold = c.alpha_threshold;
      }
      if (c.kind == eng::DrawCmd::Kind::MaskEnd) phase = 0;
      if (c.kind != eng::DrawCmd::Kind::Triangles) continue;
      EXPECT_NE(c.texture, "PTV_Image_3.png");
      if (phase == 1) stencils->push_back(c.texture);
      if (c.texture == view->Paint_Canvas->texture_name()) {
        EXPECT_EQ(phase, 0);
        canvas_quads += static_cast<int>(c.count / 6);
      }
    }
    return canvas_quads;
  };
  std::vector<std::string> stencils;
  float threshold = 0;
  EXPECT_EQ(masks_and_canvas(&stencils, &threshold), 1);
  EXPECT_TRUE(stencils.empty());
  EXPECT_EQ(view->Drawing_Image->picture(), "PTV_Image_3.png");
  // The drawing: 1800 x 2700 at 0.28 about the page's middle (320, 568).
  EXPECT_EQ(view->Paint_Canvas->world_box(), (eng::Rect{68, 190, 504, 756}));

  // Outside the drawing nothing lands; inside it does.
  Stroke(Line({20, 100}, {60, 1000}, 20));
  for (std::uint8_t v : view->Paint_Canvas->pixels()) ASSERT_EQ(v, 0);
  Stroke(Line({200, 500}, {300, 500}, 10));
  EXPECT_EQ(view->Paint_Canvas->pixel_at({250, 500})[3], 255);

  // Idle frames send nothing.
  const auto& sent = d.backend().canvases().at(view->Paint_Canvas->canvas_id());
  const std::size_t updates = sent.updates;
  d.advance(1.0);
  EXPECT_EQ(sent.updates, updates);

  d.tap(view->Category_Thumbs[3]);
  d.advance(1.2);
  d.tap(view->Sticker_Buttons[1]);
  d.engine().render();
  masks_and_canvas(&stencils, &threshold);
  EXPECT_EQ(stencils, std::vector<std::string>{"PTV_WhitePage.png"});
  EXPECT_FLOAT_EQ(threshold, 0.2f);
}

// On any screen shape the canvas covers the window, so a finger paints right under itself, and
// the category buttons and the panel's buttons stay on the screen.
TEST(Paint_Screens, PaintLandsUnderTheFingerAndTheButtonsStayOnScreen) {
  for (eng::Size device : {eng::Size{640, 1136}, eng::Size{1080, 2340}, eng::Size{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(device.w)) + "x" +
                 std::to_string(static_cast<int>(device.h)));
    Driver::Options o;
    o.device = device;
    Driver d(o);
    ASSERT_TRUE(d.launch());
    d.start("PaintView");
    auto* view = d.find<PaintView>();
    ASSERT_NE(view, nullptr);
    d.advance(1.7);
    // The canvas lies over the drawing, and a stroke paints under the finger.
    EXPECT_EQ(view->Paint_Canvas->world_box(), (eng::Rect{68, 190, 504, 756}));
    d.touch_down({200, 500});
    d.touch_move({260, 520});
    d.touch_up({260, 520});
    EXPECT_EQ(view->Paint_Canvas->pixel_at({230, 510}), (std::array<std::uint8_t, 4>{251, 0, 30, 255}));
    EXPECT_EQ(view->Paint_Canvas->pixel_at({230, 560})[3], 0);
    auto on_screen = [](const eng::Node* n) {
      const eng::Rect b = n->world_box();
      return b.min_x() >= 0 && b.max_x() <= 640 && b.min_y() >= 0 && b.max_y() <= 1136;
    };
    for (const eng::Sprite* t : view->Category_Thumbs) EXPECT_TRUE(on_screen(t)) << t->picture();
    for (int k = 0; k < 6; ++k) {
      const eng::Rect b = view->Brush_Buttons[static_cast<std::size_t>(k)]->world_box();
      EXPECT_TRUE(b.center().y > 0 && b.max_x() <= 640 && b.min_x() >= 0) << "brush " << k + 1;
      // Below the category buttons, so the two rows do not cover each other.
      EXPECT_LT(b.max_y(), view->Category_Thumbs[0]->world_box().min_y()) << "brush " << k + 1;
    }
  }
}

TEST_F(Paint, StrokesAndTapsThatChangeNothing) {
  d.advance(1.7);
  struct Case {
    const char* name;
    eng::Vec2 step;  // one move of this size
  };
  for (const Case& c :
       {Case{"a move of one unit", {0.6f, 0.8f}}, Case{"a move under one unit", {0.5f, 0.5f}}}) {
    SCOPED_TRACE(c.name);
    const std::size_t quads = Quads();
    Stroke({{300, 500}, eng::Vec2{300, 500} + c.step});
    EXPECT_EQ(Quads(), quads);
  }
  // The colour already chosen: no sound, no buzz, nothing moves.
  d.tap(view->Brush_Buttons[2]);
  d.advance(0.3);
  const std::size_t sounds = d.sounds().size(), buzzes = d.host().count("vibrate");
  d.tap(view->Brush_Buttons[2]);
  d.advance(0.3);
  EXPECT_EQ(view->Colour_Index, 3);
  EXPECT_TRUE(d.sounds_since(sounds).empty());
  EXPECT_EQ(d.host().count("vibrate"), buzzes);
  EXPECT_EQ(view->Brush_Buttons[2]->position(), PaintView::Button_Slot(2) + eng::Vec2(0, 10));
}

TEST_F(Paint, PraiseAfterEightSecondsOfOneStroke) {
  d.advance(1.7);
  auto praises = [&] {
    int n = 0;
    for (const std::string& s : d.sounds()) n += s.rfind("Appriciation_", 0) == 0 ? 1 : 0;
    return n;
  };
  // Lifted after 7.5 s: no praise, and the next stroke starts counting afresh.
  std::vector<eng::Vec2> wiggle;
  for (int i = 0; i <= 450; ++i) wiggle.push_back({250.0f + 100.0f * std::sin(i * 0.1f), 500.0f + i * 0.2f});
  Stroke(wiggle);
  d.advance(1.0);
  EXPECT_EQ(praises(), 0);
  wiggle.resize(510);
  for (int i = 451; i < 510; ++i)
    wiggle[static_cast<std::size_t>(i)] = {250.0f + 100.0f * std::sin(i * 0.1f), 500.0f + i * 0.2f};
  Stroke(wiggle, false);
  EXPECT_EQ(praises(), 1);
  d.touch_up(wiggle.back());
}

TEST_F(Paint, StickersMoveTurnSizeComeForwardAndGo) {
  d.advance(1.7);
  d.tap(view->Category_Thumbs[3]);
  d.advance(1.2);
  ASSERT_TRUE(view->Sticker_List->visible());
  EXPECT_EQ(view->Tool_Mode, PaintView::kStickers);
  d.tap(view->Sticker_Buttons[1]);
  d.tap(view->Sticker_Buttons[3]);
  ASSERT_EQ(view->Sticker_Count, 2);
  eng::Sprite* first = view->Sticker(1);
  eng::Sprite* second = view->Sticker(2);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->picture(), "PTV_Use_Sticker_2.png");
  EXPECT_EQ(second->picture(), "PTV_Use_Sticker_4.png");
  for (eng::Sprite* s : {first, second}) {
    EXPECT_EQ(s->position(), (eng::Vec2{244, 488}));
    EXPECT_FLOAT_EQ(s->scale(), 0.6f);
    EXPECT_FALSE(s->child_by_name("Frame")->visible());
  }
  EXPECT_EQ(view->Selected_Sticker, 0);

  // A tap selects the one in front (the newer) and shows its frame.
  d.tap(244, 488);
  ASSERT_EQ(view->Selected_Sticker, 2);
  EXPECT_TRUE(second->child_by_name("Frame")->visible());
  eng::Node* frame = second->child_by_name("Frame");
  auto button = [&](const char* name) {
    eng::Node* b = frame->child_by_name(name);
    return b->parent()->to_world(b->position());
  };

  // Dragged anywhere, it follows the finger but stays on the page.
  const std::size_t quads = Quads();
  Stroke(Line({320, 300}, {820, 900}, 30));
  EXPECT_EQ(second->position(), (eng::Vec2{530, 850}));
  EXPECT_EQ(Quads(), quads);
  Stroke(Line({320, 600}, {220, 500}, 10));
  EXPECT_NEAR(second->x(), 430.0f, 0.01f);
  EXPECT_NEAR(second->y(), 750.0f, 0.01f);

  // Bigger while at most 1.0, smaller while at least 0.5, a tenth a time.
  for (int i = 0; i < 7; ++i) {
    d.tap(button("Zoom_In_Btn"));
    d.advance(0.7);
  }
  EXPECT_NEAR(second->scale(), 1.1f, 0.001f);
  for (int i = 0; i < 9; ++i) {
    d.tap(button("Zoom_Out_Btn"));
    d.advance(0.7);
  }
  EXPECT_NEAR(second->scale(), 0.4f, 0.001f);
  d.tap(button("Rotation_Btn"));
  d.advance(0.7);
  EXPECT_FLOAT_EQ(second->rotation(), 5.0f);

  // Closed, the older sticker can be picked and comes to the front.
  d.tap(button("Close_Btn"));
  EXPECT_EQ(view->Selected_Sticker, 0);
  EXPECT_FALSE(frame->visible());
  d.advance(0.7);
  d.tap(244, 488);
  ASSERT_EQ(view->Selected_Sticker, 1);
  EXPECT_GT(first->z(), second->z());
  frame = first->child_by_name("Frame");
  d.tap(button("Close_Btn"));
  d.advance(0.7);

  // Over one another, the one in front is picked even when it is the older one.
  second->set_position(244, 488);
  d.tap(244, 488);
  EXPECT_EQ(view->Selected_Sticker, 1);

  // Thrown away.
  d.tap(button("Delete_Btn"));
  d.advance(0.1);
  EXPECT_EQ(view->Selected_Sticker, 0);
  EXPECT_EQ(view->Sticker(1), nullptr);
  EXPECT_NE(view->Sticker(2), nullptr);
}

}  // namespace
