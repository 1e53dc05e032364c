// Image buttons and menus: what a finger on them reports, how they look while pressed, disabled
// or dimmed, and which touches never reach them.
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/sprite.h"
#include "engine/ui/image_button.h"
#include "engine/ui/menu.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

class ButtonTest : public test::PictureTest {
 protected:
  ButtonTest() {
    picture("btn.png", 100, 60);
    picture("btn_on.png", 100, 60);
    picture("btn_alt.png", 80, 40);
    layer = t.run_layer();
  }

  // A button at (320, 568) whose box is x 270..370, y 538..598, recording its phases.
  ImageButton* add_button(Node* parent = nullptr) {
    auto b = ImageButton::make("btn.png", "btn_on.png");
    b->set_position(320, 568);
    b->set_callback([this](ImageButton*, TouchPhase p) { phases.push_back(touch_phase_name(p)); });
    return (parent ? parent : layer)->add(std::move(b));
  }

  // The first quad drawn with `texture` in the last frame, as its four corners' first vertex
  // and the bounds of its vertices.
  struct Drawn {
    bool found = false;
    DrawVertex first;
    Rect bounds;
  };
  Drawn drawn(const std::string& texture) {
    t.engine().render();
    const DrawList& l = t.backend().last_frame();
    for (const DrawCmd& c : l.cmds) {
      if (c.kind != DrawCmd::Kind::Triangles || c.texture != texture) continue;
      Drawn d;
      d.found = true;
      d.first = l.vertices[c.first];
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (std::uint32_t i = c.first; i < c.first + 6; ++i) {
        x0 = std::min(x0, l.vertices[i].x);
        y0 = std::min(y0, l.vertices[i].y);
        x1 = std::max(x1, l.vertices[i].x);
        y1 = std::max(y1, l.vertices[i].y);
      }
      d.bounds = Rect{x0, y0, x1 - x0, y1 - y0};
      return d;
    }
    return {};
  }

  // Plays a finger path: down at the first point, a move to each further point, up at the last.
  void play(const std::vector<Vec2>& path, bool cancel = false) {
    t.input().touch_down(0, path.front());
    t.step();
    for (std::size_t i = 1; i < path.size(); ++i) {
      t.input().touch_move(0, path[i]);
      t.step();
    }
    if (cancel) {
      t.input().touch_cancel(0);
    } else {
      t.input().touch_up(0, path.back());
    }
    t.step();
  }

  Layer* layer = nullptr;
  std::vector<std::string> phases;
};

TEST_F(ButtonTest, FingerPathsGiveTheirPhaseSequences) {
  struct Case {
    const char* what;
    std::vector<Vec2> path;
    bool cancel;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"tap inside", {{320, 568}}, false, {"began", "ended"}},
      {"tap on the very edge", {{370, 598}}, false, {"began", "ended"}},
      {"drag off and lift outside",
       {{320, 568}, {330, 570}, {500, 568}},
       false,
       {"began", "moved", "moved", "cancelled"}},
      {"drag off and back, lift inside",
       {{320, 568}, {500, 568}, {325, 570}},
       false,
       {"began", "moved", "moved", "ended"}},
      {"touch cancelled by the platform", {{320, 568}, {322, 568}}, true, {"began", "moved", "cancelled"}},
      {"begins outside, slides in", {{100, 100}, {320, 568}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageButton* b = add_button();
    phases.clear();
    play(c.path, c.cancel);
    EXPECT_EQ(phases, c.expected);
    EXPECT_FALSE(b->pressed());
    EXPECT_FALSE(b->tracking());
    b->remove_from_parent();
    t.step();
  }
}

TEST_F(ButtonTest, EnabledAndBrightAreSeparate) {
  struct Case {
    bool enabled, bright;
    std::vector<std::string> expected;
    std::uint8_t red;  // vertex colour of the drawn picture
  };
  const Case cases[] = {
      {true, true, {"began", "ended"}, 255},
      {false, true, {}, 255},  // disabled but bright: the normal look, no touches
      {true, false, {"began", "ended"}, 128},
      {false, false, {}, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " bright " << c.bright);
    ImageButton* b = add_button();
    b->set_enabled(c.enabled);
    b->set_bright(c.bright);
    phases.clear();
    t.tap({320, 568});
    EXPECT_EQ(phases, c.expected);
    const Drawn d = drawn("btn.png");
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.first.r, c.red);
    EXPECT_EQ(d.bounds, (Rect{270, 538, 100, 60}));
    b->remove_from_parent();
    t.step();
  }
}

