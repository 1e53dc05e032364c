// Arriving at school, played the way a child would: from the level map, one tap on the gate
// where the arrow bounces, into the classroom.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/school/School_View.h"
#include "screens/LevelScreen.h"
#include "support/driver.h"
#include "tests/game/morning_closeup_play.h"
#include "tests/game/morning_play.h"

namespace {

using closeup::Count;
using eng::Vec2;

// Waits up to `seconds` for the hint arrow; the point it shows (the smallest thing under it).
std::optional<Vec2> Arrow_Target(Driver& d, double seconds) {
  for (long i = 0; i <= static_cast<long>(seconds * 60.0); ++i) {
    if (Hand_Indication* h = d.find<Hand_Indication>(); h && morning::Arrow_Shown(h))
      return morning::Arrow_Point(d, h);
    d.step();
  }
  return std::nullopt;
}

TEST(SchoolArrival, FromTheMapThroughTheGateIntoTheClassroom) {
  Driver d;
  d.start("LevelScreen");
  d.advance(0.5);
  LevelScreen* map = d.find<LevelScreen>();
  ASSERT_NE(map, nullptr);
  d.tap(map->Level_Thumbs[3]);
  EXPECT_EQ(Selected_Level, 3);
  d.advance(1.1);
  ASSERT_EQ(d.top_class(), "School_View");
  School_View* v = d.find<School_View>();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Direction, 2);
  for (const eng::Node* n :
       d.find_all([](const eng::Node* x) { return dynamic_cast<const eng::Sprite*>(x); })) {
    auto* s = static_cast<const eng::Sprite*>(n);
    EXPECT_FALSE(s->picture_missing()) << s->picture();
  }

  // The arrow bounces over the gate, pointing down at it.
  const auto at = Arrow_Target(d, 3.0);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(v->Step_CNT, 0);
  EXPECT_EQ(SCHLV_Hand->Arrow_Sprite->rotation(), 180.0f);
  EXPECT_TRUE(v->School_Gate->world_box().contains(*at));

  const std::size_t heard = d.sounds().size();
  const double tapped = d.time();
  d.tap(*at);
  EXPECT_EQ(v->School_Gate->tag(), 1);
  EXPECT_FALSE(morning::Arrow_Shown(SCHLV_Hand.get()));
  d.advance(0.2);
  // A tap and the small burst over the gate; no praise voice here.
  EXPECT_EQ(d.sounds_since(heard), (std::vector<std::string>{"Tap_Button.mp3", "tool_particle.mp3"}));
  EXPECT_EQ(closeup::Vibrations(d), std::vector<int>{35});

  // 0.5 s to the step, 0.1 s to the end, 1 s more and the classroom fades in.
  d.advance(1.5);
  ASSERT_EQ(d.top_class(), "ClassRoom_View");
  const Driver::SceneChange& change = d.scene_changes().back();
  EXPECT_EQ(change.op, eng::SceneOp::Replace);
  EXPECT_NEAR(change.time - tapped, 1.6, 0.05);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"ClassRoom_View"});
  EXPECT_EQ(closeup::Screen_Names(d),
            (std::vector<std::string>{"LevelScreen", "School_View", "ClassRoom_View"}));
}

// A school scene of its own, from its first frame.
struct Arrival {
  Driver d;
  School_View* v = nullptr;
  Arrival() {
    d.start("School_View");
    v = d.find<School_View>();
  }
  Vec2 Gate() const { return v->School_Gate->world_box().center(); }
};

