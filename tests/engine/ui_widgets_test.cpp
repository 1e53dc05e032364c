// Labels, lines, the canvas and the masking node, and one scene that puts every widget to work.
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/line_node.h"
#include "engine/ui/mask_node.h"
#include "tests/engine/test_engine.h"
#include "tests/engine/ui_demo_scene.h"
#include "tests/engine/ui_test_log.h"

namespace eng {
namespace {

class WidgetsTest : public test::PictureTest {
 protected:
  WidgetsTest() {
    for (const char* name : {"demo_button.png", "demo_button_on.png", "demo_thumb.png"})
      picture(name, 90, 90);
    picture("demo_bar.png", 400, 30);
    picture("demo_stencil.png", 300, 300);
    picture("demo_dot.png", 16, 16);
    picture("MyriadPro-Regular.otf", 1, 1);  // only has to exist
  }
  const DrawList& frame() {
    t.engine().render();
    return t.backend().last_frame();
  }
};

TEST_F(WidgetsTest, LabelMeasuresItsTextAndDrawsOneTextCommand) {
  Layer* layer = t.run_layer();
  Label* l = layer->add(Label::make("Score", "MyriadPro-Regular.otf", 80));
  l->set_position(300, 500);
  l->set_fill({255, 255, 51});
  l->set_outline(kWhite, 1);
  l->set_bold(true);
  const Size five = l->content_size();
  EXPECT_EQ(five, t.backend().text_size("MyriadPro-Regular.otf", l->style(), "Score"));
  EXPECT_GT(five.w, 0.0f);

  l->set_text("12");  // the box follows the text, still centred on the position
  EXPECT_LT(l->content_size().w, five.w);
  EXPECT_NEAR(l->world_box().center().x, 300.0f, 1e-3f);

  std::vector<const DrawCmd*> texts;
  for (const DrawCmd& c : frame().cmds)
    if (c.kind == DrawCmd::Kind::Text) texts.push_back(&c);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "12");
  EXPECT_EQ(texts[0]->count, 6u);
  EXPECT_EQ(texts[0]->style.font, "MyriadPro-Regular.otf");
  EXPECT_EQ(texts[0]->style.fill, (Color{255, 255, 51}));
  EXPECT_EQ(texts[0]->style.outline_width, 1.0f);
  EXPECT_TRUE(texts[0]->style.bold);
  const DrawVertex& bl = t.backend().last_frame().vertices[texts[0]->first];
  EXPECT_NEAR(bl.x, l->world_box().min_x(), 1e-3f);

  // A font that is missing is named once in the log; the label still shows.
  test::LogRecorder log;
  Label* other = layer->add(Label::make("x", "absent.ttf", 20));
  layer->add(Label::make("y", "absent.ttf", 20));
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_GT(other->content_size().w, 0.0f);
}

TEST_F(WidgetsTest, LineNodeDrawsItsLinesInOneWidth) {
  Layer* layer = t.run_layer();
  LineNode* lines = layer->add(LineNode::make());
  lines->set_position(10, 20);
  EXPECT_FLOAT_EQ(lines->line_width(), 2.0f);
  lines->draw_line({0, 0}, {100, 0}, kBlack);
  lines->set_line_width(8);
  lines->draw_line({0, 0}, {0, 50}, Color{255, 0, 0}, 128);

  auto line_cmds = [&] {
    std::vector<DrawCmd> out;
    for (const DrawCmd& c : frame().cmds)
      if (c.kind == DrawCmd::Kind::Lines) out.push_back(c);
    return out;
  };
  std::vector<DrawCmd> cmds = line_cmds();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].count, 4u);
  EXPECT_FLOAT_EQ(cmds[0].line_width, 8.0f);
  const auto& v = t.backend().last_frame().vertices;
  EXPECT_EQ((Vec2{v[cmds[0].first + 1].x, v[cmds[0].first + 1].y}), (Vec2{110, 20}));
  EXPECT_EQ((Vec2{v[cmds[0].first + 3].x, v[cmds[0].first + 3].y}), (Vec2{10, 70}));
  EXPECT_EQ(v[cmds[0].first + 2].r, 255);
  EXPECT_EQ(v[cmds[0].first + 2].a, 128);

  lines->clear();
  EXPECT_TRUE(line_cmds().empty());
}

