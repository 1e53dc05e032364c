// The back key opens the exit popup while the settings popup is still closing: the exit popup
// stays in charge (PopupOpen set, its rectangle ad kept).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "kit/Setting_Panel.h"
#include "screens/MainScreen.h"
#include "support/driver.h"

namespace {

TEST(HudPopups, ExitOpenedDuringTheSettingsCloseKeepsPopupOpen) {
  Driver d;
  Selected_Level = 9;
  d.start("WakeUp_View");
  d.advance(1.5);
  Setting_Panel* hud = WKPV_STN.get();
  ASSERT_NE(hud, nullptr);
  d.tap(hud->Settings_Btn);
  d.advance(1.5);
  ASSERT_TRUE(hud->Settings_Open);
  d.tap(hud->Close_Btn);
  d.advance(0.45);  // the close bounce is over, the plate is still shrinking
  ASSERT_FALSE(hud->Settings_Open);
  d.press_back();
  d.advance(0.1);
  ASSERT_TRUE(hud->Exit_Open);
  const std::size_t calls = d.host_calls().size();
  d.advance(2.0);
  EXPECT_TRUE(hud->Exit_Open);
  EXPECT_TRUE(PopupOpen);
  const auto later = d.host_calls();
  EXPECT_EQ(std::count(later.begin() + static_cast<long>(calls), later.end(), "rectangleBannerHide"), 0);
}

}  // namespace

namespace {

// After play on the title screen the HUD is done: the back key and the settings button open
// nothing during the second before the level map comes, so the map inherits no PopupOpen.
TEST(HudPopups, NothingOpensOnceTheTitleScreenIsLeaving) {
  Driver d;
  ASSERT_TRUE(d.launch());
  d.advance(9.0);
  ASSERT_EQ(d.top_class(), "MainScreen");
  auto* title = d.find<MainScreen>();
  ASSERT_NE(title, nullptr);
  Setting_Panel* hud = MS_STN.get();
  ASSERT_NE(hud, nullptr);
  d.tap(title->Play_Btn);
  d.advance(0.2);
  d.press_back();
  d.tap(hud->Settings_Btn);
  d.advance(0.5);
  EXPECT_FALSE(hud->Exit_Open);
  EXPECT_FALSE(hud->Settings_Open);
  EXPECT_FALSE(PopupOpen);
  d.advance(2.5);
  EXPECT_EQ(d.top_class(), "LevelScreen");
  EXPECT_FALSE(PopupOpen);
}

}  // namespace

namespace {

// A close-up that ends while its exit popup is open takes the popup with it: the hub beneath
// comes back with PopupOpen clear, so the child can go on.
TEST(HudPopups, CloseUpEndingUnderItsPopupFreesTheHub) {
  Driver d;
  Selected_Level = 9;
  d.start("Bathroom_View");
  d.advance(1.0);
  d.stage().push(Make_Scene("Toiletzoom_View"), eng::Transition::Fade, 0.5f);
  d.advance(2.0);
  d.press_back();
  d.advance(0.2);
  ASSERT_TRUE(TOLTZV_STN->Exit_Open);
  ASSERT_TRUE(PopupOpen);
  d.stage().pop();  // as the close-up's own timer does when its work is finished
  d.advance(0.1);
  EXPECT_EQ(d.top_class(), "Bathroom_View");
  EXPECT_FALSE(PopupOpen);
}

}  // namespace

namespace {

// A scene that leaves with its exit popup open is destroyed only when its transition ends; by
// then the next scene's popup may hold PopupOpen, and the leaving HUD must not clear it.
TEST(HudPopups, ALeavingHudDoesNotClearTheFlagTheNextScenesPopupHolds) {
  Driver d;
  Selected_Level = 9;
  d.start("WakeUp_View");
  d.advance(1.5);
  Setting_Panel* old_hud = WKPV_STN.get();
  ASSERT_NE(old_hud, nullptr);
  d.press_back();
  d.advance(1.0);
  ASSERT_TRUE(old_hud->Exit_Open);
  ASSERT_TRUE(PopupOpen);
  d.stage().replace(Make_Scene("MainScreen"), eng::Transition::Fade, 1.0f);
  Setting_Panel* title_hud = MS_STN.get();
  ASSERT_NE(title_hud, nullptr);
  EXPECT_FALSE(PopupOpen);  // a new HUD starts with no popup
  d.advance(0.2);
  title_hud->Open_Exit_Popup();  // as the back key would, on the scene that now shows
  ASSERT_TRUE(title_hud->Exit_Open);
  d.advance(1.5);  // the transition is over and the leaving scene is gone
  EXPECT_EQ(WKPV_STN.get(), nullptr);
  EXPECT_EQ(d.top_class(), "MainScreen");
  EXPECT_TRUE(PopupOpen);
  // The title's own popup still clears it when it closes.
  title_hud->Close_Exit_Popup();
  d.advance(1.0);
  EXPECT_FALSE(PopupOpen);
}

}  // namespace

namespace {

// A hub whose pending actions push a close-up while its exit popup is open: the close-up's HUD
// starts with PopupOpen clear, and when the close-up pops the hub's popup, still up, holds it
// again, so taps do not pass under it.
TEST(HudPopups, AHubBackFromACloseUpWithItsPopupUpHoldsTheFlagAgain) {
  Driver d;
  Selected_Level = 9;
  d.start("Bathroom_View");
  d.advance(1.5);
  Setting_Panel* hub_hud = BTHRMV_STN.get();
  ASSERT_NE(hub_hud, nullptr);
  d.press_back();
  d.advance(1.0);
  ASSERT_TRUE(hub_hud->Exit_Open);
  d.stage().push(Make_Scene("Toiletzoom_View"), eng::Transition::Fade, 0.5f);
  d.advance(1.0);
  EXPECT_FALSE(PopupOpen);  // the close-up has no popup open
  d.stage().pop();
  d.advance(0.1);
  EXPECT_EQ(d.top_class(), "Bathroom_View");
  EXPECT_TRUE(hub_hud->Exit_Open);
  EXPECT_TRUE(PopupOpen);
  hub_hud->Close_Exit_Popup();
  d.advance(1.0);
  EXPECT_FALSE(PopupOpen);
}

}  // namespace
