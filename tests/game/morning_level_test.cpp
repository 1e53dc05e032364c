// The whole morning level the way a child plays it: from the level map's wake-up picture, by the
// hints only, through the bathroom's three close-ups and the towel, to the level-complete popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Stand_In_Scene.h"
#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "kit/Setting_Panel.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "support/driver.h"
#include "tests/game/morning_play.h"

namespace {

using namespace morning;
using Stack = std::vector<std::string>;

// With MORNING_SCRIPT=FILE in the environment the run is also written as a script for the
// desktop program (tests/scripts/morning.txt is made this way): every touch fed to the game,
// with the waits between them, before the step that delivers it.
struct Script_Writer {
  std::string text =
      "# The morning level played from launch to the level-complete popup, as a child plays it by the\n"
      "# hints: loading, title, level map, wake-up, the bathroom with its toilet, wash basin and bath\n"
      "# close-ups, and the towel.\n"
      "#   tobrella --headless --script tests/scripts/morning.txt --events FILE\n"
      "# Written by the morning level test; after a change to the level's timing or layout, make it\n"
      "# again with\n"
      "#   MORNING_SCRIPT=tests/scripts/morning.txt build/tests/game_tests "
      "--gtest_filter='*MorningLevel*640x1136'\n";
  std::uint64_t last = 0;
  void Add(std::uint64_t fed, const std::string& line) {
    if (fed > last) {
      char wait[64];
      std::snprintf(wait, sizeof wait, "wait %.6f\n", static_cast<double>(fed - last) / 60.0);
      text += wait;
      last = fed;
    }
    text += line + "\n";
  }
  void Touch(std::uint64_t fed, const char* phase, eng::Vec2 p) {
    const std::string what = std::string(phase) == "began"   ? "down"
                             : std::string(phase) == "moved" ? "move"
                                                             : "up";
    char line[96];
    std::snprintf(line, sizeof line, "%s %.4f %.4f", what.c_str(), p.x, p.y);
    Add(fed, line);
  }
};

// On the design screen and on a taller and a wider one (the scenes compensate; the hints and the
// touches stay in design units).
class MorningLevel : public ::testing::TestWithParam<eng::Size> {};

TEST_P(MorningLevel, FromTheMapThroughEveryCloseUpToTheLevelComplete) {
  Driver::Options options;
  options.device = GetParam();
  Driver d(options);
  const char* script_file = GetParam() == eng::Size{640, 1136} ? std::getenv("MORNING_SCRIPT") : nullptr;
  Script_Writer script;
  if (script_file) {
    // Every touch as fed, the ones the game drops while its input is off included: a finger
    // that went down also comes up, so the script can be played by real touch events too.
    d.on_feed = [&](const char* phase, eng::Vec2 p) { script.Touch(d.engine().steps(), phase, p); };
  }
  ASSERT_TRUE(d.launch());
  d.advance(5.0);
  ASSERT_EQ(d.top_class(), "MainScreen");
  d.advance(3.0);  // the title settles
  d.tap(d.member(&MainScreen::Play_Btn));
  d.advance(2.5);
  ASSERT_EQ(d.top_class(), "LevelScreen");

  LevelScreen* map = d.find<LevelScreen>();
  ASSERT_NE(map, nullptr);
  d.tap(map->Level_Thumbs[9]);
  EXPECT_EQ(Selected_Level, 9);
  d.advance(1.6);
  ASSERT_EQ(d.scene_stack(), Stack{"WakeUp_View"});
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Replace);

  const Hand_Of hand = Top_Hand(d);
  Play_Log log;
  std::vector<std::string> retries;  // of every phase
  auto keep_retries = [&] { retries.insert(retries.end(), log.retries.begin(), log.retries.end()); };
  std::size_t heard = d.sounds().size();
  auto phase_sounds = [&] {
    std::vector<std::string> s = Step_Sounds(d.sounds_since(heard));
    heard = d.sounds().size();
    return s;
  };

