// Start-up: screen fitting, first-run settings, music and effects volumes, the first scene and
// the background/foreground pause.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/globals.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "support/driver.h"
#include "support/test_files.h"

namespace {

struct FitCase {
  float w, h;
  float scale_x, scale_y, gap_w, gap_h;
};

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, ScreenSizesGiveTheWorkedCompensation) {
  const FitCase c = GetParam();
  Driver::Options o;
  o.device = {c.w, c.h};
  Driver d(o);
  ASSERT_TRUE(d.launch());
  EXPECT_EQ(Device_SIZE, (eng::Size{c.w, c.h}));
  EXPECT_NEAR(Max_ScaleX, c.scale_x, 1e-6);
  EXPECT_NEAR(Max_ScaleY, c.scale_y, 1e-6);
  EXPECT_NEAR(Max_Gap_WIDTH, c.gap_w, 1e-3);
  EXPECT_NEAR(Max_Gap_HEIGHT, c.gap_h, 1e-3);
  // Never both scales below one: one axis always keeps the design size.
  EXPECT_TRUE(Max_ScaleX == 1.0f || Max_ScaleY == 1.0f);
  EXPECT_EQ(d.engine().design_size(), (eng::Size{640, 1136}));
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, Fitting,
                         ::testing::Values(FitCase{1080, 1920, 1.0f, 0.998437f, 0.0f, 0.889f},
                                           FitCase{1080, 2340, 1.0f, 0.819231f, 0.0f, 125.333f},
                                           FitCase{1536, 2048, 0.751174f, 1.0f, 106.0f, 0.0f},
                                           FitCase{640, 1136, 1.0f, 1.0f, 0.0f, 0.0f}));

TEST(Launch, UnusableWindowSizeFitsForTheDesign) {
  Driver::Options o;
  o.device = {0, 0};
  Driver d(o);
  ASSERT_TRUE(d.launch());
  EXPECT_EQ(Max_ScaleX, 1.0f);
  EXPECT_EQ(Max_ScaleY, 1.0f);
  EXPECT_EQ(Max_Gap_WIDTH, 0.0f);
  EXPECT_EQ(Max_Gap_HEIGHT, 0.0f);
}

TEST(Launch, FirstRunWritesDefaultsToDiskAndStartsTheMusic) {
  Driver::Options o;
  o.temp_settings = true;
  std::string dir;
  {
    Driver d(o);
    dir = d.options().settings_dir;
    ASSERT_FALSE(d.settings().has("First_Time"));
    ASSERT_TRUE(d.launch());
    EXPECT_TRUE(d.settings().get_bool("First_Time"));
    EXPECT_TRUE(d.settings().get_bool("SoundOn"));
    EXPECT_TRUE(d.settings().get_bool("MusicOn"));
    // Flushed at once: a fresh store on the same folder reads the same values.
    eng::Settings reread(dir);
    EXPECT_TRUE(reread.get_bool("First_Time"));
    EXPECT_TRUE(reread.get_bool("SoundOn"));
    EXPECT_TRUE(reread.get_bool("MusicOn"));

    EXPECT_EQ(d.audio().music, "MainBgSound.mp3");
    EXPECT_TRUE(d.audio().music_loop);
    EXPECT_FLOAT_EQ(d.audio().music_volume(), 0.05f);
    EXPECT_FLOAT_EQ(d.audio().effects_volume(), 1.0f);
    EXPECT_EQ(d.top_class(), "Loading_Screen");
    EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Loading_Screen"});
    // One start-up line with the tag "main".
    int main_lines = 0;
    for (const auto& l : d.logs()) main_lines += l.tag == "main";
    EXPECT_EQ(main_lines, 1);
  }
}

struct StoredCase {
  bool sound, music;
  float effects_volume, music_volume;
};

TEST(Launch, StoredSwitchesAreKeptAndOnlyChangeVolumes) {
  const StoredCase cases[] = {
      {false, true, 0.001f, 0.05f},
      {true, false, 1.0f, 0.0f},
      {false, false, 0.001f, 0.0f},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sound " << c.sound << " music " << c.music);
    Driver::Options o;
    o.before_boot = [&](eng::Engine& e) {
      e.settings().set_bool("First_Time", true);
      e.settings().set_bool("SoundOn", c.sound);
      e.settings().set_bool("MusicOn", c.music);
    };
    Driver d(o);
    ASSERT_TRUE(d.launch());
    EXPECT_EQ(d.settings().get_bool("SoundOn"), c.sound);
    EXPECT_EQ(d.settings().get_bool("MusicOn"), c.music);
    // The music starts even when switched off, so switching it on later needs no restart.
    EXPECT_EQ(d.audio().music, "MainBgSound.mp3");
    EXPECT_TRUE(d.audio().music_loop);
    EXPECT_FLOAT_EQ(d.audio().music_volume(), c.music_volume);
    EXPECT_FLOAT_EQ(d.audio().effects_volume(), c.effects_volume);
  }
}

