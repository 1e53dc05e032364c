// The minigame menu: the thumbnails pop in, a tap starts that minigame (through the loading
// screen when an ad is due), and the back button or key leads to the level map.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "kit/Setting_Panel.h"
#include "minigames/Minigame_LevelScreen.h"
#include "screens/LevelScreen.h"
#include "support/driver.h"
#include "tests/game/minigames_play.h"

namespace {

using namespace minigames;

struct Menu_Test : ::testing::Test {
  Driver d;
  Minigame_LevelScreen* menu = nullptr;

  void SetUp() override {
    Selected_Level = 7;
    Minigame_Level = -1;
    d.start("Minigame_LevelScreen");
    menu = d.find<Minigame_LevelScreen>();
    ASSERT_NE(menu, nullptr);
  }
  eng::ImageButton* thumb(int n) const { return menu->Minigame_Thumbs[static_cast<std::size_t>(n - 1)]; }
};

TEST_F(Menu_Test, ThumbnailsPopInThenATapStartsThatMinigame) {
  EXPECT_EQ(d.host().calls_to("Screen_View_Name").back().args.at(0),
            host::Value(std::string("Minigame_LevelScreen")));
  EXPECT_FALSE(d.engine().input().enabled());
  for (int n = 1; n <= 6; ++n) {
    EXPECT_FALSE(thumb(n)->visible());
    EXPECT_FALSE(thumb(n)->enabled());
    EXPECT_FLOAT_EQ(thumb(n)->scale(), 0.2f);
    EXPECT_EQ(thumb(n)->tag(), n);
  }

  // From 0.5 s one thumbnail every 0.25 s, each with its sound, grown to full size in 1 s.
  d.advance(0.5 + 0.125);
  std::size_t sounds = 0;
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("thumbnail " + std::to_string(n));
    EXPECT_TRUE(thumb(n)->visible());
    if (n < 6) {
      EXPECT_FALSE(thumb(n + 1)->visible());
    }
    EXPECT_EQ(Count(d.sounds(), "Button_Scale.mp3"), n);
    if (n < 6) d.advance(0.25);
  }
  d.advance(0.1);  // 1.975 s
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(0.05);
  ASSERT_TRUE(d.engine().input().enabled());
  for (int n = 1; n <= 6; ++n) EXPECT_TRUE(thumb(n)->enabled());
  d.advance(0.8);
  EXPECT_FLOAT_EQ(thumb(6)->scale(), Item_Scale);

  // One thumbnail at a time wiggles.
  d.advance(0.5);
  int wiggling = 0;
  for (int n = 1; n <= 6; ++n) wiggling += thumb(n)->rotation() != 0.0f ? 1 : 0;
  EXPECT_EQ(wiggling, 1);

  sounds = d.sounds().size();
  d.tap(thumb(3));
  EXPECT_EQ(Minigame_Level, 3);
  EXPECT_EQ(d.sounds_since(sounds), std::vector<std::string>{"Sparkle.mp3"});
  EXPECT_FALSE(d.engine().input().enabled());
  EXPECT_TRUE(menu->Select_Particle->active());
  EXPECT_EQ(menu->Select_Particle->position(), thumb(3)->position() + eng::Vec2(0.0f, -100.0f));
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(thumb(n)->rotation(), 0.0f);
    EXPECT_FALSE(thumb(n)->enabled());
    EXPECT_TRUE(thumb(n)->bright());
  }
  d.advance(1.1);
  EXPECT_EQ(d.top_class(), "Minigame_LevelScreen");
  d.advance(0.2);
  EXPECT_EQ(d.top_class(), "MatchPuzzle_View");
  EXPECT_FALSE(Has(d.scene_history(), "Loading_Screen"));
}

