// The activity scene base, played through the two-step demonstration scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "support/Demo_Activity.h"
#include "support/driver.h"

namespace {

// Plays a two-step activity scene with a simulated finger and a clock the tests control, and
// checks what a player would see at chosen moments. The fixture starts the scene, keeps a pointer
// to it and its start time, and turns scene positions into screen touches; the tests then move the
// clock, touch, and read the scene's public members. To check sounds, most tests note the length
// of the sound list first and count what was added later. Many expectations hold just between two
// scheduled events, so waits and checks can't be reordered freely.
std::size_t Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<std::size_t>(std::count(v.begin(), v.end(), s));
}

class DemoTest : public ::testing::Test {
 public:
  // Has to run before the helpers below, since demo is null and t0 is zero until then. The clock
  // is read after the driver has started the scene, so the time that takes is not counted by at().
  void Start(std::unique_ptr<eng::Scene> scene = Demo_Activity::createScene()) {
    d.start(std::move(scene));
    demo = d.find<Demo_Activity>();
    ASSERT_NE(demo, nullptr);
    t0 = d.time();
  }
  // Turns a time since the scene's start into the wait still left, so the steps made by touches
  // don't add up to a drift. With t0 = 2 and the clock at 3.1, at(1.75) advances 0.65 s. Times
  // must be passed in rising order, or the wait would be negative.
  void at(double t) { d.advance(t0 + t - d.time()); }
  bool input_on() { return d.engine().input().enabled(); }
  eng::Sprite* hand() { return DEMO_Hand->Hand_Sprite; }
  // Screen point of a point in the scene layer.
  eng::Vec2 screen(eng::Vec2 local) { return demo->to_world(local); }
  // A node's world box is already in world space, so it must not go through to_world() a second
  // time.
  eng::Vec2 screen(const eng::Node* n) { return n->world_box().center(); }
  // Where the hint points, less the step's offset: the thing to touch.
  eng::Vec2 hinted(int step) {
    // Works while the hint is showing; a hidden hand is at its park point, and the result would
    // then be no tool at all. With the hand at the soap plus (0, 100) and an offset of (0, 100),
    // it gives the soap's own position.
    return hand()->position() - demo->Config.Hint_Offsets[static_cast<std::size_t>(step)];
  }
  // Picks up the tool at `from` and rubs it over `to` for `moves` moves, without letting go.
  void rub(eng::Vec2 from, eng::Vec2 to, int moves) {
    // There is no matching touch_up here. The caller lifts the finger, which lets a test see
    // whether a step ended by itself or by the release.
    d.touch_down(screen(from));
    for (int i = 0; i < moves; ++i) {
      // Alternating between +5 and -5 makes successive moves 10 units apart, so the finger really
      // travels while staying on the surface.
      const float wobble = (i % 2 == 0) ? 5.0f : -5.0f;
      d.touch_move(screen(to + eng::Vec2{wobble, 0}));
      d.step();  // the bar's small rise ends before the next move counts
    }
  }

  Driver d;
  Demo_Activity* demo = nullptr;
  double t0 = 0;
};

