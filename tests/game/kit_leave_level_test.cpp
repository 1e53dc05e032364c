// Leaving a level from a close-up leaves its hub too: the player lands on a clean stack.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/menu.h"
#include "kit/Setting_Panel.h"
#include "support/driver.h"

namespace {

TEST(LeaveLevel, ExitFromACloseUpDestroysTheHubBeneath) {
  Driver d;
  Selected_Level = 9;
  d.start("Bathroom_View");
  d.advance(1.0);
  d.stage().push(Make_Scene("Toiletzoom_View"), eng::Transition::Fade, 0.5f);
  d.advance(2.0);
  ASSERT_EQ(d.scene_stack(), (std::vector<std::string>{"Bathroom_View", "Toiletzoom_View"}));
  const std::size_t nodes_with_hub = Driver::live_nodes();

  d.press_back();
  d.advance(1.0);
  Setting_Panel* hud = TOLTZV_STN.get();
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(PopupOpen);
  d.tap(hud->Yes_Btn->world_box().center());
  d.advance(3.0);

  EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"LevelScreen"}));
  EXPECT_EQ(BTHRMV_STN.get(), nullptr);  // the hub's HUD died with it
  EXPECT_LT(Driver::live_nodes(), nodes_with_hub);
}

}  // namespace
