// The bathroom hub played the way a child would: tap the station the arrow points at, come back
// from its close-up, then dry the child with the towel where the arrows lead.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/menu.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/morning/Bathroom_View.h"
#include "support/driver.h"
#include "tests/game/morning_play.h"

namespace {

using namespace morning;

struct Bathroom : ::testing::Test {
  Driver d;
  Bathroom_View* view = nullptr;
  Hand_Of hand = [] { return BTHRMV_Hand.get(); };

  void SetUp() override {
    d.start("Bathroom_View");
    view = d.find<Bathroom_View>();
    ASSERT_NE(view, nullptr);
  }
  // Plays the hub's hints until a close-up covers it; returns the close-up's class.
  std::string Enter_Station() {
    Play_Log log;
    const bool in = Play_Until(
        d, hand, [&] { return d.stage().depth() == 2; }, 15.0, &log);
    EXPECT_TRUE(in) << "no close-up at step " << view->Step_CNT << "; " << Describe(log);
    d.advance(0.6);  // the fade
    return in ? d.top_class() : std::string();
  }
  // What every close-up does when it is finished: it pops itself off the stack.
  void Close_Up_Done() {
    if (d.stage().depth() == 2) d.stage().pop();
    d.step();
  }
  void Play_To_Towel() {
    for (int i = 0; i < 3; ++i) {
      Enter_Station();
      Close_Up_Done();
    }
    ASSERT_TRUE(Play_Until(
        d, hand, [&] { return view->Step_CNT == 3 && Arrow_Shown(BTHRMV_Hand.get()); }, 10.0));
  }
  // The towel's spot, as the hint shows it.
  eng::Vec2 Towel_Hint() {
    const Hint h = Wait_Hint(d, hand, 3.0);
    EXPECT_EQ(h.kind, Hint::Arrow);
    return h.at;
  }
  // The finger on the middle of a drop, as it is now (the drops drip).
  eng::Vec2 On(const eng::Sprite* drop) const { return drop->world_box().center(); }
  eng::Vec2 Pupils() const { return view->Char_Pupils->position(); }
};

TEST_F(Bathroom, ChildVisitsTheStationsInTurnAndDriesWithTheTowel) {
  const char* const close_ups[] = {"Toiletzoom_View", "Washzoom_View", "Bathzoom_View"};
  eng::Sprite* const stations[] = {view->Toilet_Station, view->Basin_Station, view->Bath_Station};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(close_ups[i]);
    ASSERT_EQ(Enter_Station(), close_ups[i]);
    EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"Bathroom_View", close_ups[i]}));
    EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Push);
    EXPECT_EQ(stations[i]->tag(), 1);
    // The hub stands still beneath the close-up, however long it takes.
    d.advance(5.0);
    EXPECT_EQ(view->Step_CNT, i);
    EXPECT_FALSE(view->Char_Body->visible());

    const std::size_t calls = d.host().calls.size();
    Close_Up_Done();
    EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Bathroom_View"});
    // The rest of the hub's 1 s wait (0.5 s went by during the fade), then the icon comes back
    // and 1 s later the next step begins.
    d.advance(0.4);
    EXPECT_EQ(Count(d.host().methods_since(calls), "isIconLoaded"), 0);
    d.advance(0.2);
    EXPECT_EQ(Count(d.host().methods_since(calls), "isIconLoaded"), 1);
    EXPECT_EQ(Direction, 1);
    d.advance(0.85);
    EXPECT_EQ(view->Step_CNT, i);
    d.advance(0.1);
    EXPECT_EQ(view->Step_CNT, i + 1);
  }
  // Back from the bath: the wet child stands there, covered with drops.
  EXPECT_TRUE(view->Char_Body->visible());
  for (eng::Sprite* drop : view->Water_Drops) EXPECT_TRUE(drop->visible());

  Play_Log log;
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return view->Step_CNT == 4; }, 90.0, &log))
      << "wiped " << view->Drops_Wiped << "; " << Describe(log);
  EXPECT_EQ(view->Drops_Wiped, Bathroom_View::kDrops);
  for (eng::Sprite* drop : view->Water_Drops) {
    EXPECT_EQ(drop->tag(), 1);
    EXPECT_EQ(drop->opacity(), 0);
  }
  EXPECT_NEAR(view->Progress_Percent(), 100.0f, 0.01f);
  EXPECT_EQ(view->Progress_Panel->name(), "CLOSE");

  // The towel slides out, the big burst, and the level-complete popup 2 s later.
  Setting_Panel* hud = BTHRMV_STN.get();
  d.advance(2.3);
  EXPECT_FALSE(hud->Complete_Shown);
  d.advance(2.0);
  EXPECT_TRUE(hud->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
  d.advance(1.5);
  EXPECT_FLOAT_EQ(hud->Complete_Next->scale(), Item_Scale);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Bathroom_View"});

  // Drying: one praise from the towel, one from the step's burst, the happy voice; then the
  // scene's big burst and the popup's.
  const std::vector<std::string> marks = Step_Sounds(d.sounds());
  const std::vector<std::string> drying{"praise",
                                        "praise",
                                        "tool_particle.mp3",
                                        "Baby_Happy_2.mp3",
                                        "View_Done_Particle.mp3",
                                        "View_Done_Particle.mp3"};
  ASSERT_GE(marks.size(), drying.size());
  EXPECT_EQ(std::vector<std::string>(marks.end() - static_cast<long>(drying.size()), marks.end()), drying);
}