TEST_F(DemoTest, BuildsTheTemplateMembersAndBindsItsPair) {
  Start();
  EXPECT_EQ(demo->Step_CNT, -1);
  EXPECT_FALSE(demo->Tool_Active);
  EXPECT_EQ(DEMO_STN.get(), demo->STN());
  EXPECT_EQ(DEMO_Hand.get(), demo->Hand());
  EXPECT_EQ(DEMO_STN->parent(), demo);
  EXPECT_EQ(DEMO_STN->z(), 3);
  EXPECT_EQ(DEMO_Hand->z(), 3);
  EXPECT_EQ(demo->Scene_Bg->position(), eng::Vec2(320, 568));
  EXPECT_EQ(demo->Progress_Panel->name(), "CLOSE");
  EXPECT_FALSE(demo->Progress_Panel->visible());
  EXPECT_EQ(demo->Progress_Panel->position(), eng::Vec2(Max_Gap_WIDTH + 1620.0f, 568.0f));
  EXPECT_EQ(demo->Progress_Panel->rotation(), 90.0f);
  EXPECT_EQ(demo->Progress_Bar->parent(), demo->Progress_Panel);
  EXPECT_EQ(demo->Progress_Bar->midpoint(), eng::Vec2(1, 0));
  EXPECT_EQ(demo->Progress_Bar->percentage(), 0.0f);
  EXPECT_EQ(demo->Tool_Cursor->z(), 2);
  EXPECT_FALSE(demo->Tool_Cursor->has_picture());
  EXPECT_EQ(d.host().count("Screen_View_Name"), 1u);
  // std::get checks the type as well as the value: it throws if the argument is held as something
  // other than a std::string.
  EXPECT_EQ(std::get<std::string>(d.host().calls_to("Screen_View_Name")[0].args[0]), "Demo_Activity");

  // The handles die with the scene.
  d.start("LevelScreen");
  // The handles are looked at after two more frames, once the replaced scene has had time to be
  // destroyed.
  d.step(2);
  EXPECT_FALSE(DEMO_STN);
  EXPECT_FALSE(DEMO_Hand);
}

