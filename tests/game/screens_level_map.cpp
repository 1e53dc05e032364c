#include <gtest/gtest.h>

#include <string>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "kit/Setting_Panel.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "support/driver.h"
#include "tests/game/screens_files.h"
#include "tests/game/screens_order_cases.h"

namespace {

constexpr const char* kShuffled = "9,1,2,4,3,5,6,8,7";
// Where each level id sits in kShuffled (slot 1 to 9), and the first scene each level opens.
constexpr int kShuffled_Slot[10] = {0, 2, 3, 5, 4, 6, 7, 9, 8, 1};
constexpr const char* kFirst_Scene[10] = {"",
                                          "BreakFast_View",
                                          "Redy_View",
                                          "School_View",
                                          "Bus_Outside_View",
                                          "Cafeteria",
                                          "Decoration_View",
                                          "Minigame_LevelScreen",
                                          "Sleeping_View",
                                          "WakeUp_View"};

// A level map built with the given order text from the host, one step in.
struct Map {
  Temp_Folder files;
  Driver d{Screens_Options(files)};
  LevelScreen* map = nullptr;

  explicit Map(const std::string& order) {
    d.host().answer("Show_Level_call", order);
    d.start("LevelScreen");
    d.step();
    map = d.find<LevelScreen>();
  }
  eng::ImageButton* thumb(int id) const { return map->Level_Thumbs[id]; }
  eng::Vec2 slot(int j) const { return LevelScreen::Thumb_Slots[j]; }
};

}  // namespace

TEST(LevelMap, HostOrderPutsThumbnailsOnTheirSlots) {
  for (const auto& c : Order_Cases()) {
    SCOPED_TRACE(c.what);
    Map m(c.text);
    ASSERT_NE(m.map, nullptr);
    for (int j = 1; j <= 9; ++j) {
      const int id = c.ids[j - 1];
      EXPECT_EQ(m.thumb(id)->position(), m.slot(j)) << "slot " << j;
      EXPECT_EQ(m.map->Level_Position[id], j);
      EXPECT_EQ(LVL_Value[j], std::to_string(id));
    }
    EXPECT_TRUE(LVL_Value[0].empty());
    EXPECT_TRUE(LVL_Value[10].empty());
  }
}

TEST(LevelMap, OpeningTheMapResetsTheLevelAndAsksTheHost) {
  Map m(kShuffled);
  EXPECT_EQ(Selected_Level, 0);
  EXPECT_EQ(Minigame_Level, -1);
  EXPECT_EQ(m.d.host().count("Show_Level_call"), 1u);
  EXPECT_EQ(m.d.host().count("Screen_View_Name"), 1u);
  EXPECT_EQ(m.d.host().calls_to("Screen_View_Name").front().args.at(0),
            host::Value(std::string("LevelScreen")));

  // The ad clock runs while the map is shown.
  Second_CNT = 0.0f;
  m.d.advance(2.0);
  EXPECT_NEAR(Second_CNT, 2.0f, 0.02f);
}

// Every thumbnail starts its own level, after the 1 s sparkle.
TEST(LevelMap, TapStartsTheLevelAfterOneSecond) {
  for (int id = 1; id <= 9; ++id) {
    SCOPED_TRACE("level " + std::to_string(id));
    Map m(kShuffled);
    m.d.advance(0.5);
    const std::size_t sounds = m.d.sounds().size();
    m.d.tap(m.thumb(id));
    EXPECT_EQ(Selected_Level, id);
    EXPECT_EQ(Click_LVL, kShuffled_Slot[id]);
    EXPECT_EQ(m.d.sounds_since(sounds), std::vector<std::string>{"Sparkle.mp3"});
    EXPECT_TRUE(m.map->Select_Particle->active());

    // A second tap, on another level, or the back key while the first one hands over: nothing.
    const int other = id % 9 + 1;
    m.d.advance(0.5);
    m.d.tap(m.thumb(other));
    m.d.press_back();
    EXPECT_EQ(Selected_Level, id);
    m.d.advance(0.4 - 2.0 / 60);
    EXPECT_EQ(m.d.top_class(), "LevelScreen");

    m.d.advance(0.2);
    EXPECT_EQ(m.d.top_class(), kFirst_Scene[id]);
    m.d.advance(1.5);
    // A scene may keep input off while it opens (the bus wash, while its window breaks) until its
    // first hint.
    for (int i = 0; i < 5 * 60 && !m.d.engine().input().enabled(); ++i) m.d.step();
    EXPECT_TRUE(m.d.engine().input().enabled());
  }
}

