// The scene HUD: layouts, the touch rows, popups, the back key, ad calls and where each
// button leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/layer.h"
#include "engine/input/touch.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "kit/Setting_Panel.h"
#include "support/driver.h"

namespace {

// A plain scene holding only a HUD, as an activity scene would add it.
Setting_Panel* Start_Hud(Driver& d, int selected_level = 3, int direction = 1) {
  // Both globals have to be set before the HUD is created, because its layout and its set of
  // buttons are worked out from them.
  Selected_Level = selected_level;
  Direction = direction;
  auto scene = std::make_unique<eng::Scene>("Hud_Test");
  eng::Layer* layer = scene->add(eng::Layer::make());
  Setting_Panel* hud = layer->add(Setting_Panel::create(), 3);
  d.start(std::move(scene));
  d.step();
  return hud;
}

std::size_t Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<std::size_t>(std::count(v.begin(), v.end(), s));
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return Count(v, s) > 0; }

// Whether `want` appears in `got` in this order (other entries may come between).
bool In_Order(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  // Walks through got once, moving on in want at each match. With got = {hideBanner, x,
  // bannerAdTop} and want = {hideBanner, bannerAdTop}, i goes 1, 1, 2 and the result is true. An
  // empty want is true for any list.
  std::size_t i = 0;
  for (const std::string& g : got)
    if (i < want.size() && g == want[i]) ++i;
  return i == want.size();
}

// Makes a list readable in a failure message; each entry is followed by a space, the last one too.
std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + " ";
  return out;
}

void Open_Settings(Driver& d, Setting_Panel* hud) {
  // Opened with a real tap, so the tap and panel sounds land in the sound list. A test that counts
  // the sounds of a later press must take its starting point after this call.
  d.tap(hud->Settings_Btn);
  d.advance(0.8);
  ASSERT_TRUE(hud->Settings_Open);
}

void Open_Exit(Driver& d, Setting_Panel* hud) {
  d.tap(hud->Level_Btn);
  d.advance(1.0);
  ASSERT_TRUE(hud->Exit_Open);
}

void Open_Complete(Driver& d, Setting_Panel* hud) {
  // Called directly because the popup has no button of its own that is pressable from the start;
  // the wait then covers the delay before it counts as shown.
  hud->Replace_LevelScreen();
  d.advance(2.0);
  ASSERT_TRUE(hud->Complete_Shown);
}