// One step from start to finish, in a single run. Each part begins in the state the part before it
// left, above all the bar's progress, so the blocks can't be moved or taken out alone.
TEST_F(DemoTest, StepCycleHintPickUpLetGoAndFinish) {
  Start();
  // 0.95 and 1.05 lie on either side of the 1.0 s at which the first step is due; -1 means that no
  // step has begun.
  at(0.95);
  EXPECT_EQ(demo->Step_CNT, -1);
  at(1.05);
  EXPECT_EQ(demo->Step_CNT, 0);
  EXPECT_FALSE(input_on()) << "every step begins with input off";
  // The hint is due at 1.5 s, so 1.45 is just before it and 1.75 well after.
  at(1.45);
  EXPECT_EQ(hand()->opacity(), 0) << "the hint comes 0.5 s after the step starts";
  at(1.75);
  EXPECT_TRUE(input_on());
  EXPECT_EQ(hand()->opacity(), 255);
  EXPECT_EQ(hand()->position(), demo->Soap->position() + eng::Vec2(0, 100));
  EXPECT_EQ(hand()->rotation(), -180.0f);

  // Pick-up: the soap leaves the shelf and rides under the finger; the HUD buttons hide.
  std::size_t sounds = d.sounds().size();
  d.touch_down(screen(hinted(0)));
  EXPECT_TRUE(demo->Tool_Active);
  EXPECT_FALSE(demo->Soap->visible());
  EXPECT_TRUE(demo->Tool_Cursor->visible());
  EXPECT_EQ(demo->Tool_Cursor->picture(), "WSHBSN_Soap.png");
  EXPECT_EQ(demo->Tool_Cursor->anchor(), eng::Vec2(0.5f, 0.0f));
  EXPECT_FLOAT_EQ(demo->Tool_Cursor->scale(), Item_Scale);
  EXPECT_EQ(hand()->position(), Hand_Indication::Park_Point);
  EXPECT_FALSE(DEMO_STN->Settings_Btn->visible());
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 1u);
  EXPECT_EQ(demo->Progress_Panel->name(), "OPEN");

  // While it is held, the HUD cannot be pressed either.
  // (a second finger, so the driver's own finger keeps holding the soap)
  d.engine().input().touch_down(99, DEMO_STN->Settings_Btn->world_box().center());
  d.engine().input().touch_up(99, DEMO_STN->Settings_Btn->world_box().center());
  d.step(2);
  EXPECT_FALSE(DEMO_STN->Settings_Open);
  EXPECT_TRUE(demo->Tool_Active) << "lifting another finger does not drop the tool";

  // Carry it half-way and let go early: it flies back, the same hint returns after 0.51 s.
  d.touch_move(screen(demo->Hands->position()));
  d.step();
  EXPECT_NEAR(demo->Tool_Cursor->x(), demo->Hands->x(), 0.01f);
  EXPECT_NEAR(demo->Tool_Cursor->y(), demo->Hands->y(), 0.01f);
  // Read while the tool is still held. It must be above zero, or the later check that the bar kept
  // its value would also pass on a bar that had been reset.
  const float reached = demo->Progress_Percent();
  EXPECT_GT(reached, 0.0f);
  sounds = d.sounds().size();
  d.touch_up(screen(demo->Hands->position()));
  const double let_go = d.time();
  EXPECT_FALSE(demo->Tool_Active);
  EXPECT_TRUE(DEMO_STN->Settings_Btn->visible());
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tool_Exit.mp3"), 1u);
  d.advance(0.45);
  EXPECT_EQ(hand()->opacity(), 0);
  // Waits the rest, about 0.1 s, so the clock stands 0.55 s after the release. Together with the
  // check at 0.45 this puts the 0.51 s return between two looks.
  d.advance(let_go + 0.55 - d.time());
  EXPECT_TRUE(demo->Soap->visible());
  EXPECT_FALSE(demo->Tool_Cursor->visible());
  EXPECT_EQ(demo->Tool_Cursor->position(), demo->Soap->position());
  d.advance(0.2);
  EXPECT_EQ(hand()->opacity(), 255);
  EXPECT_EQ(hand()->position(), demo->Soap->position() + eng::Vec2(0, 100));
  EXPECT_EQ(demo->Step_CNT, 0);
  EXPECT_EQ(demo->Progress_Percent(), reached) << "the bar keeps what it reached";

  // Finish: rub until the bar is full.
  sounds = d.sounds().size();
  // The bar goes on from what it had reached, not from zero. Six moves fill it here; the tests
  // that start a step afresh use eight.
  rub(hinted(0), demo->Hands->position(), 6);
  // The finger is still down at this point, so it is the full bar that ended the step and dropped
  // the tool, not a release.
  EXPECT_EQ(demo->Steps_Done, 1);
  EXPECT_FALSE(demo->Tool_Active);
  EXPECT_FALSE(input_on());
  // The driver's finger is lifted although it holds nothing now. The count of finished steps has
  // already been checked, so this release can't be what raised it.
  d.touch_up(screen(demo->Hands->position()));
  d.advance(0.3);
  EXPECT_EQ(Count(d.sounds_since(sounds), "tool_particle.mp3"), 1u);
  d.advance(1.0);
  EXPECT_EQ(demo->Step_CNT, 1);
  EXPECT_EQ(demo->Progress_Panel->name(), "CLOSE");
}

// The touch points come from the hint, not from the tools, so a hint that points to the wrong
// place makes the test fail.
TEST_F(DemoTest, PlayedByTouchingWhatTheHintShowsEndsInTheLevelCompletePopup) {
  Start();
  at(1.75);
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    // Asserted, not just expected: hinted() reads the hand's position, so going on without a
    // visible hint would rub from a meaningless point.
    ASSERT_EQ(demo->Step_CNT, step);
    ASSERT_EQ(hand()->opacity(), 255) << "a hint is showing";
    eng::Sprite* surface = step == 0 ? demo->Hands : demo->Mouth;
    rub(hinted(step), surface->position(), 8);
    d.touch_up(screen(surface->position()));
    ASSERT_EQ(demo->Steps_Done, step + 1);
    // 1.0 s to the next step, 0.5 s to its hint and 0.2 s of margin. After the second step the
    // same wait takes Step_CNT to 2, past the last step.
    d.advance(1.0 + 0.5 + 0.2);
  }
  EXPECT_EQ(demo->Step_CNT, 2);
  const std::size_t sounds = d.sounds().size();
  d.advance(0.6);
  EXPECT_FALSE(DEMO_STN->Icon_Frame->visible());
  EXPECT_EQ(Count(d.sounds_since(sounds), "View_Done_Particle.mp3"), 1u) << "the big burst after View_Done";
  EXPECT_FALSE(DEMO_STN->Complete_Shown);
  d.advance(2.2);
  EXPECT_TRUE(DEMO_STN->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
  EXPECT_EQ(d.top_class(), "Demo_Activity");
}

