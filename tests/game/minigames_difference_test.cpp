// Find the difference: ten spots found by tapping either copy of the picture, the countdown and
// its penalties, the hint, and the complete and failed popups with their buttons.
#include <gtest/gtest.h>

#include <set>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/label.h"
#include "engine/ui/particles.h"
#include "minigames/FindTheDifferent.h"
#include "support/driver.h"
#include "tests/game/minigames_play.h"

namespace {

using namespace minigames;

// One game on a chosen picture.
struct Game {
  Driver d;
  FindTheDifferent* view = nullptr;

  explicit Game(int picture) {
    Selected_Level = 7;
    Minigame_Level = 4;
    FIRST_IDX = 100;
    FTD_LEVEL_INDEX = picture;
    d.start("FindTheDifferent");
    view = d.find<FindTheDifferent>();
    d.step();
  }
  eng::Vec2 Spot(int k, bool top) const {
    const auto& circles = top ? view->Top_Circles : view->Bottom_Circles;
    return circles[static_cast<std::size_t>(k)]->world_box().center();
  }
  std::string Clock() const { return view->Time_Label->text(); }
  // A tap on the picture away from every spot, display and button.
  void Wrong_Tap() { d.tap(320, 30); }
};

TEST(Difference, EveryPictureIsPlayedToTheCompletePopupAndOnToTheOther) {
  for (int picture : {1, 2}) {
    SCOPED_TRACE("picture " + std::to_string(picture));
    Game g(picture);
    ASSERT_NE(g.view, nullptr);
    Driver& d = g.d;
    FindTheDifferent* view = g.view;
    EXPECT_EQ(view->Scene_Bg->picture(), "Find_The_Diff_Bg_" + std::to_string(picture) + ".png");
    EXPECT_EQ(view->Game_State, 0);
    EXPECT_EQ(g.Clock(), "03:00");
    EXPECT_EQ(view->Found_Label->text(), "0");
    EXPECT_EQ(d.host().count("Screen_View_Name"), 0u);

    for (int k = 0; k < 10; ++k) {
      SCOPED_TRACE("spot " + std::to_string(k));
      const std::size_t sounds = d.sounds().size();
      // Either copy of the picture will do.
      d.tap(g.Spot(k, k % 2 == 0));
      EXPECT_TRUE(view->Top_Circles[static_cast<std::size_t>(k)]->visible());
      EXPECT_TRUE(view->Bottom_Circles[static_cast<std::size_t>(k)]->visible());
      EXPECT_EQ(view->Found_Label->text(), std::to_string(k + 1));
      EXPECT_FALSE(d.engine().input().enabled());
      d.advance(0.45);
      EXPECT_EQ(Praise_Marked(d.sounds_since(sounds)),
                (std::vector<std::string>{"Tap_Button.mp3", "praise", "tool_particle.mp3"}));
      d.advance(0.1);
      if (k < 9) {
        EXPECT_TRUE(d.engine().input().enabled());
      }
    }
    // The tenth opens the complete popup.
    d.advance(0.5);
    EXPECT_EQ(view->Game_State, 1);
    EXPECT_TRUE(Has(d.sounds(), "PanelIn.mp3"));
    EXPECT_FLOAT_EQ(view->Complete_Popup->scale(), Item_Scale);
    EXPECT_EQ(view->Popup_Shade->opacity(), 200);
    EXPECT_EQ(view->Fail_Popup->scale(), 0.0f);
    // The clock stops with the popup.
    const std::string stopped = g.Clock();
    d.advance(3.0);
    EXPECT_EQ(g.Clock(), stopped);

    d.tap(view->Complete_Next->world_box().center());
    d.advance(0.2);
    EXPECT_EQ(d.scene_history(), (std::vector<std::string>{"FindTheDifferent", "FindTheDifferent"}));
    EXPECT_EQ(FTD_LEVEL_INDEX, 3 - picture);
    auto* next = d.find<FindTheDifferent>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Scene_Bg->picture(), "Find_The_Diff_Bg_" + std::to_string(3 - picture) + ".png");
    EXPECT_EQ(next->Found_Label->text(), "0");
  }
}

