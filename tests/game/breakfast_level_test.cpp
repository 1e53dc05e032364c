// The whole breakfast as a child plays it, from the level map to the level-complete popup: the
// bubble orders the sandwich, which is built in its kitchen scene, comes back to the table and is
// eaten; then the omelette the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "kit/Setting_Panel.h"
#include "levels/breakfast/BreakFast_View.h"
#include "screens/LevelScreen.h"
#include "support/driver.h"
#include "tests/game/breakfast_kitchen_play.h"

namespace {

using namespace breakfast;

// On a screen of the design's shape, a taller one and a wider one.
class BreakfastLevel : public ::testing::TestWithParam<eng::Size> {};

TEST_P(BreakfastLevel, FromTheMapThroughBothKitchensToTheLevelCompletePopup) {
  Driver::Options options;
  options.device = GetParam();
  Driver d(options);
  d.launch();
  d.start("LevelScreen");
  d.advance(0.5);
  d.tap(d.find<LevelScreen>()->Level_Thumbs[1]);
  d.advance(1.2);
  ASSERT_EQ(d.top_class(), "BreakFast_View");
  BreakFast_View* table = d.find<BreakFast_View>();
  d.advance(1.0);

  // Taps the bubble, then plays the kitchen scene it opens until it pops itself.
  auto order = [&](const char* kitchen) {
    Finger(d, table).Tap(Box_In(table, table->Thinking_Popup).center());
    d.advance(0.8);
    ASSERT_EQ(d.top_class(), kitchen);
  };
  auto feed = [&] {
    const Hint h = Read_Hint(d, [] { return BRKFSTV_Hand.get(); });
    ASSERT_EQ(h.kind, Hint::Slide);
    Finger f(d, table);
    f.Down(h.from);
    ASSERT_TRUE(table->Tool_Active);
    f.Move_To(h.to, 6.0f);
    f.Up();
    d.advance(4.0);
  };

  order("Sandwich_View");
  for (Sandwich_View* s = d.find<Sandwich_View>();
       d.top_class() == "Sandwich_View" && s->Step_CNT < Sandwich_View::kLayers;) {
    Place_Sandwich_Piece(d, s);
    d.advance(0.6);
  }
  d.advance(4.0);
  ASSERT_EQ(d.top_class(), "BreakFast_View");
  feed();
  EXPECT_EQ(table->Sandwich_Item->tag(), 1);

  order("Omlet_View");
  Omlet_View* o = d.find<Omlet_View>();
  Cook_Omelette_To(d, o, Omlet_View::kStove_Off);
  const Hint off = Read_Hint(d, [] { return OMLTV_Hand.get(); });
  Follow_Omelette_Hint(d, o, off);
  d.advance(4.0);
  ASSERT_EQ(d.top_class(), "BreakFast_View");
  feed();
  EXPECT_EQ(table->Omelette_Item->tag(), 1);

  // 1 s to the end of the level, 2 s to the popup.
  d.advance(2.6);
  EXPECT_TRUE(BRKFSTV_STN->Complete_Shown);
  std::vector<std::string> tops;
  for (const auto& c : d.scene_changes()) tops.push_back(c.class_name);
  EXPECT_EQ(std::vector<std::string>(tops.end() - 5, tops.end()),
            (std::vector<std::string>{"BreakFast_View", "Sandwich_View", "BreakFast_View", "Omlet_View",
                                      "BreakFast_View"}));
  EXPECT_EQ(Selected_Level, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, BreakfastLevel,
                         ::testing::Values(eng::Size{640, 1136}, eng::Size{1080, 2340},
                                           eng::Size{1536, 2048}));

}  // namespace
