// Connect the dots: the hint, a figure drawn dot by dot in one drag or several, the picture
// shown in full and the next picture, and the touches that must not start a line.
#include <gtest/gtest.h>

#include <map>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/line_node.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "minigames/Dot_Connect.h"
#include "support/driver.h"
#include "tests/game/minigames_play.h"

namespace {

using namespace minigames;

// A seed that makes the first scene draw each picture.
const std::map<int, std::uint32_t>& Seeds() {
  static const std::map<int, std::uint32_t> seeds = [] {
    std::map<int, std::uint32_t> found;
    for (std::uint32_t seed = 1; seed < 200 && found.size() < 5; ++seed) {
      Driver::Options o;
      o.seed = seed;
      Driver d(o);
      d.start("Dot_Connect");
      if (auto* v = d.find<Dot_Connect>()) found.emplace(v->Picture_No, seed);
    }
    return found;
  }();
  return seeds;
}

struct Game {
  std::unique_ptr<Driver> driver;
  Dot_Connect* view = nullptr;

  explicit Game(int picture) {
    Driver::Options o;
    o.seed = Seeds().at(picture);
    driver = std::make_unique<Driver>(o);
    Selected_Level = 7;
    Minigame_Level = 2;
    driver->start("Dot_Connect");
    view = driver->find<Dot_Connect>();
    driver->step();
  }
  Driver& d() { return *driver; }
  eng::Vec2 Dot(int i) const { return view->Number_Dots[static_cast<std::size_t>(i)]->world_box().center(); }
  // A drag through the given dots (by number), ten units a step.
  void Drag_Through(const std::vector<int>& dots, bool lift = true) {
    std::vector<eng::Vec2> path;
    float length = 0.0f;
    for (int i : dots) {
      if (!path.empty()) length += path.back().distance(Dot(i));
      path.push_back(Dot(i));
    }
    d().touch_down(path.front());
    const int moves = std::max(1, static_cast<int>(length / 10.0f));
    std::size_t seg = 1;
    float done = 0.0f;
    for (int m = 1; m <= moves; ++m) {
      float along = length * static_cast<float>(m) / static_cast<float>(moves);
      while (seg + 1 < path.size() && along > done + path[seg].distance(path[seg - 1])) {
        done += path[seg].distance(path[seg - 1]);
        ++seg;
      }
      const float part = path[seg].distance(path[seg - 1]);
      const float t = part > 0.0f ? (along - done) / part : 1.0f;
      d().touch_move(path[seg - 1] + (path[seg] - path[seg - 1]) * std::min(1.0f, t));
    }
    if (lift) d().touch_up(path.back());
  }
  std::vector<int> Tags() const {
    std::vector<int> t;
    for (int i = 0; i <= view->Dot_Count(); ++i)
      t.push_back(view->Number_Dots[static_cast<std::size_t>(i)]->tag());
    return t;
  }
};

TEST(Dots, EveryPictureIsConnectedByTheHintAndTheNumbersThenTheNextFollows) {
  ASSERT_EQ(Seeds().size(), 5u) << "not every picture came up";
  for (int picture = 1; picture <= 5; ++picture) {
    SCOPED_TRACE("picture " + std::to_string(picture));
    Game g(picture);
    Driver& d = g.d();
    Dot_Connect* view = g.view;
    const int n = view->Dot_Count();
    EXPECT_EQ(n, Dot_Connect::Dot_Counts[static_cast<std::size_t>(picture)]);
    EXPECT_EQ(view->Object_Image->picture(), "DC_Object_Image_" + std::to_string(picture) + ".png");
    EXPECT_EQ(view->Object_Image->opacity(), 70);
    EXPECT_EQ(d.host().count("Screen_View_Name"), 0u);
    EXPECT_TRUE(d.engine().input().enabled());
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(view->Number_Dots[static_cast<std::size_t>(i)]->position(), Dot_Connect::Dot_At(picture, i));
      EXPECT_FLOAT_EQ(view->Number_Dots[static_cast<std::size_t>(i)]->scale(),
                      picture == 5 ? 0.3f : Item_Scale);
    }

    // The hand slides from dot 1 towards dot 2: that is where the child starts.
    d.advance(0.5);
    const Hand_Indication* hand = DC_Hand.get();
    ASSERT_NE(hand, nullptr);
    EXPECT_GT(hand->Hand_Sprite->opacity(), 0);
    const eng::Vec2 hint = hand->Hand_Sprite->position();
    EXPECT_LT(
        hint.distance(view->Number_Dots[1]->position()) + hint.distance(view->Number_Dots[2]->position()),
        view->Number_Dots[1]->position().distance(view->Number_Dots[2]->position()) + 1.0f);

    std::vector<int> order;
    for (int i = 1; i <= n; ++i) order.push_back(i);
    order.push_back(1);
    const std::size_t sounds = d.sounds().size();
    g.Drag_Through(order);
    EXPECT_EQ(hand->Hand_Sprite->opacity(), 0);  // the first touch took the hint away
    const std::vector<std::string> heard = d.sounds_since(sounds);
    EXPECT_EQ(heard.front(), "Tap_Button.mp3");
    EXPECT_EQ(Count(heard, "Dot_Connect_Sfx.mp3"), n);
    EXPECT_EQ(view->Number_Dots[1]->tag(), 2);
    EXPECT_FALSE(view->Line_Active);
    EXPECT_EQ(view->Done_Lines->lines().size(), static_cast<std::size_t>(n));
    EXPECT_EQ(view->Done_Lines->line_width(), 8.0f);
    EXPECT_TRUE(view->Live_Line->lines().empty());

    // The picture in full, the big burst, then a new picture.
    d.advance(0.3);
    EXPECT_TRUE(view->Done_Lines->lines().empty());
    for (int i = 0; i <= n; ++i) EXPECT_FALSE(view->Number_Dots[static_cast<std::size_t>(i)]->visible());
    EXPECT_EQ(view->Object_Image->opacity(), 255);
    EXPECT_TRUE(view->Object_Image->is_running_action());
    d.advance(2.3);
    EXPECT_TRUE(Has(d.sounds(), "View_Done_Particle.mp3"));
    d.advance(1.6);
    EXPECT_EQ(d.scene_history(), (std::vector<std::string>{"Dot_Connect", "Dot_Connect"}));
  }
}