// Offline every thumbnail starts its own minigame; an online tap goes through the loading screen
// only when two minutes have passed since the last full-screen ad.
TEST_F(Menu_Test, EachThumbnailAndTheAdRuleChooseTheNextScene) {
  EXPECT_EQ(Minigame_LevelScreen::Minigame_Scene(1), "Popit_View");
  EXPECT_EQ(Minigame_LevelScreen::Minigame_Scene(2), "Dot_Connect");
  EXPECT_EQ(Minigame_LevelScreen::Minigame_Scene(3), "MatchPuzzle_View");
  EXPECT_EQ(Minigame_LevelScreen::Minigame_Scene(4), "FindTheDifferent");
  EXPECT_EQ(Minigame_LevelScreen::Minigame_Scene(5), "PaintSelection_View");
  EXPECT_EQ(Minigame_LevelScreen::Minigame_Scene(6), "FoodCollect_View");

  struct Case {
    int thumb;
    bool online;
    float seconds_since_ad;
    bool through_loading;
  };
  const Case cases[] = {
      {1, false, 500.0f, false}, {2, false, 500.0f, false}, {3, false, 500.0f, false},
      {4, false, 500.0f, false}, {5, false, 500.0f, false}, {6, false, 500.0f, false},
      {2, true, 119.9f, false},  {2, true, 120.0f, true},   {4, true, 900.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("thumbnail " + std::to_string(c.thumb) + (c.online ? " online " : " offline ") +
                 std::to_string(c.seconds_since_ad));
    Driver run;
    run.host().answer("isConnectedToInternet", c.online);
    First_Time_Enter = true;  // the launch screen was shown long ago
    Selected_Level = 7;
    run.start("Minigame_LevelScreen");
    auto* m = run.find<Minigame_LevelScreen>();
    ASSERT_NE(m, nullptr);
    run.advance(2.1);
    run.tap(m->Minigame_Thumbs[static_cast<std::size_t>(c.thumb - 1)]);
    run.advance(1.0);
    // The clock runs on while the menu waits; the rule reads it at the moment the scene changes,
    // so the test takes that moment over.
    m->Minigame_Thumbs[static_cast<std::size_t>(c.thumb - 1)]->stop_all_actions();
    Second_CNT = c.seconds_since_ad;
    m->Replace_Scene();
    run.advance(0.6);
    const std::string game = Minigame_LevelScreen::Minigame_Scene(c.thumb);
    EXPECT_EQ(Minigame_Level, c.thumb);
    EXPECT_EQ(run.settings().get_bool("Replace_Time"), c.through_loading);
    if (c.through_loading) {
      EXPECT_EQ(run.top_class(), "Loading_Screen");
      EXPECT_EQ(Selected_Level, 7);
      run.advance(5.1);  // the hand-over shows its ad and starts the chosen game
      EXPECT_EQ(run.host().count("interstitialAd"), 1u);
    } else {
      EXPECT_EQ(run.host().count("interstitialAd"), 0u);
    }
    EXPECT_EQ(run.top_class(), game) << Joined(run.scene_history());
  }
}

// Entered from the level map the transition switches input on before the thumbnails are up:
// they and the back button still take no touch until the menu enables them.
TEST(Menu_From_Map, EarlyTouchesDoNothing) {
  Driver d;
  d.start("LevelScreen");
  d.advance(0.5);
  d.tap(d.find<LevelScreen>()->Level_Thumbs[7]);
  ASSERT_TRUE(Wait_For(
      d, [&] { return d.top_class() == "Minigame_LevelScreen" && !d.stage().in_transition(); }, 3.0));
  auto* menu = d.find<Minigame_LevelScreen>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Selected_Level, 7);
  EXPECT_EQ(Minigame_Level, -1);
  ASSERT_TRUE(d.engine().input().enabled());
  d.advance(0.9);  // the first thumbnails have popped in
  ASSERT_TRUE(menu->Minigame_Thumbs[0]->visible());
  const std::size_t changes = d.scene_changes().size();
  d.tap(menu->Minigame_Thumbs[0]);
  d.tap(menu->Back_Btn);
  d.advance(1.0);
  EXPECT_EQ(Minigame_Level, -1);
  EXPECT_EQ(d.scene_changes().size(), changes);
  EXPECT_FALSE(menu->Back_Btn->is_running_action());
}