// The wake-up level stands first in the shuffled order, so it is position 1 for the next button.
TEST(LevelMap, ShuffledOrderGivesTheTappedPosition) {
  Map m(kShuffled);
  m.d.tap(m.thumb(9));
  EXPECT_EQ(Click_LVL, 1);
  EXPECT_EQ(LVL_Value[2], "1");
}

TEST(LevelMap, BackKeyAndBackButtonReturnToTheTitle) {
  enum class Way { Key, Button };
  for (Way way : {Way::Key, Way::Button}) {
    SCOPED_TRACE(way == Way::Key ? "back key" : "back button");
    Map m(kShuffled);
    m.d.advance(0.2);
    if (way == Way::Key) {
      m.d.press_back();
      EXPECT_TRUE(m.d.logged("Key with keycode 6 released"));
    } else {
      m.d.tap(m.map->Back_Btn);
      EXPECT_EQ(m.d.sounds().back(), "Tap_Button.mp3");
    }
    // Input is off on the way out: a tap on a level does nothing.
    const std::size_t sounds = m.d.sounds().size();
    m.d.tap(m.thumb(3));
    EXPECT_TRUE(m.d.sounds_since(sounds).empty());
    EXPECT_NE(Selected_Level, 3);
    m.d.advance(1.0);
    EXPECT_EQ(m.d.top_class(), "MainScreen");
    EXPECT_EQ(Selected_Level, -1);
  }
}

TEST(LevelMap, PathParticleWalksItsFifteenPointsAndRests) {
  Map m(kShuffled);
  eng::ParticleSystem* p = m.map->Path_Particle;
  ASSERT_EQ(p->parent(), m.thumb(7));
  const auto& pts = LevelScreen::Path_Points;
  EXPECT_EQ(p->position(), pts[0]);

  m.d.advance(1.0);  // the idle animations start
  for (std::size_t i = 1; i < pts.size(); ++i) {
    m.d.advance(0.5);
    EXPECT_NEAR(p->position().x, pts[i].x, 0.5f) << "point " << i;
    EXPECT_NEAR(p->position().y, pts[i].y, 0.5f) << "point " << i;
    EXPECT_TRUE(p->active());
    m.d.advance(0.51);
  }
  m.d.advance(0.1);
  EXPECT_EQ(p->position(), pts[0]);
  EXPECT_FALSE(p->active());
  EXPECT_EQ(m.map->Path_Counter, 1);
  m.d.advance(4.0);
  EXPECT_TRUE(p->active());  // the next lap
}

// What a player does: launch, title, map, a level (a stand-in until it is built), and back home.
TEST(LevelMap, FromLaunchToALevelAndBackToTheTitle) {
  Temp_Folder files;
  Driver d(Screens_Options(files));
  ASSERT_TRUE(d.launch());
  d.advance(6.5);
  ASSERT_EQ(d.top_class(), "MainScreen");
  d.advance(3.0);
  d.tap(d.member(&MainScreen::Play_Btn));
  d.advance(2.5);
  ASSERT_EQ(d.top_class(), "LevelScreen");

  auto* map = d.find<LevelScreen>();
  d.tap(map->Level_Thumbs[6]);
  d.advance(2.5);
  EXPECT_EQ(d.top_class(), "Decoration_View");
  // A built level's back key opens its exit popup, where yes leads back to the map; a stand-in
  // goes back at once.
  d.press_back();
  d.advance(1.0);
  auto huds = d.find_kind("Setting_Panel");
  if (!huds.empty()) d.tap(static_cast<Setting_Panel*>(huds[0])->Yes_Btn->world_box().center());
  d.advance(2.5);
  ASSERT_EQ(d.top_class(), "LevelScreen");
  EXPECT_EQ(Selected_Level, 0);
  d.press_back();
  d.advance(1.0);
  EXPECT_EQ(d.top_class(), "MainScreen");
}