// A station answers only on its own step, and only once.
TEST_F(Bathroom, OutOfTurnAndVisitedStationsIgnoreTaps) {
  struct Case {
    int step;
    std::vector<eng::Sprite*> tapped;
  };
  const Case cases[] = {
      {0, {view->Bath_Station, view->Basin_Station}},
      {1, {view->Toilet_Station, view->Bath_Station}},
      {2, {view->Toilet_Station, view->Basin_Station}},
      {3, {view->Toilet_Station, view->Basin_Station, view->Bath_Station}},
  };
  eng::Sprite* const due[] = {view->Toilet_Station, view->Basin_Station, view->Bath_Station,
                              view->Towel_Thumb};
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    ASSERT_TRUE(Play_Until(
        d, hand, [&] { return view->Step_CNT == c.step && Arrow_Shown(BTHRMV_Hand.get()); }, 15.0));
    for (eng::Sprite* s : c.tapped) {
      const int tag = s->tag();
      const std::size_t sounds = d.sounds().size();
      d.tap(Point_Off(s, {due[c.step], view->Cupboard}));
      d.advance(0.7);
      EXPECT_EQ(d.stage().depth(), 1u);
      EXPECT_EQ(s->tag(), tag);
      EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
      EXPECT_TRUE(Arrow_Shown(BTHRMV_Hand.get()));
    }
    EXPECT_EQ(view->Step_CNT, c.step);
    if (c.step < 3) {
      Enter_Station();
      Close_Up_Done();
    }
  }
}

TEST_F(Bathroom, CupboardTogglesAtAnyStepAndBlocksInputForHalfASecond) {
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return Arrow_Shown(BTHRMV_Hand.get()); }, 5.0));
  const eng::Vec2 door =
      Point_Off(view->Cupboard, {view->Toilet_Station, view->Basin_Station, view->Bath_Station});
  const char* const pictures[] = {"BTRM_Cupboard_Open.png", "BTRM_Cupboard_Close.png",
                                  "BTRM_Cupboard_Open.png"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("toggle " + std::to_string(i + 1));
    const std::size_t sounds = d.sounds().size();
    d.tap(door);
    EXPECT_EQ(view->Cupboard->tag(), i % 2 == 0 ? 1 : -1);
    EXPECT_EQ(view->Cupboard_Door->picture(), pictures[i]);
    EXPECT_EQ(d.sounds_since(sounds), std::vector<std::string>{"door_close.mp3"});
    EXPECT_FALSE(d.engine().input().enabled());
    // A tap within the half second is dropped.
    d.advance(0.3);
    d.tap(door);
    EXPECT_EQ(view->Cupboard_Door->picture(), pictures[i]);
    d.advance(0.25);
    EXPECT_TRUE(d.engine().input().enabled());
  }
  EXPECT_EQ(view->Step_CNT, 0);
  EXPECT_EQ(d.stage().depth(), 1u);
}

// The cupboard keeps still while a tool is held or flies back, while the panel slides, and while
// a HUD popup is open.
TEST_F(Bathroom, CupboardIgnoresTapsWhileBusy) {
  const eng::Vec2 door =
      Point_Off(view->Cupboard, {view->Toilet_Station, view->Basin_Station, view->Bath_Station});
  auto door_stays = [&](const char* what) {
    SCOPED_TRACE(what);
    const int tag = view->Cupboard->tag();
    const std::size_t sounds = d.sounds().size();
    d.tap(door);
    EXPECT_EQ(view->Cupboard->tag(), tag);
    EXPECT_EQ(Count(d.sounds_since(sounds), "door_close.mp3"), 0);
  };
  Setting_Panel* hud = BTHRMV_STN.get();
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return Arrow_Shown(BTHRMV_Hand.get()); }, 5.0));
  d.tap(hud->Settings_Btn);
  d.advance(0.8);
  ASSERT_TRUE(PopupOpen);
  door_stays("settings popup open");
  d.tap(hud->Close_Btn);
  d.advance(1.0);

  Play_To_Towel();
  Finger towel(d, 5000);
  towel.Down(Towel_Hint());
  ASSERT_TRUE(view->Tool_Active);
  door_stays("towel held while the panel slides in");
  towel.Up();
  door_stays("towel flying back");
  d.advance(1.0);

  Play_Log log;
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return view->Step_CNT == 4; }, 90.0, &log))
      << "wiped " << view->Drops_Wiped << "; " << Describe(log);
  ASSERT_TRUE(view->Progress_Panel->is_running_action());
  ASSERT_TRUE(d.engine().input().enabled());
  door_stays("panel sliding out");
  // Once all is quiet it opens again.
  d.advance(0.6);
  const int tag = view->Cupboard->tag();
  d.tap(door);
  EXPECT_NE(view->Cupboard->tag(), tag);
}

