// The loading screen in its two roles: the launch screen that leads to the title screen, and
// the hand-over screen that shows ads and then starts the next level's scene.
#include "screens/Loading_Screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/ui/progress_bar.h"
#include "support/driver.h"

namespace {

std::vector<std::string> names(const std::vector<RecordingHost::Call>& calls, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < calls.size(); ++i) out.push_back(calls[i].method);
  return out;
}

const std::vector<host::Value> kZeroRect{0, 0, 0, 0};

TEST(LoadingLaunch, TitleBouncesWhileTheBarFillsThenTheTitleScreenFollows) {
  Driver d;
  Selected_Level = 7;  // whatever it holds, the first loading screen leads to the title screen
  ASSERT_TRUE(d.launch());
  Loading_Screen* ls = d.find<Loading_Screen>();
  ASSERT_NE(ls, nullptr);
  EXPECT_TRUE(First_Time_Enter);
  EXPECT_FLOAT_EQ(Second_CNT, 0.0f);
  EXPECT_TRUE(ls->Title_Sprite->visible());
  EXPECT_FALSE(ls->Loading_Text->visible());
  EXPECT_FALSE(ls->More_Games_Btn->visible());
  EXPECT_FALSE(ls->Icon_Frame->visible());
  EXPECT_EQ(ls->Loading_Layer->scale_x(), Max_ScaleX);
  EXPECT_EQ(ls->Loading_Layer->scale_y(), Max_ScaleY);

  // No ads at launch: only the icon ad is cleared.
  ASSERT_EQ(names(d.host().calls), std::vector<std::string>{"showIconAd"});
  EXPECT_EQ(d.host().calls[0].args, kZeroRect);

  d.advance(0.5);
  EXPECT_GT(ls->Title_Sprite->y(), 650.0f);  // in the air
  EXPECT_NEAR(ls->Title_Sprite->rotation(), 10.0f, 0.5f);
  d.advance(2.0);
  EXPECT_NEAR(ls->Loading_Bar->percentage(), 50.0f, 1.0f);
  // A tap where a hidden button would be does nothing.
  d.tap(100, 150);
  d.tap(-400, 150);
  EXPECT_EQ(d.host().count("moreApps"), 0u);
  EXPECT_TRUE(d.sounds().empty());

  d.advance(2.4);
  EXPECT_EQ(d.top_class(), "Loading_Screen");
  d.advance(0.2);
  EXPECT_EQ(d.top_class(), "MainScreen");
  // The title screen makes its own calls after this one.
  ASSERT_GE(d.host().calls.size(), 2u);
  EXPECT_EQ(d.host().calls[1].method, "rectangleBannerHide");
  EXPECT_EQ(d.host().count("interstitialAd"), 0u);
  d.advance(2.0);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"MainScreen"});
}

// A hand-over screen is any loading screen after the first of the run.
void start_hand_over(Driver& d) {
  First_Time_Enter = true;
  d.start("Loading_Screen");
}

TEST(LoadingHandOver, AdsWhileTheBarFillsThenInterstitialAndTheMinigameMenu) {
  Driver d;
  d.host().answer("isIconLoaded", std::string("YES"));
  d.host().answer("bannerHeight", std::string("50"));
  Selected_Level = 7;
  Minigame_Level = 0;  // leaving a minigame
  Second_CNT = 300.0f;
  start_hand_over(d);
  Loading_Screen* ls = d.find<Loading_Screen>();
  ASSERT_NE(ls, nullptr);
  EXPECT_FLOAT_EQ(Second_CNT, 0.0f);
  EXPECT_FALSE(ls->Title_Sprite->visible());
  EXPECT_TRUE(ls->Loading_Text->visible());
  EXPECT_TRUE(ls->More_Games_Btn->visible());
  EXPECT_EQ(ls->More_Games_Btn->position(), (eng::Vec2{100, 150}));
  EXPECT_EQ(names(d.host().calls),
            (std::vector<std::string>{"showIconAd", "showRectangleBanner", "hideBanner", "showIconAd"}));
  EXPECT_EQ(d.host().calls[1].args, std::vector<host::Value>{5});

  d.advance(0.15);
  EXPECT_TRUE(ls->Icon_Frame->visible());
  ASSERT_EQ(names(d.host().calls, 4),
            (std::vector<std::string>{"isIconLoaded", "bannerHeight", "showIconAd"}));
  // (320, 150 + 13), 105 x 120, on a 640 x 1136 screen.
  EXPECT_EQ(d.host().calls[6].args, (std::vector<host::Value>{267, 103, 105, 120}));

  d.advance(4.7);  // 4.85 s
  EXPECT_FALSE(ls->Icon_Frame->visible());
  EXPECT_EQ(d.host().calls.back().args, kZeroRect);
  EXPECT_EQ(d.top_class(), "Loading_Screen");
  const std::size_t before = d.host().calls.size();
  d.advance(0.2);
  // The hand-over's own calls come first; the menu then makes its own.
  std::vector<std::string> after = names(d.host().calls, before);
  after.resize(std::min<std::size_t>(after.size(), 2));
  EXPECT_EQ(after, (std::vector<std::string>{"interstitialAd", "rectangleBannerHide"}));
  EXPECT_EQ(d.top_class(), "Minigame_LevelScreen");
}