// A run that died half-way through the first-run defaults (an older build stored them one key
// at a time) left "First_Time" without a switch; the switch the child never touched is on.
TEST(Launch, AStoreWithFirstTimeButWithoutASwitchTreatsThatSwitchAsOn) {
  struct Case {
    std::vector<std::pair<std::string, bool>> stored;
    float effects_volume, music_volume;
  };
  const Case cases[] = {
      {{{"First_Time", true}}, 1.0f, 0.05f},
      {{{"First_Time", true}, {"SoundOn", true}}, 1.0f, 0.05f},
      {{{"First_Time", true}, {"SoundOn", false}}, 0.001f, 0.05f},
      {{{"First_Time", true}, {"MusicOn", false}}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored keys " << c.stored.size() << ", effects " << c.effects_volume
                                      << ", music " << c.music_volume);
    Driver::Options o;
    o.temp_settings = true;
    o.before_boot = [&](eng::Engine& e) {
      for (const auto& [key, value] : c.stored) e.settings().set_bool(key, value);
    };
    Driver d(o);
    ASSERT_TRUE(d.launch());
    EXPECT_FLOAT_EQ(d.audio().effects_volume(), c.effects_volume);
    EXPECT_FLOAT_EQ(d.audio().music_volume(), c.music_volume);
    // The settings popup shows what plays, and the next launch reads the same from disk.
    eng::Settings reread(d.options().settings_dir);
    EXPECT_EQ(reread.get_bool("SoundOn"), c.effects_volume == 1.0f);
    EXPECT_EQ(reread.get_bool("MusicOn"), c.music_volume == 0.05f);
  }
}

// The engine's kill test, on the first run: a game killed at any moment of writing its first-run
// defaults leaves all of them or none, so the next launch never starts muted.
TEST(Launch, FirstRunKilledAtAnyMomentLeavesAllDefaultsOrNone) {
  Temp_Folder dir;
  const std::string file = dir.path() + "/settings.txt";
  eng::Random rng(20261225);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      eng::set_log_to_stderr(false);
      for (bool told = false;;) {  // first runs, one after another, until the kill lands in one of them
        ::unlink(file.c_str());
        eng::Settings s(dir.path());
        Application::Write_First_Run_Defaults(s);
        if (!told) {
          told = true;
          const char byte = 1;
          (void)!::write(ready[1], &byte, 1);
        }
      }
    }
    ::close(ready[1]);
    // However busy the machine, the kill lands while the child is in its loop of first runs.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(rng.uniform_int(0, 20000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    eng::Settings left(dir.path());
    if (!left.has("First_Time")) {
      EXPECT_FALSE(left.has("SoundOn"));
      EXPECT_FALSE(left.has("MusicOn"));
      continue;
    }
    EXPECT_TRUE(left.get_bool("First_Time"));
    ASSERT_TRUE(left.has("SoundOn"));
    ASSERT_TRUE(left.has("MusicOn"));
    EXPECT_TRUE(left.get_bool("SoundOn"));
    EXPECT_TRUE(left.get_bool("MusicOn"));
  }
}

TEST(Launch, BackgroundPausesOnlyTheFrameLoop) {
  Driver d;
  ASSERT_TRUE(d.launch());
  d.advance(1.0);
  const std::uint64_t steps = d.steps();
  Application::instance()->enter_background();
  EXPECT_FALSE(d.engine().loop_running());
  d.advance(10.0);  // no time passes for the game while in the background
  EXPECT_EQ(d.top_class(), "Loading_Screen");
  EXPECT_EQ(d.audio().music, "MainBgSound.mp3");
  Application::instance()->enter_foreground();
  EXPECT_TRUE(d.engine().loop_running());
  // The loading screen's 5 s timer carries on where it stood.
  d.advance(3.9);
  EXPECT_EQ(d.top_class(), "Loading_Screen");
  d.advance(0.2);
  EXPECT_EQ(d.top_class(), "MainScreen");
  (void)steps;
}

TEST(Globals, StartValuesOfAFreshRun) {
  Driver d;
  EXPECT_EQ(Selected_Level, 1);
  EXPECT_EQ(Minigame_Level, -1);
  EXPECT_EQ(Click_LVL, 0);
  EXPECT_FLOAT_EQ(Second_CNT, 120.0f);
  EXPECT_FALSE(PopupOpen);
  EXPECT_EQ(Direction, 1);
  EXPECT_FALSE(First_Time_Enter);
  EXPECT_EQ(Selected_Liquid, 1);
  EXPECT_EQ(FTD_LEVEL_INDEX, 1);
  EXPECT_EQ(FIRST_IDX, 1);
  EXPECT_TRUE(HELP_OPEN);
  EXPECT_EQ(Popit_Shape, 2);
  EXPECT_EQ(SEL_DRAWING, 1);
  EXPECT_FLOAT_EQ(Item_Scale, 0.6f);
  EXPECT_GE(ObjectValue, 0);
  EXPECT_LE(ObjectValue, 5);
  for (const std::string& v : LVL_Value) EXPECT_TRUE(v.empty());
}

}  // namespace
