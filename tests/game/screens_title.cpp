/*
 * Plays the title screen on simulated time with taps and the back key, and checks what comes out:
 * sounds, host calls, opened pages, scene changes and button positions. The Title fixture starts
 * the scene directly; the test of the edge buttons launches the whole app once per device size and
 * goes on to the level map. Several checks read globals the running app sets, such as MS_STN and
 * Max_ScaleX, so they hold only after the screen is up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "kit/Setting_Panel.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "support/driver.h"
#include "tests/game/screens_files.h"

namespace {

// The order of the members matters: the folder must exist before the driver is built from its
// path, and it is destroyed after the driver.
struct Title {
  Temp_Folder files;
  Driver d{Screens_Options(files)};
  MainScreen* screen = nullptr;

  Title() {
    // Opening a page succeeds here without starting a browser; the tests read the engine's list of
    // opened addresses instead.
    d.engine().url().open_impl = [](const std::string&) { return true; };
    d.start("MainScreen");
    d.step();
    screen = d.find<MainScreen>();
  }
  // Counts from the start of the driver, not since the last check, so the tests compare running
  // totals.
  int count(const std::string& sound) const {
    const auto all = d.sounds();
    return static_cast<int>(std::count(all.begin(), all.end(), sound));
  }
};

}  // namespace

TEST(TitleScreen, SetsUpTheTitleStateAndItsHud) {
  Title t;
  ASSERT_NE(t.screen, nullptr);
  EXPECT_EQ(Selected_Level, -1);
  EXPECT_EQ(Direction, 2);
  ASSERT_NE(MS_STN.get(), nullptr);
  EXPECT_EQ(MS_STN->parent(), t.screen);
  EXPECT_EQ(t.d.host().calls_to("Screen_View_Name").at(0).args.at(0), host::Value(std::string("MainScreen")));
}

TEST(TitleScreen, PlayIsIgnoredForThreeSecondsThenWorksOnce) {
  Title t;
  eng::Sprite* play = t.screen->Play_Btn;
  for (double at : {1.0, 2.5, 2.9}) {
    // The listed times are absolute, while advance takes a duration, so the time already gone is
    // taken off.
    t.d.advance(at - t.d.time());
    t.d.tap(play->world_box().center());
  }
  EXPECT_EQ(t.count("Sparkle.mp3"), 0);
  EXPECT_EQ(play->tag(), -1);

  t.d.advance(3.1 - t.d.time());
  t.d.tap(play->world_box().center());
  EXPECT_EQ(t.count("Sparkle.mp3"), 1);
  EXPECT_TRUE(t.screen->Play_Particle->active());
  t.d.advance(0.1);
  t.d.tap(play->world_box().center());
  EXPECT_EQ(t.count("Sparkle.mp3"), 1);

  t.d.advance(1.3);
  t.d.advance(1.2);
  EXPECT_EQ(t.d.top_class(), "LevelScreen");
  EXPECT_EQ(t.d.scene_history(), (std::vector<std::string>{"MainScreen", "LevelScreen"}));
}

// Each bounce of more games or privacy reaches the host or the browser exactly once.
TEST(TitleScreen, MoreGamesAndPrivacyActOncePerBounce) {
  struct Case {
    const char* what;
    bool privacy;
    std::string address;  // the privacy setting ("" = unset)
    int host_calls;       // moreApps per bounce
    int opened;           // pages opened per bounce
  };
  const Case cases[] = {
      {"more games", false, "", 1, 0},
      {"privacy page", true, "https://tobrella.example/privacy", 0, 1},
      {"privacy unset", true, "", 0, 0},
      {"privacy not a web address", true, "file:///etc/passwd", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Title t;
    // Set after the screen has started and run a step, so the address must still be picked up at
    // this point.
    if (!c.address.empty()) t.d.settings().set_text(kPrivacy_URL_Key, c.address);
    eng::Sprite* button = c.privacy ? t.screen->Privacy_Btn : t.screen->More_Games_Btn;
    t.d.advance(3.5);
    for (int bounce = 1; bounce <= 2; ++bounce) {
      t.d.tap(button->world_box().center());
      t.d.advance(0.1);
      t.d.tap(button->world_box().center());  // during the bounce: ignored
      t.d.advance(0.4);
      t.d.tap(button->world_box().center());  // touches are off for a second: ignored
      t.d.advance(0.6);
      // Both counts are totals, hence the product: after the second bounce, one call per bounce
      // makes two.
      EXPECT_EQ(static_cast<int>(t.d.host().count("moreApps")), c.host_calls * bounce);
      EXPECT_EQ(static_cast<int>(t.d.engine().url().opened.size()), c.opened * bounce);
    }
    // Six taps were made, three per bounce, but only the first of each three may sound.
    EXPECT_EQ(t.count("Tap_Button.mp3"), 2);
    if (c.privacy && c.address.empty()) {
      EXPECT_TRUE(t.d.logged("no privacy-policy address set (setting Privacy_URL)"));
    }
  }
}

// The bus drives off once without a horn, then keeps passing; the horn sounds on every second pass.
TEST(TitleScreen, HornOnEverySecondLaterPass) {
  Title t;
  eng::Sprite* bus = t.screen->Title_Bus;
  std::vector<bool> horn_per_pass;
  float last_x = bus->x();
  int horns = 0;
  while (t.d.time() < 90.0) {
    t.d.step();
    const int now = t.count("Bus_Horn.mp3");
    // The bus moves back by more than 1000 units in one step only when it is put back to its
    // start, which closes a pass. A horn belongs to the pass in which the count grew.
    if (bus->x() < last_x - 1000.0f) {
      horn_per_pass.push_back(now > horns);
      horns = now;
    }
    last_x = bus->x();
  }
  // Sounds counted after the last closed pass would belong to no entry, so the pass still under
  // way at 90 s must not have sounded yet.
  EXPECT_EQ(t.count("Bus_Horn.mp3"), horns);
  ASSERT_GE(horn_per_pass.size(), 6u);
  for (std::size_t i = 0; i < horn_per_pass.size(); ++i) {
    EXPECT_EQ(horn_per_pass[i], i % 2 == 1) << "pass " << i;
  }
}

TEST(TitleScreen, BackKeyOpensTheExitPopupWhoseYesEndsTheApp) {
  Title t;
  t.d.advance(1.0);
  t.d.press_back();
  t.d.advance(1.0);
  Setting_Panel* hud = MS_STN.get();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->Exit_Open);
  t.d.tap(hud->Yes_Btn->world_box().center());
  t.d.advance(1.0);
  EXPECT_TRUE(t.d.stage().ended());
}

// The corner buttons keep the same distance from their screen edge on any screen shape.
TEST(TitleScreen, EdgeButtonsHugTheirEdgeOnEveryScreen) {
  const eng::Size screens[] = {{640, 1136}, {1080, 1920}, {1080, 2340}, {1536, 2048}};
  for (const eng::Size& s : screens) {
    SCOPED_TRACE(std::to_string(static_cast<int>(s.w)) + "x" + std::to_string(static_cast<int>(s.h)));
    Temp_Folder files;
    Driver::Options o = Screens_Options(files);
    o.device = s;
    Driver d(o);
    ASSERT_TRUE(d.launch());
    d.advance(6.5);
    auto* title = d.find<MainScreen>();
    ASSERT_NE(title, nullptr);
    for (eng::Sprite* b : {title->More_Games_Btn, title->Privacy_Btn}) {
      // The distance scales with the screen: at a Max_ScaleX of 0.8 the centre lies at x = 600,
      // since 40 / 0.8 = 50.
      EXPECT_NEAR((640.0f - b->world_box().center().x) / Max_ScaleX, 50.0f, 0.1f);
    }
    // The HUD's settings button heads the same column, and it is as wide as it is tall on the
    // screen (its picture is square), not stretched with the screen.
    ASSERT_NE(MS_STN.get(), nullptr);
    const eng::Rect gear = MS_STN->Settings_Btn->world_box();
    EXPECT_NEAR(gear.center().x, title->Privacy_Btn->world_box().center().x, 0.5f);
    // Boxes are in 640 by 1136 units, stretched separately on each axis. On 1080x2340 the factors
    // are about 1.69 and 2.06, so a box 61 wide and 50 high shows as about 103 by 103 pixels.
    EXPECT_NEAR(gear.size.w * s.w / 640.0f, gear.size.h * s.h / 1136.0f, 1.0f);
    d.advance(3.0);
    d.tap(title->Play_Btn);
    d.advance(2.5);
    auto* map = d.find<LevelScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_NEAR(map->Back_Btn->world_box().center().x / Max_ScaleX, 50.0f, 0.1f);
  }
}
