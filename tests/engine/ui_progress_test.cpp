// Progress bars: which part of the picture shows at a percentage, for the bar set-ups the game
// uses, seen in the world (where a child sees the bar grow) and in the picture (cropped, not
// squashed).
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/draw.h"
#include "engine/core/sprite.h"
#include "engine/ui/progress_bar.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

class ProgressTest : public test::PictureTest {
 protected:
  ProgressTest() {
    picture("bar_h.png", 200, 40);
    picture("bar_v.png", 40, 200);
    picture("plate.png", 240, 60);
    layer = t.run_layer();
  }

  struct Quad {
    Rect world;  // bounds of the drawn vertices
    float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    int count = 0;
  };
  Quad drawn(const std::string& texture) {
    t.engine().render();
    const DrawList& l = t.backend().last_frame();
    Quad q;
    for (const DrawCmd& c : l.cmds) {
      if (c.kind != DrawCmd::Kind::Triangles || c.texture != texture) continue;
      q.count += static_cast<int>(c.count / 6);
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      q.u0 = q.v0 = 1e9f;
      q.u1 = q.v1 = -1e9f;
      for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
        const DrawVertex& v = l.vertices[i];
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        q.u0 = std::min(q.u0, v.u), q.u1 = std::max(q.u1, v.u), q.v0 = std::min(q.v0, v.v),
        q.v1 = std::max(q.v1, v.v);
      }
      q.world = Rect{x0, y0, x1 - x0, y1 - y0};
    }
    return q;
  }

  Layer* layer = nullptr;
};

void expect_rect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.min_x(), want.min_x(), 1e-3f);
  EXPECT_NEAR(got.min_y(), want.min_y(), 1e-3f);
  EXPECT_NEAR(got.max_x(), want.max_x(), 1e-3f);
  EXPECT_NEAR(got.max_y(), want.max_y(), 1e-3f);
}

TEST_F(ProgressTest, VisiblePartForTheThreeBarSetUps) {
  // 1. The loading bar: fills from left to right at full height.
  //    "bar_h.png" 200 x 40 at (320, 568): box x 220..420, y 548..588.
  ProgressBar* loading = layer->add(ProgressBar::make("bar_h.png"));
  loading->set_position(320, 568);
  loading->set_midpoint({0, 0.5f});
  loading->set_bar_change_rate({1, 0});

  // 2. The activity bar: "bar_h.png" on a plate turned 90 degrees clockwise, placed at half its
  //    own size on the plate, midpoint (1, 0): the plate's right end points down, so the bar
  //    grows from the bottom of the screen upwards. Plate 240 x 60 at (600, 568): the bar spans
  //    y 488..688 and x 570..610 on screen.
  Sprite* plate = layer->add(Sprite::make("plate.png"));
  plate->set_position(600, 568);
  plate->set_rotation(90);
  ProgressBar* activity = plate->add(ProgressBar::make("bar_h.png"));
  activity->set_position(100, 20);
  activity->set_midpoint({1, 0});
  activity->set_bar_change_rate({1, 0});

  // 3. An upright bar that fills from the bottom up at full width.
  //    "bar_v.png" 40 x 200 at (100, 568): box x 80..120, y 468..668.
  ProgressBar* upright = layer->add(ProgressBar::make("bar_v.png"));
  upright->set_position(100, 568);
  upright->set_midpoint({0.5f, 0});
  upright->set_bar_change_rate({0, 1});

  struct Case {
    float percent;
    Rect loading_world, activity_world, upright_world;
  };
  const Case cases[] = {
      {0.0f, {220, 548, 0, 40}, {570, 488, 40, 0}, {80, 468, 40, 0}},
      {37.5f, {220, 548, 75, 40}, {570, 488, 40, 75}, {80, 468, 40, 75}},
      {100.0f, {220, 548, 200, 40}, {570, 488, 40, 200}, {80, 468, 40, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << " %");
    for (ProgressBar* b : {loading, activity, upright}) b->set_percentage(c.percent);

    // The visible part, in the picture: the bar's own space.
    const float f = c.percent / 100.0f;
    expect_rect(loading->visible_fraction(), Rect{0, 0, f, 1});
    expect_rect(activity->visible_fraction(), Rect{1 - f, 0, f, 1});
    expect_rect(upright->visible_fraction(), Rect{0, 0, 1, f});
    expect_rect(activity->visible_rect(), Rect{200 * (1 - f), 0, 200 * f, 40});

    // Where it lands on screen.
    expect_rect(upright->to_world().apply(upright->visible_rect()), c.upright_world);
    expect_rect(loading->to_world().apply(loading->visible_rect()), c.loading_world);
    expect_rect(activity->to_world().apply(activity->visible_rect()), c.activity_world);
    // The box stays the whole picture whatever the percentage.
    EXPECT_EQ(loading->content_size(), (Size{200, 40}));
  }

  // Cropped, not squashed: at 37.5 % the upright bar draws the bottom 37.5 % of its picture
  // (v = 0 is the top row) at the picture's own scale.
  upright->set_percentage(37.5f);
  const Quad q = drawn("bar_v.png");
  ASSERT_EQ(q.count, 1);
  expect_rect(q.world, Rect{80, 468, 40, 75});
  EXPECT_NEAR(q.v0, 0.625f, 1e-4f);
  EXPECT_NEAR(q.v1, 1.0f, 1e-4f);
  EXPECT_NEAR(q.u0, 0.0f, 1e-4f);
  EXPECT_NEAR(q.u1, 1.0f, 1e-4f);
}

TEST_F(ProgressTest, MidpointInsideKeepsTheSpanInsideThePicture) {
  ProgressBar* b = layer->add(ProgressBar::make("bar_h.png"));
  b->set_bar_change_rate({1, 1});
  struct Case {
    Vec2 midpoint;
    float percent;
    Rect fraction;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, 50, {0.25f, 0.25f, 0.5f, 0.5f}},  // grows out of the middle
      {{0.9f, 0.1f}, 40, {0.6f, 0.0f, 0.4f, 0.4f}},    // pushed back inside at either end
      {{0.5f, 0.5f}, 250, {0, 0, 1, 1}},               // percentages are clamped to 0..100
      {{0.5f, 0.5f}, -20, {0.5f, 0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << " %");
    b->set_midpoint(c.midpoint);
    b->set_percentage(c.percent);
    expect_rect(b->visible_fraction(), c.fraction);
  }
  EXPECT_FLOAT_EQ(b->percentage(), 0.0f);

  // A partial change rate: with rate 0.5 an empty bar still shows half the picture.
  b->set_midpoint({0, 0});
  b->set_bar_change_rate({0.5f, 0});
  b->set_percentage(0);
  expect_rect(b->visible_fraction(), Rect{0, 0, 0.5f, 1});
}

TEST_F(ProgressTest, ProgressActionsDriveTheBar) {
  ProgressBar* b = layer->add(ProgressBar::make("bar_h.png"));
  b->run(act::progress_to(1.0f, 80.0f));
  t.seconds(0.5);
  EXPECT_NEAR(b->percentage(), 40.0f, 2.0f);
  t.seconds(0.6);
  EXPECT_FLOAT_EQ(b->percentage(), 80.0f);
  b->run(act::progress_from_to(0.5f, 10.0f, 130.0f));
  t.seconds(1.0);
  EXPECT_FLOAT_EQ(b->percentage(), 100.0f);
}

}  // namespace
}  // namespace eng