TEST_F(Bathroom, LettingGoOfTheTowelKeepsTheWipedDrops) {
  Play_To_Towel();
  const eng::Vec2 thumb = view->Towel_Thumb->position();
  const std::size_t sounds = d.sounds().size();
  // Pick the towel up, follow the arrow to the first drop and rub a moment.
  Hold_And_Follow(d, hand, Towel_Hint(), 0.3);
  const int wiped = view->Drops_Wiped;
  const float bar = view->Progress_Percent();
  ASSERT_GE(wiped, 1);
  ASSERT_LT(wiped, Bathroom_View::kDrops);
  EXPECT_EQ(Count(d.sounds_since(sounds), "PanelIn.mp3"), 1);
  EXPECT_EQ(view->Towel_Thumb->tag(), 1);

  // Let go: the towel flies home, the HUD buttons are back, the hint comes again at 0.51 s.
  EXPECT_FALSE(view->Tool_Active);
  EXPECT_TRUE(BTHRMV_STN->Settings_Btn->visible());
  EXPECT_FALSE(view->Towel_Thumb->visible());
  d.advance(0.45);
  EXPECT_FALSE(Arrow_Shown(BTHRMV_Hand.get()));
  d.advance(0.1);
  EXPECT_TRUE(view->Towel_Thumb->visible());
  EXPECT_FALSE(view->Tool_Cursor->visible());
  EXPECT_EQ(view->Tool_Cursor->position(), thumb);
  ASSERT_TRUE(Arrow_Shown(BTHRMV_Hand.get()));
  EXPECT_LT(BTHRMV_Hand->Arrow_Sprite->position().distance(thumb + eng::Vec2{0, 100}), 11.0f);
  EXPECT_EQ(view->Step_CNT, 3);
  EXPECT_EQ(view->Drops_Wiped, wiped);
  EXPECT_FLOAT_EQ(view->Progress_Percent(), bar);

  // The second pick-up does not open the panel again (it is open) nor reset the bar.
  const std::size_t again = d.sounds().size();
  d.touch_down(Towel_Hint());
  EXPECT_TRUE(view->Tool_Active);
  EXPECT_EQ(Count(d.sounds_since(again), "PanelIn.mp3"), 0);
  EXPECT_EQ(view->Progress_Panel->name(), "OPEN");
  EXPECT_FLOAT_EQ(view->Progress_Percent(), bar);
  // The arrow now points at the first drop still wet.
  const auto first_wet = std::find_if(view->Water_Drops.begin(), view->Water_Drops.end(),
                                      [](const eng::Sprite* s) { return s->tag() == -1; });
  ASSERT_NE(first_wet, view->Water_Drops.end());
  ASSERT_TRUE(Arrow_Shown(BTHRMV_Hand.get()));
  // (The drop drips 20 units and the arrow bounces 10.)
  EXPECT_LT(BTHRMV_Hand->Arrow_Sprite->position().distance((*first_wet)->position() + eng::Vec2{0, 75}),
            31.0f);
  d.touch_up(view->Tool_Cursor->position());
}

// One drop per move; none while the bar's 0.05 s step runs; a wiped drop never again.
TEST_F(Bathroom, TowelWipesOneDropPerMoveAndNoneWhileTheBarMoves) {
  Play_To_Towel();
  d.touch_down(Towel_Hint());
  ASSERT_TRUE(view->Tool_Active);
  d.advance(0.6);  // let the panel settle
  eng::Sprite* first = view->Water_Drops[0];
  eng::Sprite* second = view->Water_Drops[1];

  d.touch_move(On(first));
  EXPECT_EQ(view->Drops_Wiped, 1);
  EXPECT_EQ(first->tag(), 1);
  EXPECT_TRUE(view->Progress_Bar->is_running_action());
  // The next two moves come while the bar still moves: the second drop stays.
  d.touch_move(On(second));
  d.touch_move(On(second) + eng::Vec2{1, 0});
  EXPECT_EQ(view->Drops_Wiped, 1);
  EXPECT_EQ(second->tag(), -1);
  d.step();
  d.touch_move(On(second));
  EXPECT_EQ(view->Drops_Wiped, 2);
  EXPECT_EQ(second->tag(), 1);
  // Back over the first drop, with the bar still: nothing more.
  d.advance(0.1);
  d.touch_move(first->world_box().center());
  d.touch_move(first->world_box().center() + eng::Vec2{2, 0});
  EXPECT_EQ(view->Drops_Wiped, 2);
  EXPECT_NEAR(view->Progress_Percent(), 2 * 100.0f / 18.0f, 0.01f);
  // The rubbing sound is gated: one for both drops (they came within 0.75 s).
  EXPECT_EQ(Count(d.sounds(), "CleaningSponge.mp3"), 1);
  d.touch_up(On(first));
}