TEST_F(DemoTest, InsideALevelTheLastStepLeadsToTheNextScene) {
  Start(Demo_Activity_In_Level::createScene());
  at(1.75);
  for (int step = 0; step < 2; ++step) {
    eng::Sprite* surface = step == 0 ? demo->Hands : demo->Mouth;
    rub(hinted(step), surface->position(), 8);
    d.touch_up(screen(surface->position()));
    d.advance(1.7);
  }
  // The same two steps as in the test above, but the ending replaces the scene, so the check is on
  // the new top scene and not on the popup.
  d.advance(1.0 + 2.0 + 0.7);
  EXPECT_EQ(d.top_class(), "LevelScreen");
}

// The demonstration scene with the ending chosen by the test.
Scene_End g_ending = Scene_End::Nothing;
class Ending_Demo : public Demo_Activity {
 public:
  // The base constructor has already run, so these values replace whatever it put in Config. The
  // ending is read here and not later, which is why a test must set g_ending before it calls
  // create().
  Ending_Demo() {
    Config.End = g_ending;
    Config.Next_Scene = "LevelScreen";
  }
  static std::unique_ptr<Ending_Demo> create() { return Create_Of<Ending_Demo>(); }
};

// Calls View_Done() directly instead of playing the steps, so a row depends just on the configured
// ending. The checks are functions because each ending leaves a different thing to look at.
TEST(DemoEnding, ViewDoneEndsTheSceneItsConfiguredWay) {
  struct Case {
    const char* name;
    Scene_End end;
    std::function<void(Driver&)> expect;
  };
  const Case cases[] = {
      {"level complete", Scene_End::Level_Complete,
       [](Driver& d) {
         EXPECT_TRUE(DEMO_STN->Complete_Shown);
         EXPECT_EQ(d.top_class(), "Demo_Activity");
       }},
      {"next scene", Scene_End::Next_Scene, [](Driver& d) { EXPECT_EQ(d.top_class(), "LevelScreen"); }},
      {"pop back to the hub", Scene_End::Pop_Scene,
       [](Driver& d) {
         EXPECT_EQ(d.stage().depth(), 1u);
         EXPECT_EQ(d.top_class(), "Hub");
       }},
      {"done button", Scene_End::Done_Button,
       [](Driver& d) {
         EXPECT_EQ(DEMO_STN->Done_Btn->opacity(), 255);
         EXPECT_FALSE(DEMO_STN->Complete_Shown);
         EXPECT_EQ(d.top_class(), "Demo_Activity");
       }},
      {"nothing", Scene_End::Nothing, [](Driver& d) { EXPECT_EQ(d.top_class(), "Demo_Activity"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver d;
    // A scene must lie under the activity for the row that pops: after the pop the depth is 1 and
    // the hub is on top.
    d.start(std::make_unique<eng::Scene>("Hub"));
    g_ending = c.end;
    // The name is given by hand because the checks compare top_class() with it.
    auto scene = std::make_unique<eng::Scene>("Demo_Activity");
    Ending_Demo* demo = scene->add(Ending_Demo::create());
    d.stage().push(std::move(scene));
    d.step();
    demo->View_Done();
    // Taken after View_Done() has returned, so the burst must come from something it scheduled
    // within the next 0.3 s.
    const std::size_t sounds = d.sounds().size();
    d.advance(0.3);
    EXPECT_EQ(Count(d.sounds_since(sounds), "View_Done_Particle.mp3"), 1u);
    d.advance(2.5);
    c.expect(d);
  }
}

// Each row sets up one cause on its own, then tries to pick up the soap. The soap staying visible
// shows that the touch had no effect at all.
TEST_F(DemoTest, TouchesAreIgnoredWhileSomethingElseIsGoingOn) {
  struct Case {
    const char* name;
    std::function<void(DemoTest&)> block;
  };
  const Case cases[] = {
      {"a popup is open", [](DemoTest&) { PopupOpen = true; }},
      {"the cursor moves", [](DemoTest& t) { t.demo->Tool_Cursor->run(eng::act::delay(1.0f)); }},
      {"the bar moves", [](DemoTest& t) { t.demo->Progress_Bar->run(eng::act::progress_to(1.0f, 50.0f)); }},
      {"the panel moves", [](DemoTest& t) { t.demo->Progress_Panel->run(eng::act::delay(1.0f)); }},
  };
  Start();
  at(1.75);
  ASSERT_TRUE(input_on());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.block(*this);
    d.step();
    d.touch_down(screen(demo->Soap));
    EXPECT_FALSE(demo->Tool_Active);
    EXPECT_TRUE(demo->Soap->visible());
    d.touch_up(screen(demo->Soap));
    // The popup flag must be cleared by hand. The other blocks are actions of 1.0 s, so the 1.1 s
    // wait outlasts them and the next row starts unblocked.
    PopupOpen = false;
    d.advance(1.1);
  }
  // A held tool: a second finger picks nothing up.
  d.touch_down(screen(demo->Soap));
  ASSERT_TRUE(demo->Tool_Active);
  const std::size_t taps = Count(d.sounds(), "Tap_Button.mp3");
  d.engine().input().touch_down(99, screen(demo->Brush));
  d.step();
  EXPECT_EQ(Count(d.sounds(), "Tap_Button.mp3"), taps);
  EXPECT_EQ(demo->Tool_Cursor->picture(), "WSHBSN_Soap.png");
}

TEST_F(DemoTest, ProgressPanelSlidesInAndOut) {
  Start();
  at(1.75);
  eng::Sprite* panel = demo->Progress_Panel;
  const eng::Vec2 parked = panel->position();
  // Not zero, so that the reset on opening can be seen. The 70 set before closing serves the
  // opposite check, that closing leaves the bar as it is.
  demo->Progress_Bar->set_percentage(40.0f);
  demo->Progress_Entry_Exit();
  EXPECT_EQ(demo->Progress_Bar->percentage(), 0.0f) << "reset when it opens";
  EXPECT_TRUE(panel->visible());
  d.advance(0.6);
  // Parked at the gap plus 1620 and open at the gap plus 620, the panel has slid 1000 units to the
  // left.
  EXPECT_NEAR(panel->x(), Max_Gap_WIDTH + 620.0f, 0.01f);
  demo->Progress_Bar->set_percentage(70.0f);
  demo->Progress_Entry_Exit();
  d.advance(0.6);
  EXPECT_EQ(panel->name(), "CLOSE");
  EXPECT_FALSE(panel->visible());
  EXPECT_NEAR(panel->x(), parked.x, 0.01f);
  EXPECT_EQ(demo->Progress_Bar->percentage(), 70.0f) << "not reset when it closes";

  // Twice in a row: back where it was, hidden and closed.
  demo->Progress_Entry_Exit();
  // No frame runs between the two calls, so the second arrives before the first slide has moved
  // the panel. Comparing with the parked position would reveal a slide that ended short or too
  // far.
  demo->Progress_Entry_Exit();
  d.advance(0.6);
  EXPECT_EQ(panel->name(), "CLOSE");
  EXPECT_FALSE(panel->visible());
  EXPECT_NEAR(panel->x(), parked.x, 0.01f);
  EXPECT_NEAR(panel->y(), parked.y, 0.01f);
}

TEST_F(DemoTest, CommonToolDoneSwapsTheFinishedToolForTheNextOne) {
  Start();
  at(1.75);
  eng::Sprite* soap = demo->Soap;
  eng::Sprite* brush = demo->Brush;
  const eng::Vec2 soap_home = soap->position(), brush_home = brush->position();
  // The next tool waits 1000 units out of view.
  brush->set_position(brush_home + eng::Vec2(1000, 0));
  brush->set_visible(false);
  d.touch_down(screen(soap));
  ASSERT_TRUE(demo->Tool_Active);
  demo->Reset_Began();
  // Read while the soap is under the finger, because the exit is checked relative to this point:
  // 1200 units to its left.
  const eng::Vec2 cursor = demo->Tool_Cursor->position();
  const std::size_t sounds = d.sounds().size();
  const double t = d.time();
  demo->Commom_Tool_Done(soap, brush);
  d.advance(0.6);
  EXPECT_NEAR(demo->Tool_Cursor->x(), cursor.x - 1200.0f, 0.01f) << "the cursor leaves to the left";
  // Waits are counted from t, so 0.9 and 1.0 fall just before and after the swap, however long the
  // earlier waits really took.
  d.advance(t + 0.9 - d.time());
  EXPECT_FALSE(brush->visible());
  d.advance(t + 1.0 - d.time());
  EXPECT_FALSE(soap->visible());
  EXPECT_NEAR(soap->x(), soap_home.x + 1000.0f, 0.01f);
  EXPECT_TRUE(brush->visible());
  // 5 ms before the next hint is due at 1.71 s: late enough for the brush to be home, early enough
  // for the hand to be still hidden.
  d.advance(t + 1.705 - d.time());
  EXPECT_NEAR(brush->x(), brush_home.x, 0.01f);
  EXPECT_EQ(hand()->opacity(), 0);
  d.advance(0.2);
  EXPECT_EQ(hand()->opacity(), 255) << "the next hint after 1.71 s";
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tool_Exit.mp3"), 2u);
}

// The first call would switch input on at 1.0 s, the second, made at 0.5 s, at 1.5 s. The checks
// fall at 1.2 s, where input is on if the first was not cancelled, and at 1.6 s.
TEST_F(DemoTest, TouchDurationHoldsInputOffAndCancelsAnEarlierOne) {
  Start();
  at(1.75);
  demo->Touch_Duration(1.0f);
  EXPECT_FALSE(input_on());
  d.advance(0.5);
  demo->Touch_Duration(1.0f);
  d.advance(0.7);
  EXPECT_FALSE(input_on()) << "the first pending switch-on was cancelled";
  d.advance(0.4);
  EXPECT_TRUE(input_on());
}

TEST(DemoOnATallScreen, TouchesMeetTheToolsThroughTheCompensation) {
  Driver::Options o;
  o.device = {1080, 2340};
  Driver d(o);
  ASSERT_TRUE(d.launch());
  d.start(Demo_Activity::createScene());
  Demo_Activity* demo = d.find<Demo_Activity>();
  ASSERT_NE(demo, nullptr);
  EXPECT_LT(Max_ScaleY, 1.0f);
  EXPECT_FLOAT_EQ(demo->scale_y(), Max_ScaleY);
  // The HUD is a child of the scaled scene, so its own scale must be the inverse: a scene scale of
  // 0.8 needs 1.25 for a product of 1.
  EXPECT_NEAR(DEMO_STN->scale_y() * Max_ScaleY, 1.0f, 1e-5f);
  d.advance(1.75);
  d.touch_down(demo->Soap->world_box().center());
  EXPECT_TRUE(demo->Tool_Active);
  // Both positions are in the scaled layer's own units. A touch that was not converted from screen
  // to layer would leave the cursor away from the soap.
  EXPECT_NEAR(demo->Tool_Cursor->x(), demo->Soap->x(), 1.0f);
  EXPECT_NEAR(demo->Tool_Cursor->y(), demo->Soap->y(), 1.0f);
}

}  // namespace