TEST_F(Menu_Test, PressDraggedOffAThumbnailSelectsNothing) {
  d.advance(2.1);
  const eng::Rect box = thumb(4)->world_box();
  d.touch_down(box.center());
  d.touch_move(box.center() + eng::Vec2(0.0f, box.size.h));
  d.touch_up(box.center() + eng::Vec2(0.0f, box.size.h));
  d.advance(2.0);
  EXPECT_EQ(Minigame_Level, -1);
  EXPECT_EQ(d.top_class(), "Minigame_LevelScreen");
  EXPECT_TRUE(d.engine().input().enabled());
}

// Once a game is chosen nothing else can be: not another thumbnail, the back button or the key.
TEST_F(Menu_Test, AfterAPickNothingElseStarts) {
  d.advance(2.1);
  d.tap(thumb(2));
  for (int n : {1, 3, 6}) d.tap(thumb(n));
  d.tap(menu->Back_Btn);
  d.press_back();
  EXPECT_EQ(Minigame_Level, 2);
  d.advance(2.0);
  EXPECT_EQ(d.scene_history(), (std::vector<std::string>{"Minigame_LevelScreen", "Dot_Connect"}));
}

TEST_F(Menu_Test, BackButtonAndBackKeyLeadToTheLevelMap) {
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "back key" : "back button");
    Driver run;
    Selected_Level = 7;
    run.start("Minigame_LevelScreen");
    auto* m = run.find<Minigame_LevelScreen>();
    run.advance(2.1);
    const std::size_t sounds = run.sounds().size();
    if (by_key) {
      run.press_back();
    } else {
      run.tap(m->Back_Btn);
      EXPECT_EQ(run.sounds_since(sounds), std::vector<std::string>{"Tap_Button.mp3"});
      EXPECT_TRUE(m->Back_Btn->is_running_action());
    }
    EXPECT_FALSE(run.engine().input().enabled());
    run.advance(1.0);
    EXPECT_EQ(run.scene_stack(), std::vector<std::string>{"LevelScreen"});
    EXPECT_EQ(Minigame_Level, -1);
  }
}

TEST_F(Menu_Test, AdClockRunsWhileTheMenuIsShown) {
  Second_CNT = 10.0f;
  d.advance(3.0);
  EXPECT_NEAR(Second_CNT, 13.0f, 0.05f);
}

// From inside any of the games the HUD's exit popup leads back to the menu (through the
// hand-over screen when online), and the menu no longer holds the game.
TEST(Menu_Return, ExitFromAGameLeadsBackToTheMenu) {
  struct Case {
    int thumb;
    bool online;
  };
  const Case cases[] = {{2, false}, {3, false}, {4, false}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("thumbnail " + std::to_string(c.thumb) + (c.online ? " online" : " offline"));
    Driver d;
    d.host().answer("isConnectedToInternet", c.online);
    First_Time_Enter = true;
    Selected_Level = 7;
    Second_CNT = 0.0f;  // no ad due: the menu starts the game directly
    d.start("Minigame_LevelScreen");
    d.advance(2.1);
    d.tap(d.find<Minigame_LevelScreen>()->Minigame_Thumbs[static_cast<std::size_t>(c.thumb - 1)]);
    d.advance(2.5);
    const std::string game = Minigame_LevelScreen::Minigame_Scene(c.thumb);
    ASSERT_EQ(d.top_class(), game);
    Setting_Panel* hud = nullptr;
    for (eng::Node* n : d.find_kind("Setting_Panel")) hud = static_cast<Setting_Panel*>(n);
    ASSERT_NE(hud, nullptr);
    d.press_back();
    d.advance(1.0);
    ASSERT_TRUE(hud->Exit_Open);
    d.tap(hud->Yes_Btn->world_box().center());
    d.advance(c.online ? 6.5 : 1.0);
    EXPECT_EQ(d.top_class(), "Minigame_LevelScreen") << Joined(d.scene_history());
    EXPECT_EQ(Has(d.scene_history(), "Loading_Screen"), c.online);
    EXPECT_EQ(Minigame_Level, 0);
    EXPECT_EQ(Selected_Level, 7);
  }
}

}  // namespace