TEST_F(WidgetsTest, MaskDrawsItsStencilThenItsContent) {
  Layer* layer = t.run_layer();
  auto stencil = Sprite::make("demo_stencil.png");
  stencil->set_position(50, 50);
  MaskNode* mask = layer->add(MaskNode::make(std::move(stencil), 0.2f));
  mask->set_position(100, 100);
  mask->add(Sprite::make("demo_dot.png"));
  EXPECT_EQ(mask->child_count(), 1u);  // the stencil is not a child

  std::vector<std::string> seq;
  for (const DrawCmd& c : frame().cmds) {
    switch (c.kind) {
      case DrawCmd::Kind::MaskBegin:
        seq.push_back("begin");
        break;
      case DrawCmd::Kind::MaskContent:
        EXPECT_FLOAT_EQ(c.alpha_threshold, 0.2f);
        seq.push_back("content");
        break;
      case DrawCmd::Kind::MaskEnd:
        seq.push_back("end");
        break;
      case DrawCmd::Kind::Triangles:
        seq.push_back(c.texture);
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(seq, (std::vector<std::string>{"begin", "demo_stencil.png", "content", "demo_dot.png", "end"}));
  // The stencil lies in the mask's own space: centred on (150, 150) in the world.
  const auto& v = t.backend().last_frame().vertices;
  const DrawCmd* stencil_cmd = nullptr;
  for (const DrawCmd& c : t.backend().last_frame().cmds)
    if (c.texture == "demo_stencil.png") stencil_cmd = &c;
  ASSERT_TRUE(stencil_cmd);
  EXPECT_EQ((Vec2{v[stencil_cmd->first].x, v[stencil_cmd->first].y}), (Vec2{0, 0}));

  mask->set_visible(false);
  for (const DrawCmd& c : frame().cmds) EXPECT_NE(c.kind, DrawCmd::Kind::MaskBegin);
}

// A headless backend that decodes two made-up pictures (their files end in their names):
// "dot.png", 4 x 4 opaque white, and "corner.png", 4 x 4 whose top-left quarter is opaque and the
// rest clear.
class PixelBackend : public HeadlessBackend {
 public:
  std::optional<Pixels> decode_pixels(const std::string& bytes) override {
    const bool corner = bytes.find("corner.png") != std::string::npos;
    if (!corner && bytes.find("dot.png") == std::string::npos) return std::nullopt;
    Pixels p{4, 4, std::vector<std::uint8_t>(64, 255)};
    if (corner)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          if (x >= 2 || y >= 2) p.rgba[static_cast<std::size_t>(y * 4 + x) * 4 + 3] = 0;
    return p;
  }
};

struct CanvasTest : ::testing::Test {
  test::TempDir dir;
  PixelBackend* backend = nullptr;
  std::unique_ptr<Engine> engine;
  Layer* layer = nullptr;

  void Start(Size window_pixels) {
    for (const char* f : {"dot.png", "corner.png"}) {
      test::write_png_header(dir.file(f), 4, 4);
      std::ofstream(dir.file(f), std::ios::binary | std::ios::app) << f;
    }
    auto owned = std::make_unique<PixelBackend>();
    backend = owned.get();
    EngineConfig config;
    config.resource_paths.push_back(dir.str());
    config.window_pixels = window_pixels;
    engine = std::make_unique<Engine>(std::move(owned), config);
    auto scene = std::make_unique<Scene>("Paint");
    layer = scene->add(Layer::make());
    engine->stage().run_first(std::move(scene));
  }
  const HeadlessBackend::CanvasInfo& Sent(const Canvas* c) const {
    return backend->canvases().at(c->canvas_id());
  }
  using Px = std::array<std::uint8_t, 4>;
};

TEST_F(CanvasTest, PaintsAtWindowCoordinatesAndSendsOnlyWhatChanged) {
  Start({640, 1136});
  Canvas* canvas = layer->add(Canvas::make());
  EXPECT_EQ(canvas->content_size(), (Size{640, 1136}));  // the visible window
  EXPECT_EQ(canvas->world_box(), (Rect{0, 0, 640, 1136}));
  EXPECT_EQ(canvas->pixel_width(), 640);
  EXPECT_EQ(canvas->pixel_height(), 1136);
  const int id = canvas->canvas_id();
  ASSERT_TRUE(backend->canvases().count(id));
  EXPECT_EQ(Sent(canvas).updates, 0u);  // starts transparent

  // Three dots 8 units wide (a 4-pixel picture at scale 2), tinted, one unit apart.
  auto dot = Sprite::make("dot.png");
  dot->set_scale(2.0f);
  dot->set_color({255, 0, 131});
  canvas->begin();
  for (float x : {100.0f, 101.0f, 102.0f}) {
    dot->set_position(x, 200);
    canvas->draw(*dot);
  }
  EXPECT_EQ(Sent(canvas).updates, 0u);  // nothing until the batch ends
  canvas->end();
  EXPECT_EQ(canvas->quads_baked(), 3u);
  ASSERT_EQ(Sent(canvas).updates, 1u);
  // Window x 96..106, y 196..204: pixel rows from the top, 1136 - 204 = 932.
  EXPECT_EQ(Sent(canvas).last_update, (PixelRect{96, 932, 10, 8}));
  EXPECT_EQ(canvas->pixel_at({97, 197}), (Px{255, 0, 131, 255}));
  EXPECT_EQ(canvas->pixel_at({105.5f, 203.5f}), (Px{255, 0, 131, 255}));
  EXPECT_EQ(canvas->pixel_at({107, 200}), (Px{0, 0, 0, 0}));
  EXPECT_EQ(canvas->pixel_at({100, 205}), (Px{0, 0, 0, 0}));
  EXPECT_EQ(Sent(canvas).pixels, canvas->pixels());

  // Half-transparent white over it mixes; outside a batch it is sent at once.
  dot->set_color(kWhite);
  dot->set_opacity(128);
  dot->set_position(300, 300);
  canvas->draw(*dot);
  EXPECT_EQ(Sent(canvas).updates, 2u);
  EXPECT_EQ(Sent(canvas).last_update, (PixelRect{296, 832, 8, 8}));
  dot->set_opacity(255);
  dot->set_color({0, 0, 255});
  dot->set_position(500, 500);
  canvas->draw(*dot);
  dot->set_color(kWhite);
  dot->set_opacity(128);
  canvas->draw(*dot);
  const Px mixed = canvas->pixel_at({500, 500});
  EXPECT_EQ(mixed[3], 255);
  EXPECT_NEAR(mixed[0], 128, 1);
  EXPECT_NEAR(mixed[2], 255, 1);

  // Idle: drawing frames sends nothing, and the canvas shows as one quad of its picture.
  const std::size_t updates = Sent(canvas).updates;
  for (int i = 0; i < 5; ++i) {
    engine->step();
    engine->render();
  }
  EXPECT_EQ(Sent(canvas).updates, updates);
  std::size_t shown = 0;
  for (const DrawCmd& c : backend->last_frame().cmds)
    if (c.texture == canvas->texture_name()) shown += c.count / 6;
  EXPECT_EQ(shown, 1u);
  EXPECT_EQ(canvas->texture_name(), "@canvas:" + std::to_string(id));

  // A lost picture comes back whole from the pixels, however long one has painted.
  const std::vector<std::uint8_t> before = canvas->pixels();
  ASSERT_TRUE(backend->canvases_lost);
  backend->canvases_lost();
  // Under the same name: the frame being painted when the loss is found may already name it.
  const int again = canvas->canvas_id();
  EXPECT_EQ(again, id);
  EXPECT_TRUE(backend->canvases().count(id));
  EXPECT_EQ(Sent(canvas).pixels, before);
  EXPECT_EQ(Sent(canvas).last_update, (PixelRect{0, 0, 640, 1136}));

  canvas->clear();
  EXPECT_EQ(canvas->quads_baked(), 0u);
  EXPECT_EQ(canvas->pixel_at({97, 197}), (Px{0, 0, 0, 0}));
  EXPECT_EQ(Sent(canvas).pixels, canvas->pixels());
  EXPECT_EQ(canvas->canvas_id(), again);
  canvas->remove_from_parent();
  engine->step();
  EXPECT_FALSE(backend->canvases().count(again));  // released with its node
}

// A canvas over part of the window on a screen with twice the pixels: as many pixels as the
// screen shows, a window point still paints right under itself, and a stencil keeps paint to
// where its picture is opaque.
TEST_F(CanvasTest, CanvasOverAnAreaWithAStencil) {
  Start({1280, 2272});
  Canvas* canvas = layer->add(Canvas::make_over(Rect{100, 200, 40, 20}));
  EXPECT_EQ(canvas->world_box(), (Rect{100, 200, 40, 20}));
  EXPECT_EQ(canvas->pixel_width(), 80);
  EXPECT_EQ(canvas->pixel_height(), 40);
  // The stencil: "corner.png" 40 x 20 units over the canvas, so only its top-left quarter
  // takes paint.
  auto stencil = Sprite::make("corner.png");
  stencil->set_scale_x(10.0f);
  stencil->set_scale_y(5.0f);
  stencil->set_position(120, 210);
  canvas->set_stencil(*stencil, 0.2f);

  // A red square over the whole canvas and beyond it.
  auto dot = Sprite::make("dot.png");
  dot->set_scale(20.0f);
  dot->set_color({255, 0, 0});
  dot->set_position(120, 210);
  canvas->draw(*dot);
  EXPECT_EQ(canvas->pixel_at({101, 219}), (Px{255, 0, 0, 255}));
  EXPECT_EQ(canvas->pixel_at({117, 211}), (Px{255, 0, 0, 255}));
  EXPECT_EQ(canvas->pixel_at({101, 201}), (Px{0, 0, 0, 0}));
  EXPECT_EQ(canvas->pixel_at({125, 219}), (Px{0, 0, 0, 0}));
  EXPECT_EQ(canvas->pixel_at({139, 201}), (Px{0, 0, 0, 0}));
  EXPECT_EQ(canvas->pixel_at({99, 201}), (Px{0, 0, 0, 0}));  // outside the canvas
  EXPECT_EQ(Sent(canvas).last_update, (PixelRect{0, 0, 80, 40}));
  // The quarter, and a few pixels more where the stencil's edge is smoothed.
  std::size_t red = 0;
  for (std::size_t i = 3; i < canvas->pixels().size(); i += 4) red += canvas->pixels()[i] == 255;
  EXPECT_GE(red, 40u * 20u);
  EXPECT_LE(red, 48u * 24u);
}

TEST_F(WidgetsTest, DemonstrationSceneUsesEveryWidget) {
  test::UiDemo d;
  t.stage().run_first(test::make_ui_demo(&d));
  ASSERT_TRUE(d.burst->loaded());
  ASSERT_TRUE(d.swirl->loaded());

  std::set<std::string> seen;  // what the frames contained
  auto look = [&] {
    for (const DrawCmd& c : frame().cmds) {
      if (c.kind == DrawCmd::Kind::Text) seen.insert("text");
      if (c.kind == DrawCmd::Kind::Lines) seen.insert("lines");
      if (c.kind == DrawCmd::Kind::ClipPush) seen.insert("clip");
      if (c.kind == DrawCmd::Kind::MaskBegin) seen.insert("mask");
      if (c.kind == DrawCmd::Kind::Triangles && c.texture.rfind("@canvas:", 0) == 0) seen.insert("canvas");
      if (c.kind == DrawCmd::Kind::Triangles && c.texture == d.burst->texture()) seen.insert("burst");
      if (c.kind == DrawCmd::Kind::Triangles && c.texture == d.swirl->texture()) seen.insert("swirl");
    }
  };
  for (int i = 0; i < 30; ++i) {
    t.step();
    look();
  }
  EXPECT_FLOAT_EQ(d.list->offset().x, 0.0f);  // rolled to its left end

  t.tap({320, 900});                  // the button
  t.tap({80, 1050});                  // the menu item
  t.tap({150, 210});                  // thumbnail 1 in the list
  t.drag({250, 210}, {100, 210}, 6);  // dragging the list from thumbnail 2
  d.label->set_text("1");
  d.paint({200, 500}, {260, 560});
  d.lines->draw_line({100, 320}, {540, 320}, kBlack);
  for (int i = 0; i < 150; ++i) {
    t.step();
    look();
  }

  EXPECT_EQ(d.events,
            (std::vector<std::string>{"button began", "button ended", "menu", "thumb 1", "thumb cancelled"}));
  EXPECT_LT(d.list->offset().x, -100.0f);
  EXPECT_FLOAT_EQ(d.bar->percentage(), 100.0f);
  EXPECT_GT(d.canvas->quads_baked(), 50u);
  EXPECT_FALSE(d.burst->active());  // a short burst ends by itself
  EXPECT_TRUE(d.swirl->active());   // an endless one keeps going
  EXPECT_EQ(seen, (std::set<std::string>{"burst", "canvas", "clip", "lines", "mask", "swirl", "text"}));
}

}  // namespace
}  // namespace eng
