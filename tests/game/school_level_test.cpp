// The whole school level by the hints, on the design screen and on a taller and a wider one:
// from the level map's school picture through the gate and the classroom to the level-complete
// popup. The scenes compensate the stretch; the hints and the touches stay in design units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/ui/image_button.h"
#include "kit/Setting_Panel.h"
#include "levels/school/ClassRoom_View.h"
#include "screens/LevelScreen.h"
#include "support/driver.h"
#include "tests/game/school_play.h"

namespace {

class SchoolLevel : public ::testing::TestWithParam<eng::Size> {};

TEST_P(SchoolLevel, FromTheMapToTheLevelCompleteByTheHints) {
  Driver::Options options;
  options.device = GetParam();
  Driver d(options);
  d.start("LevelScreen");
  d.advance(0.5);
  LevelScreen* map = d.find<LevelScreen>();
  ASSERT_NE(map, nullptr);
  d.tap(map->Level_Thumbs[3]);
  d.advance(1.1);
  ASSERT_EQ(d.top_class(), "School_View");

  std::vector<std::string> seen;
  auto middle = [] { return school::Hot(school::Middle); };
  ASSERT_TRUE(school::Play(
      d, [&] { return d.top_class() == "ClassRoom_View"; }, middle, 20.0, &seen))
      << morning::Joined(seen);
  EXPECT_EQ(seen.size(), 1u);  // one tap on the gate
  d.advance(0.6);
  ClassRoom_View* v = d.find<ClassRoom_View>();
  Setting_Panel* hud = CLSRMV_STN.get();
  ASSERT_TRUE(v && hud);
  auto hot = [v]() -> school::Hot {
    if (v->Step_CNT == ClassRoom_View::kMop)
      return [](const eng::Rect& b) { return eng::Vec2{b.min_x() + 50.0f, b.min_y() + 25.0f}; };
    return school::Middle;
  };
  seen.clear();
  ASSERT_TRUE(school::Play(
      d, [&] { return hud->Complete_Shown; }, hot, 240.0, &seen))
      << "stuck at step " << v->Step_CNT << " after " << morning::Joined(seen);
  // Ten pieces and three tools, each taken once.
  EXPECT_EQ(seen.size(), 13u) << morning::Joined(seen);
  d.advance(1.5);
  EXPECT_TRUE(PopupOpen);
  EXPECT_EQ(Selected_Level, 3);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"ClassRoom_View"});
}

INSTANTIATE_TEST_SUITE_P(Screens, SchoolLevel,
                         ::testing::Values(eng::Size{640, 1136}, eng::Size{1080, 2340},
                                           eng::Size{1536, 2048}),
                         [](const ::testing::TestParamInfo<eng::Size>& i) {
                           return std::to_string(static_cast<int>(i.param.w)) + "x" +
                                  std::to_string(static_cast<int>(i.param.h));
                         });

}  // namespace