TEST_F(ButtonTest, HiddenButtonsAndButtonsUnderHiddenParentsGetNoTouches) {
  Node* holder = layer->add(std::make_unique<Node>());
  ImageButton* b = add_button(holder);
  int layer_began = 0;
  layer->listen_touches({[&](const Touch&) { return ++layer_began, true; }, {}, {}, {}});

  holder->set_visible(false);
  t.tap({320, 568});
  holder->set_visible(true);
  b->set_visible(false);
  t.tap({320, 568});
  EXPECT_TRUE(phases.empty());
  EXPECT_EQ(layer_began, 2);  // the touches went on to the layer

  b->set_visible(true);
  t.tap({320, 568});
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
  EXPECT_EQ(layer_began, 2);  // a button that takes a touch swallows it
}

TEST_F(ButtonTest, FrontMostOfOverlappingButtonsTakesTheTouch) {
  std::vector<std::string> who;
  for (const char* name : {"back", "front"}) {
    auto b = ImageButton::make("btn.png");
    b->set_position(320, 568);
    b->set_callback([&who, name](ImageButton*, TouchPhase p) {
      if (p == TouchPhase::Ended) who.push_back(name);
    });
    layer->add(std::move(b));
  }
  t.tap({320, 568});
  EXPECT_EQ(who, (std::vector<std::string>{"front"}));
}

TEST_F(ButtonTest, PressedLookSelectedPictureZoomAndRuntimeReplacement) {
  ImageButton* b = add_button();
  t.input().touch_down(0, {320, 568});
  t.step();
  // Pressed: the selected picture, drawn 10 % larger about the centre; the box is unchanged.
  EXPECT_TRUE(b->pressed());
  Drawn d = drawn("btn_on.png");
  ASSERT_TRUE(d.found);
  EXPECT_NEAR(d.bounds.size.w, 110.0f, 1e-3f);
  EXPECT_NEAR(d.bounds.center().x, 320.0f, 1e-3f);
  EXPECT_EQ(b->world_box(), (Rect{270, 538, 100, 60}));
  EXPECT_FLOAT_EQ(b->scale(), 1.0f);

  b->set_press_zoom(false);
  d = drawn("btn_on.png");
  EXPECT_NEAR(d.bounds.size.w, 100.0f, 1e-3f);
  t.input().touch_up(0, {320, 568});
  t.step();
  EXPECT_TRUE(drawn("btn.png").found);

  // Replacing the pictures at run time: the box follows the new normal picture.
  b->set_pictures("btn_alt.png", "");
  EXPECT_EQ(b->content_size(), (Size{80, 40}));
  t.input().touch_down(0, {320, 568});
  t.step();
  EXPECT_TRUE(drawn("btn_alt.png").found);  // no selected picture: the normal one while pressed
  t.input().touch_up(0, {320, 568});
  t.step();
}

TEST_F(ButtonTest, ButtonDisabledWhileHeldDoesNotFire) {
  ImageButton* b = add_button();
  t.input().touch_down(0, {320, 568});
  t.step();
  b->set_enabled(false);
  t.input().touch_up(0, {320, 568});
  t.step();
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(ButtonTest, MenuFiresTheItemLiftedOnOnly) {
  Menu* menu = layer->add(Menu::make());
  menu->set_position(100, 100);
  std::vector<std::string> fired;
  for (auto [name, x] : {std::pair{"yes", 100.0f}, std::pair{"no", 300.0f}}) {
    MenuItem* item = menu->add_item(MenuItem::make(
        "btn.png", "btn_on.png", [&fired, n = std::string(name)](MenuItem*) { fired.push_back(n); }));
    item->set_position(x, 0);  // "yes" box: x 150..250, y 70..130 in the world
  }

  t.tap({200, 100});
  EXPECT_EQ(fired, (std::vector<std::string>{"yes"}));

  // Pressed picture while the finger is on the item.
  t.input().touch_down(0, {200, 100});
  t.step();
  EXPECT_TRUE(drawn("btn_on.png").found);
  // Sliding onto the other item and lifting there fires nothing.
  t.input().touch_move(0, {400, 100});
  t.step();
  EXPECT_FALSE(drawn("btn_on.png").found);
  t.input().touch_up(0, {400, 100});
  t.step();
  // Off every item, and a disabled menu: nothing.
  t.drag({200, 100}, {200, 400});
  menu->set_enabled(false);
  t.tap({200, 100});
  EXPECT_EQ(fired, (std::vector<std::string>{"yes"}));
  // The disabled menu keeps its look.
  EXPECT_EQ(drawn("btn.png").first.r, 255);
  menu->set_enabled(true);
  t.tap({400, 100});
  EXPECT_EQ(fired, (std::vector<std::string>{"yes", "no"}));
}

}  // namespace
}  // namespace eng