// A lifted finger keeps the segments; only the dot where the chain stopped takes the line on.
TEST(Dots, LineGoesOnOnlyFromWhereTheChainStopped) {
  Game g(1);
  Driver& d = g.d();
  const std::vector<int> untouched = g.Tags();
  for (int dot : {2, 5, 15}) {
    d.touch_down(g.Dot(dot));
    EXPECT_FALSE(g.view->Line_Active) << "dot " << dot;
    d.touch_up(g.Dot(dot));
  }
  EXPECT_EQ(g.Tags(), untouched);

  g.Drag_Through({1, 2, 3, 4}, false);
  EXPECT_EQ(g.view->Current_Dot, 4);
  EXPECT_FALSE(g.view->Live_Line->lines().empty());
  // Lifted half-way to dot 5: the line to the finger goes, the three segments stay.
  d.touch_move((g.Dot(4) + g.Dot(5)) * 0.5f);
  d.touch_up((g.Dot(4) + g.Dot(5)) * 0.5f);
  EXPECT_TRUE(g.view->Live_Line->lines().empty());
  EXPECT_EQ(g.view->Done_Lines->lines().size(), 3u);
  const std::vector<int> tags = g.Tags();
  EXPECT_EQ(tags[1], 1);
  EXPECT_EQ(tags[3], 1);
  EXPECT_EQ(tags[4], -1);

  for (int dot : {1, 3, 5}) {
    d.touch_down(g.Dot(dot));
    EXPECT_FALSE(g.view->Line_Active) << "dot " << dot;
    d.touch_up(g.Dot(dot));
  }
  EXPECT_EQ(g.Tags(), tags);
  // Passing over a later dot does nothing; the next in order does. A second finger put down and
  // lifted meanwhile changes nothing.
  d.touch_down(g.Dot(4));
  ASSERT_TRUE(g.view->Line_Active);
  d.engine().input().touch_down(99, g.Dot(1));
  d.engine().input().touch_up(99, g.Dot(1));
  d.step();
  EXPECT_TRUE(g.view->Line_Active);
  d.touch_move(g.Dot(6));
  EXPECT_EQ(g.view->Current_Dot, 4);
  d.touch_move(g.Dot(5));
  EXPECT_EQ(g.view->Current_Dot, 5);
  d.touch_up(g.Dot(5));
  EXPECT_EQ(g.view->Done_Lines->lines().size(), 4u);
}

// The dot sound for every dot, the praise and the small burst at most once in two seconds.
TEST(Dots, PraiseAtMostEveryTwoSeconds) {
  Game g(3);
  Driver& d = g.d();
  const std::size_t sounds = d.sounds().size();
  g.Drag_Through({1, 2, 3, 4, 5, 6});
  ASSERT_LT(d.time(), 2.0);
  std::vector<std::string> heard = Praise_Marked(d.sounds_since(sounds));
  EXPECT_EQ(Count(heard, "Dot_Connect_Sfx.mp3"), 5);
  EXPECT_EQ(Count(heard, "praise"), 1);
  d.advance(2.0);
  g.Drag_Through({6, 7});
  d.advance(0.2);  // the burst comes a tenth of a second after the praise
  heard = Praise_Marked(d.sounds_since(sounds));
  EXPECT_EQ(Count(heard, "praise"), 2);
  EXPECT_EQ(Count(heard, "tool_particle.mp3"), 2);
}

// While a HUD popup is open no line starts; a line already on its way goes on. Once the figure
// is closed nothing starts a line until the next picture.
TEST(Dots, PopupsAndTheClosedFigureStartNoLine) {
  {
    Game g(2);
    Driver& d = g.d();
    Setting_Panel* hud = DC_STN.get();
    ASSERT_NE(hud, nullptr);
    d.tap(hud->Settings_Btn);
    d.advance(0.9);
    ASSERT_TRUE(PopupOpen);
    d.touch_down(g.Dot(1));
    EXPECT_FALSE(g.view->Line_Active);
    d.touch_up(g.Dot(1));
    d.tap(hud->Close_Btn);
    d.advance(1.0);
    ASSERT_FALSE(PopupOpen);

    g.Drag_Through({1, 2}, false);
    ASSERT_TRUE(g.view->Line_Active);
    PopupOpen = true;  // as if a popup opened under the other finger
    d.touch_move(g.Dot(3));
    EXPECT_EQ(g.view->Current_Dot, 3);
    PopupOpen = false;
    d.touch_up(g.Dot(3));
  }
  {
    Game g(4);
    std::vector<int> order;
    for (int i = 1; i <= g.view->Dot_Count(); ++i) order.push_back(i);
    order.push_back(1);
    g.Drag_Through(order);
    ASSERT_EQ(g.view->Number_Dots[1]->tag(), 2);
    for (int dot : {g.view->Dot_Count(), 1}) {
      g.d().touch_down(g.Dot(dot));
      EXPECT_FALSE(g.view->Line_Active) << "dot " << dot;
      g.d().touch_up(g.Dot(dot));
    }
    EXPECT_TRUE(g.view->Live_Line->lines().empty());
  }
}

}  // namespace