TEST(Difference, FirstGameOfARunPicksEitherPicture) {
  std::set<int> seen;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    Driver::Options o;
    o.seed = seed;
    Driver d(o);
    ASSERT_EQ(FIRST_IDX, 1);
    d.start("FindTheDifferent");
    EXPECT_EQ(FIRST_IDX, 100);
    seen.insert(FTD_LEVEL_INDEX);
    // Later games keep the picture they are given.
    FTD_LEVEL_INDEX = 2;
    d.start("FindTheDifferent");
    EXPECT_EQ(FTD_LEVEL_INDEX, 2);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST(Difference, CountdownRunsThreeMinutesThenTheFailedPopup) {
  Game g(1);
  struct Mark {
    double at;
    const char* shows;
  };
  const Mark marks[] = {{1.0, "02:59"},   {50.0, "02:10"}, {51.0, "02:09"},  {59.0, "02:01"},
                        {60.0, "02:00"},  {61.0, "01:59"}, {120.0, "01:00"}, {121.0, "00:59"},
                        {179.0, "00:01"}, {180.0, "00:00"}};
  double now = 0.0;
  for (const Mark& m : marks) {
    g.d.advance(m.at + 0.02 - now);
    now = m.at + 0.02;
    EXPECT_EQ(g.Clock(), m.shows) << "after " << m.at << " s";
  }
  EXPECT_EQ(g.view->Game_State, 0);
  g.d.advance(0.15);
  EXPECT_EQ(g.view->Game_State, 2);
  g.d.advance(0.6);
  EXPECT_FLOAT_EQ(g.view->Fail_Popup->scale(), Item_Scale);
  EXPECT_EQ(g.view->Complete_Popup->scale(), 0.0f);
  // Spots are no longer taken.
  g.d.tap(g.Spot(0, true));
  EXPECT_FALSE(g.view->Top_Circles[0]->visible());
  g.d.advance(5.0);
  EXPECT_EQ(g.Clock(), "00:00");
}

// A wrong tap costs five seconds, or ends the minute when five or fewer are left; the displays,
// the hint and the HUD's corner are never wrong taps, nor is a spot already found.
TEST(Difference, WrongTapsAndTouchesThatCostNothing) {
  struct Case {
    const char* what;
    double play_for;  // seconds before the tap
    int tap;          // 0 wrong tap, 1 a display, 2 the corner buttons, 3 a found spot again
    const char* after_tap;
    const char* next_tick;
    int state_after_tick;
  };
  const Case cases[] = {
      {"seven seconds left", 53.0, 0, "02:02", "02:01", 0},
      {"five seconds left", 55.0, 0, "02:05", "02:00", 0},
      {"last minute, five left", 175.0, 0, "00:05", "00:00", 2},
      {"at a full minute", 60.0, 0, "01:55", "01:54", 0},
      {"the displays", 53.0, 1, "02:07", "02:06", 0},
      {"the corner buttons", 53.0, 2, "02:07", "02:06", 0},
      {"a spot found before", 53.0, 3, "02:07", "02:06", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(2);
    if (c.tap == 3) {
      g.d.tap(g.Spot(4, true));
      g.d.advance(0.6);
    }
    g.d.advance(c.play_for + 0.3 - g.d.time());
    const std::size_t sounds = g.d.sounds().size();
    const int found = g.view->Found_Count;
    switch (c.tap) {
      case 0:
        g.Wrong_Tap();
        EXPECT_EQ(g.d.sounds_since(sounds), std::vector<std::string>{"Wrong_tap.wav"});
        EXPECT_EQ(g.view->Wrong_Mark->opacity(), 255);
        EXPECT_EQ(g.view->Wrong_Mark->position(), (eng::Vec2{320, 30}));
        break;
      case 1:
        g.d.tap(g.view->Time_Display->world_box().center());
        g.d.tap(g.view->Score_Display->world_box().center());
        break;
      case 2:
        g.d.tap(g.view->Button_Areas[0]->world_box().center());
        g.d.advance(0.05);
        g.d.press_back();  // whatever the HUD opened, closed again
        g.d.advance(1.0);
        break;
      case 3:
        g.d.tap(g.Spot(4, false));
        EXPECT_EQ(g.view->Found_Count, found);
        break;
    }
    if (c.tap != 0) {
      EXPECT_FALSE(Has(g.d.sounds_since(sounds), "Wrong_tap.wav"));
    }
    if (c.tap != 2) {
      EXPECT_EQ(g.Clock(), c.after_tap);
    }
    g.d.advance(1.0);
    if (c.tap != 2) {
      EXPECT_EQ(g.Clock(), c.next_tick);
    }
    g.d.advance(0.2);
    EXPECT_EQ(g.view->Game_State, c.state_after_tick);
  }
}

TEST(Difference, HintFlashesTheFirstSpotNotFound) {
  Game g(1);
  g.d.tap(g.Spot(0, true));
  g.d.advance(0.6);
  const std::size_t sounds = g.d.sounds().size();
  g.d.tap(g.view->Hint_Button->world_box().center());
  EXPECT_EQ(g.d.sounds_since(sounds), std::vector<std::string>{"win_05.mp3"});
  EXPECT_EQ(g.view->Hint_Target, 2);
  EXPECT_TRUE(g.view->Hint_Button->is_running_action());
  const int seconds = g.view->Seconds_Left;
  g.d.advance(0.4);
  EXPECT_EQ(g.view->Hint_Particle->live_count(), 0u);
  g.d.advance(0.3);
  EXPECT_EQ(g.view->Hint_Particle->position(), g.view->Top_Circles[1]->position());
  EXPECT_GT(g.view->Hint_Particle->live_count(), 0u);
  g.d.advance(1.5);
  EXPECT_FALSE(g.view->Hint_Particle->active());
  // No penalty for asking (two ticks went by).
  EXPECT_EQ(g.view->Seconds_Left, seconds - 2);

  // With every spot found the hint only plays its sound.
  for (eng::Sprite* top : g.view->Top_Circles) top->set_tag(1);
  g.view->APPLY_ITEM_FUNCTION_CALL();
  g.d.advance(1.0);
  EXPECT_EQ(g.view->Hint_Target, 0);
  EXPECT_EQ(g.view->Hint_Particle->live_count(), 0u);
  EXPECT_EQ(g.d.sounds().back(), "win_05.mp3");
}

// The popups' buttons: menu, retry and (after a win) next.
TEST(Difference, PopupButtonsLeadOn) {
  enum class Popup { Complete, Failed };
  struct Case {
    Popup popup;
    int button;  // 0 menu, 1 retry, 2 next
    const char* scene;
    int picture_after;
  };
  const Case cases[] = {{Popup::Complete, 0, "Minigame_LevelScreen", 1},
                        {Popup::Complete, 1, "FindTheDifferent", 1},
                        {Popup::Complete, 2, "FindTheDifferent", 2},
                        {Popup::Failed, 0, "Minigame_LevelScreen", 1},
                        {Popup::Failed, 1, "FindTheDifferent", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.popup == Popup::Complete ? "complete " : "failed ") +
                 std::to_string(c.button));
    Game g(1);
    eng::Sprite* button = nullptr;
    if (c.popup == Popup::Complete) {
      for (int k = 0; k < 10; ++k) {
        g.d.tap(g.Spot(k, false));
        g.d.advance(0.6);
      }
      ASSERT_EQ(g.view->Game_State, 1);
      button = c.button == 0   ? g.view->Complete_Menu
               : c.button == 1 ? g.view->Complete_Retry
                               : g.view->Complete_Next;
    } else {
      g.d.advance(181.0);
      ASSERT_EQ(g.view->Game_State, 2);
      button = c.button == 0 ? g.view->Fail_Menu : g.view->Fail_Retry;
    }
    g.d.advance(0.5);
    const std::size_t sounds = g.d.sounds().size();
    const eng::Vec2 at = button->world_box().center();
    g.d.tap(at);
    EXPECT_EQ(g.d.sounds_since(sounds), std::vector<std::string>{"Tap_Button.mp3"});
    g.d.tap(at);  // a second tap while it leaves changes nothing
    g.d.advance(1.5);
    EXPECT_EQ(g.d.scene_history(), (std::vector<std::string>{"FindTheDifferent", c.scene}));
    EXPECT_EQ(FTD_LEVEL_INDEX, c.picture_after);
  }
}

// The tenth spot found as the clock runs out is a win, not a loss.
TEST(Difference, LastSpotInTheLastSecondWins) {
  Game g(1);
  for (int k = 0; k < 9; ++k) {
    g.d.tap(g.Spot(k, true));
    g.d.advance(0.6);
  }
  g.d.advance(179.9 - g.d.time());
  g.d.tap(g.Spot(9, true));
  g.d.advance(1.0);
  EXPECT_EQ(g.view->Game_State, 1);
  EXPECT_FLOAT_EQ(g.view->Complete_Popup->scale(), Item_Scale);
  EXPECT_EQ(g.view->Fail_Popup->scale(), 0.0f);
}

}  // namespace