// The pupils follow the finger inside their box and jump back when it lifts.
TEST_F(Bathroom, PupilsStayInTheirBoxAndReturnToRest) {
  struct Case {
    eng::Vec2 by;
    eng::Vec2 expect;
  };
  const Case cases[] = {
      {{300, 300}, {436.99f, 259.46f}},
      {{-300, -300}, {400.99f, 219.46f}},
      {{300, -300}, {436.99f, 219.46f}},
      {{-5, 6}, {413.99f, 245.46f}},
  };
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return Arrow_Shown(BTHRMV_Hand.get()); }, 5.0));
  const eng::Vec2 rest{418.99f, 239.46f};
  ASSERT_EQ(Pupils(), rest);
  // Somewhere that starts nothing.
  const eng::Vec2 start =
      Point_Off(view->Scene_Bg, {view->Cupboard, view->Toilet_Station, view->Basin_Station,
                                 view->Bath_Station, BTHRMV_STN->Settings_Btn, BTHRMV_STN->Level_Btn});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "by " << c.by.x << ", " << c.by.y);
    d.touch_down(start);
    for (int i = 1; i <= 10; ++i) d.touch_move(start + c.by * (static_cast<float>(i) / 10.0f));
    EXPECT_NEAR(Pupils().x, c.expect.x, 0.01f);
    EXPECT_NEAR(Pupils().y, c.expect.y, 0.01f);
    d.touch_up(start + c.by);
    EXPECT_EQ(Pupils(), rest);
  }
  EXPECT_EQ(d.stage().depth(), 1u);
}

TEST_F(Bathroom, SettingsPopupKeepsTheStationsShut) {
  const Hint toilet = Wait_Hint(d, hand, 3.0);
  ASSERT_EQ(toilet.kind, Hint::Arrow);
  Setting_Panel* hud = BTHRMV_STN.get();
  d.tap(hud->Settings_Btn);
  d.advance(0.8);
  ASSERT_TRUE(PopupOpen);
  d.tap(toilet.at);
  d.advance(1.0);
  EXPECT_EQ(d.stage().depth(), 1u);
  EXPECT_EQ(view->Toilet_Station->tag(), -1);
  d.tap(hud->Close_Btn);
  d.advance(1.0);
  ASSERT_FALSE(PopupOpen);
  EXPECT_EQ(Enter_Station(), "Toiletzoom_View");
}

// Leaving the level from a close-up (back key, then yes) leaves the hub beneath it too.
TEST_F(Bathroom, LeavingFromACloseUpLeavesTheHubToo) {
  ASSERT_EQ(Enter_Station(), "Toiletzoom_View");
  d.advance(1.0);
  d.press_back();
  d.advance(0.8);
  Setting_Panel* close_up_hud = TOLTZV_STN.get();
  ASSERT_NE(close_up_hud, nullptr);
  ASSERT_TRUE(close_up_hud->Exit_Open);
  d.tap(close_up_hud->Yes_Btn->world_box().center());
  d.advance(1.5);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"LevelScreen"});
  EXPECT_EQ(BTHRMV_STN.get(), nullptr);
  EXPECT_EQ(Selected_Level, 0);
}

// Each step's arrow points straight at its station or at the towel.
TEST_F(Bathroom, HintsPointAtTheirTargets) {
  eng::Sprite* const targets[] = {view->Toilet_Station, view->Basin_Station, view->Bath_Station,
                                  view->Towel_Thumb};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_TRUE(Play_Until(
        d, hand, [&] { return view->Step_CNT == step && Arrow_Shown(BTHRMV_Hand.get()); }, 15.0));
    const float reach =
        Reach(Arrow_Tip(BTHRMV_Hand.get()), Pointing(BTHRMV_Hand->Arrow_Sprite->rotation()), targets[step]);
    EXPECT_GE(reach, 0.0f);
    EXPECT_LE(reach, 30.0f);
    if (step < 3) {
      Enter_Station();
      Close_Up_Done();
    }
  }
}

}  // namespace