  // Wake up: the clock, the blanket, the sleeping child, the awake child; then the bathroom.
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return d.top_class() == "Bathroom_View"; }, 60.0, &log))
      << Describe(log);
  keep_retries();
  EXPECT_EQ(d.scene_stack(), Stack{"Bathroom_View"});
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Replace);
  EXPECT_EQ(phase_sounds(),
            (std::vector<std::string>{"praise", "tool_particle.mp3", "praise", "tool_particle.mp3",
                                      "Baby_Happy_2.mp3", "View_Done_Particle.mp3"}));
  EXPECT_EQ(Selected_Level, 9);

  // The three stations, each a close-up pushed over the hub that pops itself when done.
  for (const char* close_up : {"Toiletzoom_View", "Washzoom_View", "Bathzoom_View"}) {
    SCOPED_TRACE(close_up);
    log = {};
    ASSERT_TRUE(Play_Until(
        d, hand, [&] { return d.stage().depth() == 2; }, 30.0, &log))
        << Describe(log);
    keep_retries();
    EXPECT_EQ(d.scene_stack(), (Stack{"Bathroom_View", close_up}));
    EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Push);
    EXPECT_TRUE(phase_sounds().empty());  // a tap on the station, no praise yet
    d.advance(0.6);

    if (d.find<Stand_In_Scene>()) {
      // Not built yet: the stand-in closes like a finished close-up would.
      d.stage().pop();
      d.step();
    } else {
      log = {};
      ASSERT_TRUE(Play_Until(
          d, hand, [&] { return d.stage().depth() == 1; }, 180.0, &log))
          << "stuck in " << d.top_class() << "; " << Describe(log);
      keep_retries();
      const std::vector<std::string> marks = phase_sounds();
      if (std::string(close_up) == "Toiletzoom_View") {
        EXPECT_EQ(marks, (std::vector<std::string>{"praise", "tool_particle.mp3", "Baby_Happy_1.mp3",
                                                   "praise", "tool_particle.mp3", "Toilet_water.mp3",
                                                   "View_Done_Particle.mp3"}));
      } else {
        // Every step of a washing close-up is praised; it ends with its big burst.
        EXPECT_GE(std::count(marks.begin(), marks.end(), "praise"), 3);
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.back(), "View_Done_Particle.mp3");
      }
    }
    EXPECT_EQ(d.scene_stack(), Stack{"Bathroom_View"});
    EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Pop);
  }

  // Back from the bath: dry the child with the towel where the arrows lead, to the popup.
  Setting_Panel* hud = BTHRMV_STN.get();
  ASSERT_NE(hud, nullptr);
  log = {};
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return hud->Complete_Shown; }, 120.0, &log))
      << Describe(log);
  keep_retries();
  d.advance(1.5);
  EXPECT_TRUE(PopupOpen);
  for (eng::Sprite* b : {hud->Complete_Level, hud->Complete_Replay, hud->Complete_Next}) {
    EXPECT_TRUE(b->visible());
    EXPECT_FLOAT_EQ(b->scale(), Item_Scale);
  }
  EXPECT_EQ(d.scene_stack(), Stack{"Bathroom_View"});
  EXPECT_EQ(phase_sounds(),
            (std::vector<std::string>{"praise", "praise", "tool_particle.mp3", "Baby_Happy_2.mp3",
                                      "View_Done_Particle.mp3", "View_Done_Particle.mp3"}));
  // Every touch where a hint showed did its job: none had to be tried again further on.
  EXPECT_TRUE(retries.empty()) << Joined(retries);

  if (script_file) {
    script.Add(d.engine().steps(), "quit");
    std::ofstream out(script_file);
    out << script.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, MorningLevel,
                         ::testing::Values(eng::Size{640, 1136}, eng::Size{1080, 2340},
                                           eng::Size{1536, 2048}),
                         [](const ::testing::TestParamInfo<eng::Size>& i) {
                           return std::to_string(static_cast<int>(i.param.w)) + "x" +
                                  std::to_string(static_cast<int>(i.param.h));
                         });

}  // namespace