// Taps that must not open the gate, and the one that opens it only once.
TEST(SchoolArrival, TapsThatDoNotOpenTheGate) {
  struct Case {
    const char* name;
    double wait;  // from the first frame
    bool settings_open;
    std::function<std::vector<Vec2>(const Arrival&)> taps;
    int heard;  // taps that count
  };
  const std::vector<Case> cases = {
      {"on the gate before the arrow shows", 1.3, false,
       [](const Arrival& t) { return std::vector{t.Gate()}; }, 0},
      {"beside the gate", 1.6, false,
       [](const Arrival&) {
         return std::vector<Vec2>{{70, 200}, {320, 1000}};
       },
       0},
      {"on the gate under the settings popup", 1.6, true,
       [](const Arrival& t) { return std::vector{t.Gate()}; }, 0},
      {"twice on the gate", 1.6, false,
       [](const Arrival& t) {
         return std::vector{t.Gate(), t.Gate()};
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrival t;
    ASSERT_NE(t.v, nullptr);
    t.d.advance(c.wait);
    if (c.settings_open) {
      SCHLV_STN->Open_Setting_Popup();
      t.d.advance(0.6);
    }
    const std::size_t heard = t.d.sounds().size();
    for (const Vec2& p : c.taps(t)) {
      t.d.tap(p);
      t.d.advance(0.1);
    }
    EXPECT_EQ(Count(t.d.sounds_since(heard), "Tap_Button.mp3"), c.heard);
    EXPECT_EQ(t.v->School_Gate->tag(), c.heard ? 1 : -1);
    EXPECT_EQ(closeup::Vibrations(t.d).size(), static_cast<std::size_t>(c.heard));
    t.d.advance(2.0);
    EXPECT_EQ(t.d.top_class(), c.heard ? "ClassRoom_View" : "School_View");
  }
}

// The clouds drift right for ever: off the right edge at x 1500 they come back at x -300, and from
// then on each keeps its own height.
TEST(SchoolArrival, CloudsDriftAcrossAgainAndAgain) {
  Arrival t;
  ASSERT_NE(t.v, nullptr);
  const std::vector<std::string> pictures = {"MS_Cloud_1.png", "MS_Cloud_2.png", "MS_Cloud_1.png",
                                             "MS_Cloud_2.png"};
  std::vector<int> laps(4, 0);
  std::vector<float> last_x(4), lap_y(4, -1.0f);
  for (std::size_t i = 0; i < 4; ++i) {
    const eng::Sprite* c = t.v->Cloud_Sprites[i];
    EXPECT_EQ(c->picture(), pictures[i]);
    EXPECT_EQ(c->opacity(), 200);
    EXPECT_FLOAT_EQ(c->scale(), Item_Scale);
    EXPECT_GE(c->x(), -300.0f);
    EXPECT_LE(c->x(), 800.0f);
    EXPECT_GE(c->y(), 880.0f);
    EXPECT_LE(c->y(), 1136.0f);
    last_x[i] = c->x();
  }
  for (int s = 0; s < 120 * 60; ++s) {
    t.d.step();
    for (std::size_t i = 0; i < 4; ++i) {
      const eng::Sprite* c = t.v->Cloud_Sprites[i];
      ASSERT_GE(c->x(), -300.0f);
      ASSERT_LE(c->x(), 1500.0f);
      if (c->x() < last_x[i]) {
        // Only ever back to the left edge, once the right one is reached.
        EXPECT_NEAR(last_x[i], 1500.0f, 40.0f);
        EXPECT_NEAR(c->x(), -300.0f, 2.0f);
        EXPECT_GE(c->y(), 880.0f);
        EXPECT_LE(c->y(), 980.0f);
        if (lap_y[i] >= 0.0f) {
          EXPECT_EQ(c->y(), lap_y[i]);
        }
        lap_y[i] = c->y();
        ++laps[i];
      } else if (lap_y[i] >= 0.0f) {
        ASSERT_EQ(c->y(), lap_y[i]);
      }
      last_x[i] = c->x();
    }
  }
  // 30 to 50 s a lap: two laps at least in two minutes, and still drifting.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_GE(laps[i], 2) << "cloud " << i + 1;
    EXPECT_TRUE(t.v->Cloud_Sprites[i]->is_running_action());
  }
}

}  // namespace
