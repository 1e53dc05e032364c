// The minigames on screens taller and wider than the design: what the child sees is where the
// finger lands, and the HUD's corner (which moves with the screen's edge) is never a wrong tap.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "engine/ui/menu.h"
#include "kit/Setting_Panel.h"
#include "minigames/Dot_Connect.h"
#include "minigames/FindTheDifferent.h"
#include "minigames/MatchPuzzle_View.h"
#include "minigames/Minigame_LevelScreen.h"
#include "support/driver.h"

namespace {

bool Has_Wrong_Tap(const Driver& d) {
  for (const std::string& s : d.sounds())
    if (s == "Wrong_tap.wav") return true;
  return false;
}

class Minigame_Screens : public ::testing::TestWithParam<eng::Size> {
 protected:
  Driver::Options Device() const {
    Driver::Options o;
    o.device = GetParam();
    return o;
  }
  static void Launch(Driver& d) {
    ASSERT_TRUE(d.launch());  // the screen fitting happens at launch
    Selected_Level = 7;
  }
};

TEST_P(Minigame_Screens, EveryGameTakesTheTouchWhereItIsDrawn) {
  {
    Driver d(Device());
    Launch(d);
    ASSERT_TRUE(Max_ScaleX < 1.0f || Max_ScaleY < 1.0f);
    d.start("Minigame_LevelScreen");
    d.advance(2.1);
    auto* menu = d.find<Minigame_LevelScreen>();
    d.tap(menu->Minigame_Thumbs[3]);
    d.advance(1.8);
    EXPECT_EQ(d.top_class(), "FindTheDifferent");

    auto* ftd = d.find<FindTheDifferent>();
    ASSERT_NE(ftd, nullptr);
    d.advance(0.5);
    d.tap(ftd->Top_Circles[5]->world_box().center());
    EXPECT_EQ(ftd->Found_Count, 1);
    d.advance(0.6);
    // The HUD's corner buttons: whatever they open is closed again, and nothing costs time.
    Setting_Panel* hud = FTDV_STN.get();
    ASSERT_NE(hud, nullptr);
    for (eng::Sprite* corner : ftd->Button_Areas) {
      d.tap(corner->world_box().center());
      d.advance(1.0);
      ASSERT_TRUE(PopupOpen);
      if (hud->Settings_Open) d.tap(hud->Close_Btn);
      if (hud->Exit_Open) d.tap(hud->No_Btn->world_box().center());
      d.advance(1.0);
      EXPECT_FALSE(PopupOpen);
    }
    // A penalty always comes with its sound.
    EXPECT_FALSE(Has_Wrong_Tap(d));
  }
  {
    Driver d(Device());
    Launch(d);
    HELP_OPEN = false;
    d.start("MatchPuzzle_View");
    auto* match = d.find<MatchPuzzle_View>();
    d.advance(1.0);
    d.tap(match->Card_Pictures[4]->world_box().center());
    d.advance(0.2);
    d.tap(match->Card_Pictures[10]->world_box().center());
    d.advance(0.6);
    EXPECT_EQ(match->Score_Count, 1);
  }
  {
    Driver d(Device());
    Launch(d);
    d.start("Dot_Connect");
    auto* dots = d.find<Dot_Connect>();
    d.step();
    const eng::Vec2 one = dots->Number_Dots[1]->world_box().center();
    const eng::Vec2 two = dots->Number_Dots[2]->world_box().center();
    d.drag({one, two}, 0.5);
    EXPECT_EQ(dots->Current_Dot, 2);
    EXPECT_EQ(dots->Number_Dots[1]->tag(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Minigame_Screens,
                         ::testing::Values(eng::Size{1080.0f, 2340.0f}, eng::Size{1536.0f, 2048.0f}),
                         [](const ::testing::TestParamInfo<eng::Size>& shape) {
                           return std::to_string(static_cast<int>(shape.param.w)) + "x" +
                                  std::to_string(static_cast<int>(shape.param.h));
                         });

}  // namespace