// Layouts 1 and 3 start from the left edge at x = 50, layouts 2 and 4 from the right at x = 590.
// The step then runs along the top in 1 and 2, and down the side in 3 and 4.
TEST(HudLayout, DirectionChoosesTheCorner) {
  struct Case {
    int direction;
    eng::Vec2 origin, step, next, icon;
  };
  // gW = 10.7, gH = 125.333: the button origin is cut to whole units. The side gap belongs to the
  // scene's compensated space and is not added in the HUD's own (it would push the buttons off a
  // wide screen); the height gap is.
  const Case cases[] = {
      {1, {50, 1065}, {100, 0}, {450.0f, 1065.333f}, {565, 900}},
      {2, {590, 1065}, {-100, 0}, {590.0f, 965.333f}, {85, 900}},
      {3, {50, 1065}, {0, -100}, {450.0f, 1065.333f}, {565, 900}},
      {4, {590, 1065}, {0, -100}, {490.0f, 1065.333f}, {85, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Driver d;
    // The gaps have fractions on purpose. 940 + 125.333 is 1065.333, which the origin cuts to 1065
    // while Next_Pos keeps it. They must be set before the HUD is created.
    Max_Gap_WIDTH = 10.7f;
    Max_Gap_HEIGHT = 125.333f;
    Setting_Panel* hud = Start_Hud(d, 3, c.direction);
    EXPECT_EQ(hud->Btn_Origin, c.origin);
    EXPECT_EQ(hud->Btn_Step, c.step);
    EXPECT_NEAR(hud->Next_Pos.x, c.next.x, 0.01f);
    EXPECT_NEAR(hud->Next_Pos.y, c.next.y, 0.01f);
    EXPECT_EQ(hud->Icon_Pos, c.icon);
    EXPECT_EQ(hud->Settings_Btn->position(), c.origin);
    EXPECT_EQ(hud->Level_Btn->position(), c.origin + c.step);
    // The buttons stand at whole multiples of the step from the origin: x = 50, 150 and 250 in
    // layout 1, y = 1065, 965 and 865 in layout 3.
    EXPECT_EQ(hud->Done_Btn->position(), c.origin + c.step * 2.0f);
    EXPECT_EQ(hud->Next_Btn->position(), hud->Next_Pos);
  }
}

TEST(HudLayout, StartsWithNoPopupAndTheTopBanner) {
  Driver d;
  // Stands for a flag left over from an earlier scene. The new HUD has to clear it, because its
  // buttons do nothing while a popup is said to be open.
  PopupOpen = true;
  Setting_Panel* hud = Start_Hud(d);
  EXPECT_FALSE(PopupOpen);
  EXPECT_TRUE(In_Order(d.host_calls(), {"hideBanner", "rectangleBannerHide", "bannerAdTop"}))
      << Join(d.host_calls());
  EXPECT_EQ(hud->Done_Btn->opacity(), 0);
  EXPECT_FALSE(hud->Next_Btn->visible());
  EXPECT_FALSE(hud->Icon_Frame->visible());
  EXPECT_EQ(hud->Settings_Plate->scale(), 0.0f);
  // Second_CNT counts on while the HUD lives.
  const float before = Second_CNT;
  d.advance(1.0);
  EXPECT_NEAR(Second_CNT - before, 1.0f, 0.05f);
}

TEST(HudLayout, TitleScreenHasNoHomeOrLevelButton) {
  Driver d;
  // A selected level of -1 makes the HUD build its title-screen form.
  Setting_Panel* hud = Start_Hud(d, -1);
  EXPECT_FALSE(hud->Home_Btn->visible());
  EXPECT_FALSE(hud->Level_Btn->visible());
  EXPECT_EQ(hud->Icon_Pos, eng::Vec2(92, 650));
}

// One button press. before brings the HUD into the state wanted, target picks the button, wait is
// the time allowed after the second tap, and expect gets just the sounds made since the first tap.
struct RowCase {
  const char* name;
  std::function<void(Driver&, Setting_Panel*)> before;
  std::function<eng::Node*(Setting_Panel*)> target;
  double wait;
  std::function<void(Driver&, Setting_Panel*, const std::vector<std::string>& sounds)> expect;
};

// Rows differ in state and button but share one course: a fresh driver and HUD, the preparation,
// two quick taps, a wait, the checks. A sound count of 1 or a counter that moved by one therefore
// also shows that the second tap was ignored.
TEST(HudRows, EachButtonActsOnceUnderItsCondition) {
  auto nothing = [](Driver&, Setting_Panel*) {};
  auto settings_open = [](Driver& d, Setting_Panel* hud) { Open_Settings(d, hud); };
  auto store = [](const char* key, bool v) {
    // Captured by value, because the function is kept in the table and runs after store has
    // returned.
    return [key, v](Driver& d, Setting_Panel* hud) {
      // Written before the popup opens, so the toggle starts from the stored value and the tap
      // flips it the way the row says.
      d.settings().set_bool(key, v);
      Open_Settings(d, hud);
    };
  };
  const std::vector<RowCase> cases = {
      {"level button opens the exit popup after its bounce", nothing,
       [](Setting_Panel* h) { return h->Level_Btn; }, 1.0,
       [](Driver&, Setting_Panel* h, const std::vector<std::string>& s) {
         EXPECT_TRUE(h->Exit_Open);
         EXPECT_TRUE(PopupOpen);
         EXPECT_EQ(Count(s, "Tap_Button.mp3"), 1u);
         EXPECT_EQ(Count(s, "PanelIn.mp3"), 1u);
       }},
      {"level button does nothing under a popup", [](Driver&, Setting_Panel*) { PopupOpen = true; },
       [](Setting_Panel* h) { return h->Level_Btn; }, 1.0,
       [](Driver&, Setting_Panel* h, const std::vector<std::string>& s) {
         EXPECT_FALSE(h->Exit_Open);
         EXPECT_FALSE(Has(s, "PanelIn.mp3"));
       }},
      {"settings button opens the settings popup", nothing, [](Setting_Panel* h) { return h->Settings_Btn; },
       1.0,
       [](Driver& d, Setting_Panel* h, const std::vector<std::string>& s) {
         EXPECT_TRUE(h->Settings_Open);
         EXPECT_TRUE(PopupOpen);
         EXPECT_EQ(Count(s, "PanelIn.mp3"), 1u);
         EXPECT_NEAR(h->Settings_Plate->scale(), Item_Scale + 0.2f, 0.001f);
         EXPECT_TRUE(Has(d.host_calls(), "showRectangleBanner"));
       }},
      {"settings button is gone while a tool is held", [](Driver&, Setting_Panel* h) { h->Hide_All_Btn(); },
       [](Setting_Panel* h) { return h->Settings_Btn; }, 1.0,
       [](Driver&, Setting_Panel* h, const std::vector<std::string>&) { EXPECT_FALSE(h->Settings_Open); }},
      {"home button leaves for the title screen", settings_open, [](Setting_Panel* h) { return h->Home_Btn; },
       2.5,
       [](Driver& d, Setting_Panel*, const std::vector<std::string>&) {
         EXPECT_TRUE(Has(d.scene_history(), "MainScreen")) << Join(d.scene_history());
       }},
      {"music off", store("MusicOn", true), [](Setting_Panel* h) { return h->Music_Toggle; }, 0.5,
       [](Driver& d, Setting_Panel* h, const std::vector<std::string>& s) {
         // The default of true matters: a missing setting would read as true, so false shows that
         // the value was really stored.
         EXPECT_FALSE(d.settings().get_bool("MusicOn", true));
         EXPECT_EQ(d.audio().music_volume(), 0.0f);
         EXPECT_EQ(h->Music_Toggle->picture(), "BT_OFF.png");
         EXPECT_EQ(Count(s, "Tap_Button.mp3"), 1u);
       }},
      {"music on plays softly", store("MusicOn", false), [](Setting_Panel* h) { return h->Music_Toggle; },
       0.5,
       [](Driver& d, Setting_Panel* h, const std::vector<std::string>&) {
         EXPECT_TRUE(d.settings().get_bool("MusicOn"));
         EXPECT_FLOAT_EQ(d.audio().music_volume(), 0.03f);
         EXPECT_EQ(h->Music_Toggle->picture(), "BT_ON.png");
       }},
      {"sound off is nearly silent, not silent", store("SoundOn", true),
       [](Setting_Panel* h) { return h->Sound_Toggle; }, 0.5,
       [](Driver& d, Setting_Panel* h, const std::vector<std::string>&) {
         // As with the music, true is passed as the default so that a setting that was not saved
         // can't pass for one saved as off.
         EXPECT_FALSE(d.settings().get_bool("SoundOn", true));
         EXPECT_FLOAT_EQ(d.audio().effects_volume(), 0.001f);
         EXPECT_EQ(h->Sound_Toggle->picture(), "BT_OFF.png");
       }},
      {"sound on", store("SoundOn", false), [](Setting_Panel* h) { return h->Sound_Toggle; }, 0.5,
       [](Driver& d, Setting_Panel* h, const std::vector<std::string>&) {
         EXPECT_TRUE(d.settings().get_bool("SoundOn"));
         EXPECT_FLOAT_EQ(d.audio().effects_volume(), 1.0f);
         EXPECT_EQ(h->Sound_Toggle->picture(), "BT_ON.png");
       }},
      {"close button closes the settings popup", settings_open, [](Setting_Panel* h) { return h->Close_Btn; },
       1.0,
       [](Driver& d, Setting_Panel* h, const std::vector<std::string>& s) {
         EXPECT_FALSE(h->Settings_Open);
         EXPECT_FALSE(PopupOpen);
         EXPECT_EQ(Count(s, "PanelOut.mp3"), 1u);
         EXPECT_TRUE(In_Order(d.host_calls(), {"rectangleBannerHide", "bannerAdTop"}));
       }},
      {"next button does nothing until enabled", nothing, [](Setting_Panel* h) { return h->Next_Btn; }, 1.0,
       [](Driver& d, Setting_Panel* h, const std::vector<std::string>&) {
         // 2 is the shape a fresh driver starts with; the enabled row below goes from it to 3.
         EXPECT_EQ(Popit_Shape, 2);
         EXPECT_EQ(h->Next_Btn->tag(), -1);
         EXPECT_EQ(d.top_class(), "Hud_Test");
       }},
      {"next button goes to the next pop-it shape",
       [](Driver&, Setting_Panel* h) { h->Enable_Next_Button(); },
       [](Setting_Panel* h) { return h->Next_Btn; }, 1.2,
       [](Driver& d, Setting_Panel*, const std::vector<std::string>& s) {
         // From 2 to 3 and not to 4, although the button was tapped twice.
         EXPECT_EQ(Popit_Shape, 3);
         EXPECT_EQ(Count(s, "Tap_Button.mp3"), 1u);
         EXPECT_TRUE(Has(d.scene_history(), "Popit_View")) << Join(d.scene_history());
       }},
      {"pop-it shape 5 wraps to 1",
       [](Driver&, Setting_Panel* h) {
         Popit_Shape = 5;
         h->Enable_Next_Button();
       },
       [](Setting_Panel* h) { return h->Next_Btn; }, 0.2,
       [](Driver&, Setting_Panel* h, const std::vector<std::string>&) {
         // The highest shape is 5, so the next one starts again at 1.
         EXPECT_EQ(Popit_Shape, 1);
         EXPECT_EQ(h->Next_Btn->tag(), 0);
         EXPECT_FALSE(h->Next_Btn->visible());
       }},
      {"next button is not pressable while the buttons are hidden",
       [](Driver&, Setting_Panel* h) {
         h->Enable_Next_Button();
         h->Hide_All_Btn();
       },
       [](Setting_Panel* h) { return h->Next_Btn; }, 1.0,
       [](Driver&, Setting_Panel* h, const std::vector<std::string>&) {
         EXPECT_EQ(Popit_Shape, 2);
         // Still -1 although the button was enabled: the tag turns to 0 when a press is accepted,
         // as the row above shows, not when the button is enabled.
         EXPECT_EQ(h->Next_Btn->tag(), -1);
       }},
      {"done button does nothing until enabled", nothing, [](Setting_Panel* h) { return h->Done_Btn; }, 2.5,
       [](Driver&, Setting_Panel* h, const std::vector<std::string>&) {
         EXPECT_EQ(h->Done_Btn->tag(), -1);
         EXPECT_FALSE(h->Complete_Shown);
       }},
      {"done button opens the level-complete popup once",
       [](Driver&, Setting_Panel* h) { h->Enable_Done_Btn(); }, [](Setting_Panel* h) { return h->Done_Btn; },
       2.5,
       [](Driver&, Setting_Panel* h, const std::vector<std::string>& s) {
         // The tag at 0 marks the press as used, and the button is hidden too, so the second tap
         // finds nothing to press.
         EXPECT_EQ(h->Done_Btn->tag(), 0);
         EXPECT_FALSE(h->Done_Btn->visible());
         EXPECT_TRUE(h->Complete_Shown);
         EXPECT_EQ(Count(s, "Tap_Button.mp3"), 1u);
       }},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Driver d;
    Setting_Panel* hud = Start_Hud(d);
    c.before(d, hud);
    // Taken after the preparation, which may itself have tapped a button and opened a popup with
    // sounds of its own.
    const std::size_t first = d.sounds().size();
    eng::Node* target = c.target(hud);
    // Every row is pressed twice in quick succession: the second press must change nothing.
    const eng::Vec2 p = target->world_box().center();
    d.tap(p);
    // Short enough for the second tap to come while the effect of the first is still going on.
    d.advance(0.05);
    d.tap(p);
    d.advance(c.wait);
    c.expect(d, hud, d.sounds_since(first));
  }
}

TEST(HudBackKey, OpensAndClosesTheExitPopupAtMostEveryTwoSeconds) {
  Driver d;
  Setting_Panel* hud = Start_Hud(d);
  d.press_back();
  EXPECT_TRUE(hud->Exit_Open);
  EXPECT_TRUE(d.logged("Key with keycode 6 released"));
  d.advance(1.0);
  d.press_back();
  EXPECT_TRUE(hud->Exit_Open) << "a second press within 2 s is ignored";
  // Now 2.1 s after the first press but just 1.1 s after the ignored one. The popup closes, so the
  // 2 s are counted from the last press that was accepted, and an ignored press does not start
  // them again.
  d.advance(1.1);
  d.press_back();
  EXPECT_FALSE(hud->Exit_Open);
  d.advance(1.0);
  EXPECT_FALSE(PopupOpen);
}

// The two cases differ in how the key is turned away, so each has its own driver and HUD in a
// block of its own.
TEST(HudBackKey, IgnoredUnderSettingsAndAfterLevelComplete) {
  {
    Driver d;
    Setting_Panel* hud = Start_Hud(d);
    Open_Settings(d, hud);
    d.press_back();
    EXPECT_FALSE(hud->Exit_Open);
    EXPECT_TRUE(hud->Settings_Open);
  }
  {
    Driver d;
    Setting_Panel* hud = Start_Hud(d);
    Open_Complete(d, hud);
    d.press_back();
    EXPECT_FALSE(hud->Exit_Open);
    // The missing log line shows that the key handler did not get as far as reporting the press,
    // not just that no popup opened.
    EXPECT_FALSE(d.logged("Key with keycode 6 released"));
  }
}

TEST(HudBackKey, OnTheTitleScreenYesEndsTheApp) {
  Driver d;
  Setting_Panel* hud = Start_Hud(d, -1);
  d.press_back();
  d.advance(1.0);
  ASSERT_TRUE(hud->Exit_Open);
  // On the title screen there is no level to go back to, so Yes ends the stage instead of changing
  // the scene.
  d.tap(hud->Yes_Btn);
  d.advance(1.0);
  EXPECT_TRUE(d.stage().ended());
}

TEST(HudExitPopup, NoClosesAndMoreOpensMoreGames) {
  Driver d;
  Setting_Panel* hud = Start_Hud(d);
  Open_Exit(d, hud);
  d.tap(hud->No_Btn);
  d.advance(1.0);
  EXPECT_FALSE(hud->Exit_Open);
  EXPECT_FALSE(PopupOpen);
  EXPECT_EQ(d.top_class(), "Hud_Test");

  // Opening the popup a second time also shows that closing it with No left the level button
  // working.
  Open_Exit(d, hud);
  d.tap(hud->More_Btn);
  d.advance(1.0);
  EXPECT_FALSE(hud->Exit_Open);
  EXPECT_EQ(d.host().count("moreApps"), 1u);
}

TEST(HudLevelComplete, PopsInItsButtonsOneAfterAnother) {
  Driver d;
  Setting_Panel* hud = Start_Hud(d);
  // The HUD already made banner calls when it started, in a similar order. Counting from here
  // keeps those out of the check below.
  const std::size_t calls = d.host().calls.size();
  hud->Level_Complete_Call();
  // 1.9 s and 2.1 s lie on either side of the moment at which the popup is due, 2 s after the
  // call.
  d.advance(1.9);
  EXPECT_FALSE(hud->Complete_Shown);
  d.advance(0.2);
  EXPECT_TRUE(hud->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
  // No banner at all while it is shown.
  EXPECT_TRUE(In_Order(d.host().methods_since(calls), {"rectangleBannerHide", "bannerAdTop", "hideBanner"}));
  for (eng::ParticleSystem* burst : hud->Winner_Bursts)
    EXPECT_FALSE(burst->active()) << "not before the shade is in";
  d.advance(0.45);
  for (eng::ParticleSystem* burst : hud->Winner_Bursts) {
    // (a build without generated assets has empty emitters, which never emit)
    if (burst->loaded()) {
      EXPECT_TRUE(burst->active());
    }
  }
  // The first burst is mirrored left to right by a scale of -1.
  EXPECT_EQ(hud->Winner_Bursts[0]->scale_x(), -1.0f);
  // About 2.55 s after the call the first button has begun to grow while the last is still at 0,
  // which proves that they come in turn and not together.
  EXPECT_GT(hud->Complete_Level->scale(), 0.0f);
  EXPECT_EQ(hud->Complete_Next->scale(), 0.0f) << "the next button comes last";
  d.advance(1.2);
  for (eng::Sprite* b : {hud->Complete_Level, hud->Complete_Replay, hud->Complete_Next})
    EXPECT_NEAR(b->scale(), Item_Scale, 0.001f);
  // One sound for each of the three buttons that popped in.
  EXPECT_EQ(Count(d.sounds(), "Button_Press.mp3"), 3u);
}

// Each row but the first two changes one thing that should keep the icon away. 21 is enough and 20
// is not, so the height must be above 20; the answer must be YES in capitals; and level 7 shows no
// icon even when both answers are good.
TEST(HudIcon, ShownOnlyWithALoadedIconAndATallEnoughBanner) {
  struct Case {
    const char* loaded;
    const char* height;
    int level;
    bool shown;
  } cases[] = {
      {"YES", "50", 3, true},  {"YES", "21", 3, true}, {"YES", "20", 3, false},
      {"yes", "50", 3, false}, {"NO", "50", 3, false}, {"YES", "50", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loaded) + " " + c.height + " level " + std::to_string(c.level));
    Driver d;
    // The answers must be in place before the HUD is created, because its start is what leads to
    // the questions.
    d.host().answer("isIconLoaded", std::string(c.loaded));
    d.host().answer("bannerHeight", std::string(c.height));
    Setting_Panel* hud = Start_Hud(d, c.level);
    d.advance(1.1);
    EXPECT_EQ(hud->Icon_Frame->visible(), c.shown);
    bool asked = false;
    for (const RecordingHost::Call& call : d.host().calls_to("showIconAd"))
      if (call.args.size() == 4 && std::get<int>(call.args[2]) != 0) asked = true;
    EXPECT_EQ(asked, c.shown);
  }
}

enum class Button { Yes, Level, Next, Replay };

// One way out of the HUD. selected, minigame and click are the values of Selected_Level,
// Minigame_Level and Click_LVL before the press, and the _after fields are what they must be once
// it has been handled.
struct Route {
  const char* name;
  Button button;
  int selected;
  int minigame;
  int click;
  bool online;
  const char* scene;
  int selected_after;
  int minigame_after;
  int click_after;
};

TEST(HudRoutes, EveryLeavingButtonGoesWhereItShould) {
  // Maps a position in the play order to a level; entry 0 is not a position. Click_LVL holds the
  // position: from 3 the next is 4, whose entry is level 4, and from 9 it wraps to 1, whose entry
  // is level 9. From 8 it goes to 9, whose entry 7 stands for the minigames.
  const char* order[] = {"", "9", "1", "2", "4", "3", "5", "6", "8", "7"};
  const Route routes[] = {
      {"yes from a level, offline", Button::Yes, 3, -1, 5, false, "LevelScreen", 0, -1, 5},
      {"yes from a level, online", Button::Yes, 3, -1, 5, true, "Loading_Screen", 0, -1, 5},
      {"yes from a minigame, offline", Button::Yes, 7, 3, 9, false, "Minigame_LevelScreen", 7, 0, 9},
      {"yes from a minigame, online", Button::Yes, 7, 3, 9, true, "Loading_Screen", 7, 0, 9},
      {"level button, offline", Button::Level, 5, -1, 6, false, "LevelScreen", 0, -1, 6},
      {"level button from a minigame, online", Button::Level, 7, 2, 9, true, "Loading_Screen", 7, 0, 9},
      {"next after position 9 wraps to 1", Button::Next, 7, 5, 9, false, "WakeUp_View", 9, 5, 1},
      {"next in the middle of the order", Button::Next, 2, -1, 3, false, "Bus_Outside_View", 4, -1, 4},
      {"next to the minigames opens their menu", Button::Next, 6, 3, 8, false, "Minigame_LevelScreen", 7, 0,
       9},
      {"next online goes through the loading screen", Button::Next, 1, -1, 2, true, "Loading_Screen", 2, -1,
       3},
      {"replay a level", Button::Replay, 9, -1, 1, false, "WakeUp_View", 9, -1, 1},
      {"replay a minigame", Button::Replay, 7, 2, 9, true, "Dot_Connect", 7, 2, 9},
      {"replay the minigames without a game", Button::Replay, 7, 0, 9, false, "Minigame_LevelScreen", 7, 0,
       9},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    Driver d;
    d.host().answer("isConnectedToInternet", r.online);
    // The order and the two counters are globals, so they are written again for each row;
    // otherwise a row would start from what the last press left in them.
    for (int i = 0; i < 10; ++i) LVL_Value[i] = order[i];
    Minigame_Level = r.minigame;
    Click_LVL = r.click;
    Setting_Panel* hud = Start_Hud(d, r.selected);
    eng::Node* button = nullptr;
    // Yes is in the exit popup and the other three are in the level-complete popup, so the row
    // first opens the one that holds its button.
    if (r.button == Button::Yes) {
      Open_Exit(d, hud);
      button = hud->Yes_Btn;
    } else {
      Open_Complete(d, hud);
      button = r.button == Button::Level  ? static_cast<eng::Node*>(hud->Complete_Level)
               : r.button == Button::Next ? static_cast<eng::Node*>(hud->Complete_Next)
                                          : static_cast<eng::Node*>(hud->Complete_Replay);
    }
    const std::size_t changes = d.scene_changes().size();
    d.tap(button);
    d.advance(0.05);
    d.tap(button);
    d.advance(1.5);
    // Two taps but one change: a second change would also move Click_LVL on twice for the next
    // button.
    EXPECT_EQ(d.scene_changes().size(), changes + 1) << "one scene change: " << Join(d.scene_history());
    // Looked for in the history and not on top, since a loading screen may already have given way
    // to another scene after 1.5 s.
    EXPECT_TRUE(Has(d.scene_history(), r.scene)) << Join(d.scene_history());
    EXPECT_EQ(Selected_Level, r.selected_after);
    EXPECT_EQ(Minigame_Level, r.minigame_after);
    EXPECT_EQ(Click_LVL, r.click_after);
    if (!r.online) {
      // The loading screen belongs to the online routes; offline the target must be reached
      // without it.
      EXPECT_FALSE(Has(d.scene_history(), "Loading_Screen"));
    }
  }
}

TEST(HudRoutes, NextLevelEntryThatIsNotANumberStartsLevelOne) {
  Driver d;
  // The position goes from 3 to 4, so this is the entry that will be read. The position still
  // moves on to 4, while the unreadable entry falls back to level 1 and its scene.
  LVL_Value[4] = "abc";
  Click_LVL = 3;
  Setting_Panel* hud = Start_Hud(d, 2);
  hud->Next_Level();
  EXPECT_EQ(Click_LVL, 4);
  EXPECT_EQ(Selected_Level, 1);
  d.advance(0.5);
  EXPECT_TRUE(Has(d.scene_history(), "BreakFast_View")) << Join(d.scene_history());
}

}  // namespace
