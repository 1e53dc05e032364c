// The whole cafeteria level by the hints, on the design screen and on a taller and a wider one:
// from the level map's cafeteria picture, five children served (the fifth one's drink made in the
// juice close-up), the done button, the level-complete popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/ui/image_button.h"
#include "kit/Setting_Panel.h"
#include "levels/cafeteria/Cafeteria.h"
#include "screens/LevelScreen.h"
#include "support/driver.h"
#include "tests/game/cafeteria_play.h"

namespace {

class CafeteriaLevel : public ::testing::TestWithParam<eng::Size> {};

TEST_P(CafeteriaLevel, FromTheMapToTheLevelCompleteByTheHints) {
  Driver::Options options;
  options.device = GetParam();
  Driver d(options);
  d.start("LevelScreen");
  d.advance(0.5);
  LevelScreen* map = d.find<LevelScreen>();
  ASSERT_NE(map, nullptr);
  d.tap(map->Level_Thumbs[5]);
  d.advance(1.1);
  ASSERT_EQ(d.top_class(), "Cafeteria");
  EXPECT_EQ(Selected_Level, 5);
  Cafeteria* v = d.find<Cafeteria>();
  ASSERT_NE(v, nullptr);

  for (int n = 1; n <= 5; ++n) ASSERT_TRUE(cafeteria::Serve_Customer(d, v)) << "customer " << n;
  Setting_Panel* hud = CA_STN.get();
  d.advance(1.0);
  ASSERT_EQ(hud->Done_Btn->opacity(), 255);
  // The done button is pressed where it shows on this screen.
  d.tap(hud->Done_Btn);
  d.advance(2.6);
  EXPECT_TRUE(hud->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Cafeteria"});
  const std::vector<std::string> history = d.scene_history();
  EXPECT_EQ(std::count(history.begin(), history.end(), "Juice_View"), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, CafeteriaLevel,
                         ::testing::Values(eng::Size{640, 1136}, eng::Size{1080, 2340},
                                           eng::Size{1536, 2048}),
                         [](const ::testing::TestParamInfo<eng::Size>& i) {
                           return std::to_string(static_cast<int>(i.param.w)) + "x" +
                                  std::to_string(static_cast<int>(i.param.h));
                         });

}  // namespace