TEST(LoadingHandOver, LevelTableChoosesTheNextScene) {
  struct Case {
    int selected, minigame;
    const char* scene;
  };
  const Case cases[] = {
      {0, -1, "LevelScreen"},         {1, -1, "BreakFast_View"},
      {2, -1, "Redy_View"},           {3, -1, "School_View"},
      {4, -1, "Bus_Outside_View"},    {5, -1, "Cafeteria"},
      {6, -1, "Decoration_View"},     {7, 1, "Popit_View"},
      {7, 2, "Dot_Connect"},          {7, 3, "MatchPuzzle_View"},
      {7, 4, "FindTheDifferent"},     {7, 5, "PaintSelection_View"},
      {7, 6, "FoodCollect_View"},     {7, -1, "Minigame_LevelScreen"},
      {7, 9, "Minigame_LevelScreen"}, {8, -1, "Sleeping_View"},
      {9, -1, "WakeUp_View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    EXPECT_EQ(Level_First_Scene(c.selected, c.minigame), c.scene);
  }
  // End to end for a level and for the map.
  for (const Case& c : {cases[0], cases[9]}) {
    SCOPED_TRACE(c.scene);
    Driver d;
    Selected_Level = c.selected;
    Minigame_Level = c.minigame;
    start_hand_over(d);
    d.advance(5.05);
    EXPECT_EQ(d.top_class(), c.scene);
  }
}

TEST(LoadingHandOver, UnknownLevelStaysAfterTheInterstitial) {
  for (int level : {-1, 10, 42}) {
    SCOPED_TRACE(level);
    Driver d;
    Selected_Level = level;
    start_hand_over(d);
    d.advance(8.0);
    EXPECT_EQ(d.top_class(), "Loading_Screen");
    EXPECT_EQ(d.host().count("interstitialAd"), 1u);
    EXPECT_EQ(d.scene_history(), std::vector<std::string>{"Loading_Screen"});
  }
}

TEST(LoadingHandOver, IconAdNeedsALoadedIconAndABannerOfAtLeast21) {
  struct Case {
    const char* loaded;
    const char* height;
    bool shown;
  };
  const Case cases[] = {
      {"YES", "21", true},
      {"YES", "20", false},
      {"NO", "50", false},
      {"YES", "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loaded) + " " + c.height);
    Driver d;
    d.host().answer("isIconLoaded", std::string(c.loaded));
    d.host().answer("bannerHeight", std::string(c.height));
    start_hand_over(d);
    d.advance(0.2);
    EXPECT_EQ(d.find<Loading_Screen>()->Icon_Frame->visible(), c.shown);
    // Cleared at start and by LO_Show_Box_Ad, then once more when shown.
    EXPECT_EQ(d.host().count("showIconAd"), c.shown ? 3u : 2u);
  }
}

TEST(LoadingHandOver, MoreGamesButtonOpensThePageOncePerPress) {
  Driver d;
  start_hand_over(d);
  Loading_Screen* ls = d.find<Loading_Screen>();
  d.advance(0.5);
  d.tap(ls->More_Games_Btn);
  EXPECT_EQ(d.sounds(), std::vector<std::string>{"Tap_Button.mp3"});
  d.advance(0.1);
  EXPECT_LT(ls->More_Games_Btn->scale(), 1.0f);
  d.tap(ls->More_Games_Btn);  // pressed while it animates: ignored
  d.advance(0.3);
  EXPECT_EQ(d.host().count("moreApps"), 1u);
  d.tap(ls->More_Games_Btn);  // the 1 s pause after the page opened
  EXPECT_EQ(d.sounds().size(), 1u);
  d.advance(1.1);
  d.tap(ls->More_Games_Btn);
  d.advance(0.4);
  EXPECT_EQ(d.host().count("moreApps"), 2u);
  EXPECT_EQ(d.sounds().size(), 2u);
}

TEST(LoadingHandOver, OpenPopupFlagSilencesTheMoreGamesButton) {
  Driver d;
  PopupOpen = true;  // left through the level-complete popup
  start_hand_over(d);
  d.tap(d.find<Loading_Screen>()->More_Games_Btn);
  d.advance(1.0);
  EXPECT_EQ(d.host().count("moreApps"), 0u);
  EXPECT_TRUE(d.sounds().empty());
}

TEST(LoadingHandOver, MoreGamesButtonAnswersWhereItIsDrawnOnATallScreen) {
  Driver::Options o;
  o.device = {1080, 2340};
  Driver d(o);
  d.launch();  // the fitting; the launch screen itself is replaced below
  start_hand_over(d);
  Loading_Screen* ls = d.find<Loading_Screen>();
  ASSERT_LT(Max_ScaleY, 0.9f);
  // Where the finger sees the button: its box through the compensated layer.
  const eng::Vec2 seen = ls->More_Games_Btn->world_box().center();
  EXPECT_GT(seen.y, 200.0f);
  d.tap(seen);
  d.advance(0.4);
  EXPECT_EQ(d.host().count("moreApps"), 1u);
}

TEST(LoadingHandOver, LoadingTextPlaysItsFrames) {
  Driver d;
  start_hand_over(d);
  Loading_Screen* ls = d.find<Loading_Screen>();
  // Four rounds of 0.18 s frames from whichever "LD_Loading_%d.png" pictures exist.
  EXPECT_TRUE(ls->Loading_Text->is_running_action());
  d.advance(3.0);
  EXPECT_FALSE(ls->Loading_Text->is_running_action());
}

}  // namespace
