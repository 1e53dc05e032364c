// The toilet close-up played the way a child would: drag the child where the hand slides, tap
// where it taps, carry the paper where the arrows point, pull the chain, and back to the hub.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/morning/Toiletzoom_View.h"
#include "support/driver.h"
#include "tests/game/morning_play.h"

namespace {

using namespace morning;

struct Toilet : ::testing::Test {
  Driver d;
  Toiletzoom_View* view = nullptr;
  Hand_Of hand = [] { return TOLTZV_Hand.get(); };

  void SetUp() override {
    // The close-up is pushed over a hub, as in the bathroom.
    d.start(std::make_unique<eng::Scene>("Hub"));
    d.stage().push(Make_Scene("Toiletzoom_View"));
    d.step();
    view = d.find<Toiletzoom_View>();
    ASSERT_NE(view, nullptr);
  }
  bool Hinted() const {
    Hand_Indication* h = TOLTZV_Hand.get();
    return h && (Hand_Shown(h) || Arrow_Shown(h));
  }
  // Plays by the hints until step `step` shows its hint.
  void Play_To(int step) {
    Play_Log log;
    ASSERT_TRUE(Play_Until(
        d, hand, [&] { return view->Step_CNT == step && Hinted(); }, 30.0, &log))
        << "stuck at step " << view->Step_CNT << "; " << Describe(log);
  }
  eng::Vec2 Pupils() const { return view->Char_Pupils->position(); }
  eng::Vec2 Arrow_At() const { return TOLTZV_Hand->Arrow_Sprite->position(); }
};

TEST_F(Toilet, ChildPlaysByTheHintsAndTheCloseUpPopsItself) {
  Play_Log log;
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return d.stage().depth() == 1; }, 60.0, &log))
      << "stuck at step " << view->Step_CNT << "; " << Describe(log);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Hub"});
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Pop);
  // Walk in (a slide), two taps on the child, the paper, the chain, a last tap.
  std::vector<std::string> kinds;
  for (const std::string& s : log.seen) kinds.push_back(s.substr(0, s.find(' ')));
  EXPECT_EQ(kinds, (std::vector<std::string>{"slide", "tap", "tap", "arrow", "arrow", "tap"}))
      << Describe(log);
  EXPECT_EQ(Step_Sounds(d.sounds()),
            (std::vector<std::string>{"praise", "tool_particle.mp3", "Baby_Happy_1.mp3", "praise",
                                      "tool_particle.mp3", "Toilet_water.mp3", "View_Done_Particle.mp3"}));
}

// The steps and what each leaves behind, checked as the child reaches the next one.
TEST_F(Toilet, EachStepLeavesTheSceneAsTheNextNeedsIt) {
  Play_To(0);
  EXPECT_TRUE(view->Char_Seated->visible());
  EXPECT_FALSE(view->Char_Standing->visible());
  EXPECT_EQ(view->Char_Seated->tag(), 1);
  EXPECT_EQ(Pupils(), (eng::Vec2{357.0f, 972.76f}));
  Play_To(1);
  EXPECT_EQ(view->Seat_Taps, 2);
  EXPECT_EQ(view->Char_Seated->tag(), 2);
  EXPECT_EQ(view->Char_Mouth->picture(), "TOLTZ_Charcter_51.png");
  EXPECT_TRUE(view->Toilet_Particle->active());
  EXPECT_TRUE(view->Dust_Bin->visible());
  EXPECT_EQ(view->Dust_Bin->position(), (eng::Vec2{532, 66}));
  Play_To(2);
  EXPECT_EQ(view->Papers_Binned, 1);
  EXPECT_EQ(view->Paper_Spot->tag(), 1);
  EXPECT_TRUE(view->Bin_Papers[0]->visible());
  EXPECT_EQ(view->Bin_Papers[0]->position(), (eng::Vec2{167, 200}));
  EXPECT_FALSE(view->Toilet_Particle->active());
  d.advance(0.5);
  EXPECT_FALSE(view->Dust_Bin->visible());
  Play_To(3);
  EXPECT_EQ(view->Flush_Count, 1);
  EXPECT_EQ(view->Flush_Rope->position(), (eng::Vec2{450, 1170}));
  EXPECT_FALSE(view->Flush_Particle->active());
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return view->Step_CNT == 4; }, 5.0));
  EXPECT_FALSE(view->Char_Seated->visible());
  EXPECT_TRUE(view->Char_Standing->visible());
  EXPECT_EQ(view->Char_Seated->tag(), 3);
  d.advance(0.55);
  EXPECT_EQ(view->Char_Standing->position(), (eng::Vec2{500, 350}));
  EXPECT_FLOAT_EQ(view->Char_Standing->scale(), Item_Scale);
}

TEST_F(Toilet, ChildLetGoBeforeTheToiletWalksBack) {
  Play_To(Toiletzoom_View::kWalkIn);
  const Hint walk = Wait_Hint(d, hand, 2.0);
  ASSERT_EQ(walk.kind, Hint::Slide);
  EXPECT_LT(walk.at.distance({500, 350}), 5.0f);
  EXPECT_LT(walk.to.distance(view->Char_Seated->bounding_box().center()), 1.0f);
  const eng::Vec2 halfway = walk.at + (walk.to - walk.at) * 0.3f;
  d.touch_down(walk.at);
  ASSERT_TRUE(view->Tool_Active);
  EXPECT_FALSE(TOLTZV_STN->Settings_Btn->visible());
  for (int i = 1; i <= 10; ++i) d.touch_move(walk.at + (halfway - walk.at) * (static_cast<float>(i) / 10.0f));
  EXPECT_EQ(view->Char_Standing->position(), halfway);
  d.touch_up(halfway);
  EXPECT_FALSE(view->Tool_Active);
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(0.24);
  EXPECT_EQ(view->Char_Standing->position(), (eng::Vec2{500, 350}));
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(0.05);
  EXPECT_TRUE(d.engine().input().enabled());
  EXPECT_TRUE(TOLTZV_STN->Settings_Btn->visible());
  EXPECT_EQ(view->Step_CNT, Toiletzoom_View::kWalkIn);
  EXPECT_EQ(view->Char_Seated->tag(), -1);
  // The same hint again.
  const Hint again = Wait_Hint(d, hand, 1.0);
  EXPECT_EQ(again.kind, Hint::Slide);
  EXPECT_LT(again.at.distance(walk.at), 5.0f);
}

// A clean paper let go anywhere goes back onto the roll; a used one let go outside the bin falls
// to the floor, and the hint then points at it there.
TEST_F(Toilet, PaperLetGoReturnsToTheRollOrFallsToTheFloor) {
  Play_To(1);
  const Hint roll = Wait_Hint(d, hand, 1.0);
  ASSERT_EQ(roll.kind, Hint::Arrow);
  const eng::Vec2 spot = view->Paper_Spot->position();
  EXPECT_LT(Arrow_At().distance(spot + eng::Vec2{0, 100}), 11.0f);

  // Clean paper, let go in the open.
  d.touch_down(roll.at);
  ASSERT_TRUE(view->Tool_Active);
  EXPECT_EQ(view->Tool_Cursor->picture(), "TOLTZ_CleanPaper.png");
  for (int i = 1; i <= 10; ++i)
    d.touch_move(roll.at + (eng::Vec2{120, 900} - roll.at) * (static_cast<float>(i) / 10.0f));
  d.touch_up({120, 900});
  EXPECT_FALSE(view->Paper_Used);
  d.advance(0.52);
  EXPECT_FALSE(view->Tool_Cursor->visible());
  EXPECT_EQ(view->Tool_Cursor->position(), spot);
  d.advance(0.05);
  ASSERT_TRUE(Arrow_Shown(TOLTZV_Hand.get()));
  EXPECT_LT(Arrow_At().distance(spot + eng::Vec2{0, 100}), 11.0f);

  // Wipe, then let go away from the bin: the used paper drops to y = 50 and stays.
  d.touch_down(Wait_Hint(d, hand, 1.0).at);
  ASSERT_TRUE(view->Tool_Active);
  ASSERT_TRUE(Arrow_Shown(TOLTZV_Hand.get()));  // towards the child
  const eng::Vec2 wipe = Arrow_Point(d, TOLTZV_Hand.get());
  for (int i = 1; i <= 20; ++i) d.touch_move(roll.at + (wipe - roll.at) * (static_cast<float>(i) / 20.0f));
  ASSERT_TRUE(view->Paper_Used);
  EXPECT_EQ(view->Tool_Cursor->picture(), "TOLTZ_UsedPapper.png");
  EXPECT_LT(Arrow_At().distance(view->Dust_Bin->position() + eng::Vec2{0, 180}), 11.0f);
  const eng::Vec2 away{150, 700};
  for (int i = 1; i <= 10; ++i) d.touch_move(wipe + (away - wipe) * (static_cast<float>(i) / 10.0f));
  d.touch_up(away);
  d.advance(0.52);
  EXPECT_TRUE(view->Tool_Cursor->visible());
  EXPECT_EQ(view->Tool_Cursor->position(), (eng::Vec2{150, 50}));
  EXPECT_EQ(view->Papers_Binned, 0);
  d.advance(0.05);
  ASSERT_TRUE(Arrow_Shown(TOLTZV_Hand.get()));
  EXPECT_LT(Arrow_At().distance(eng::Vec2{150, 150}), 11.0f);

  // Picked up from the floor, it goes into the bin by the arrows.
  Play_Log log;
  ASSERT_TRUE(Play_Until(
      d, hand, [&] { return view->Step_CNT == 2; }, 10.0, &log))
      << Describe(log);
  EXPECT_EQ(view->Papers_Binned, 1);
}

// The paper turns used the moment it touches the child, once; only a used paper goes into the bin.
TEST_F(Toilet, OnlyAUsedPaperGoesIntoTheBin) {
  Play_To(1);
  const eng::Vec2 roll = Wait_Hint(d, hand, 1.0).at;
  const eng::Vec2 bin = view->Bin_Opening.center();
  // Round the child, straight to the bin.
  d.drag({roll, {600, roll.y}, bin}, 1.0);
  EXPECT_EQ(view->Papers_Binned, 0);
  EXPECT_FALSE(view->Paper_Used);
  EXPECT_FALSE(view->Bin_Papers[0]->visible());
  d.advance(1.0);

  d.touch_down(Wait_Hint(d, hand, 1.0).at);
  const eng::Vec2 wipe = view->Wipe_Area.center();
  for (int i = 1; i <= 20; ++i) d.touch_move(roll + (wipe - roll) * (static_cast<float>(i) / 20.0f));
  ASSERT_TRUE(view->Paper_Used);
  EXPECT_EQ(Count(d.sounds(), "Mask.mp3"), 1);
  // Rubbing on: still the same single wipe.
  for (int i = 0; i < 10; ++i) d.touch_move(wipe + eng::Vec2{static_cast<float>(i % 2) * 6.0f, 0});
  EXPECT_EQ(Count(d.sounds(), "Mask.mp3"), 1);
  for (int i = 1; i <= 20; ++i) d.touch_move(wipe + (bin - wipe) * (static_cast<float>(i) / 20.0f));
  EXPECT_EQ(view->Papers_Binned, 1);
  EXPECT_FALSE(view->Tool_Active);
  EXPECT_FALSE(view->Tool_Cursor->visible());
  d.touch_up(bin);
}

TEST_F(Toilet, ChainPulledAgainDuringTheFlushDoesNothing) {
  Play_To(2);
  const Hint chain = Wait_Hint(d, hand, 1.0);
  ASSERT_EQ(chain.kind, Hint::Arrow);
  d.tap(chain.at);
  EXPECT_EQ(view->Flush_Count, 1);
  EXPECT_EQ(view->Flush_Rope->tag(), 1);
  EXPECT_LT(view->Flush_Rope->position().distance({450, 1070}), 1.0f);
  EXPECT_TRUE(view->Flush_Particle->active());
  // Again at 0.5 s, 1.5 s and 2.5 s into the flush.
  for (double wait : {0.5, 1.0, 1.0}) {
    d.advance(wait);
    d.tap(chain.at);
    EXPECT_EQ(view->Flush_Count, 1);
  }
  EXPECT_EQ(Count(d.sounds(), "Toilet_water.mp3"), 1);
  d.advance(0.6);
  EXPECT_FALSE(view->Flush_Particle->active());
  EXPECT_EQ(view->Step_CNT, 3);
}

// Taps on what is not due do nothing.
TEST_F(Toilet, OutOfTurnTapsDoNothing) {
  struct Case {
    int step;
    eng::Sprite* due;
    std::vector<eng::Sprite*> tapped;
  };
  const Case cases[] = {
      {0, view->Char_Seated, {view->Flush_Rope, view->Paper_Spot}},
      {1, view->Paper_Spot, {view->Flush_Rope, view->Char_Seated}},
      {2, view->Flush_Rope, {view->Char_Seated, view->Paper_Spot}},
      {3, view->Char_Seated, {view->Flush_Rope, view->Paper_Spot}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    Play_To(c.step);
    const int seat_taps = view->Seat_Taps, flushes = view->Flush_Count, tag = view->Char_Seated->tag();
    for (eng::Sprite* s : c.tapped) {
      // Off the due target, where the two overlap; where one covers the other, nothing to tap.
      const eng::Vec2 p = Point_Off(s, {c.due});
      if (c.due->world_box().contains(p)) continue;
      const std::size_t sounds = d.sounds().size();
      d.tap(p);
      d.advance(0.3);
      EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
      EXPECT_FALSE(view->Tool_Active);
    }
    EXPECT_EQ(view->Step_CNT, c.step);
    EXPECT_EQ(view->Seat_Taps, seat_taps);
    EXPECT_EQ(view->Flush_Count, flushes);
    EXPECT_EQ(view->Char_Seated->tag(), tag);
  }
}

TEST_F(Toilet, PupilsStayInTheirBoxAndReturnToRest) {
  struct Case {
    eng::Vec2 by;
    eng::Vec2 expect;
  };
  const Case cases[] = {
      {{200, 200}, {367, 982}},
      {{-200, -200}, {347, 962}},
      {{-200, 200}, {347, 982}},
      {{3, -4}, {360, 968.76f}},
  };
  Play_To(0);
  const eng::Vec2 rest{357.0f, 972.76f};
  const eng::Vec2 start = Point_Off(view->Scene_Bg, {view->Char_Seated, view->Flush_Rope, view->Paper_Roll,
                                                     TOLTZV_STN->Settings_Btn, TOLTZV_STN->Level_Btn});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "by " << c.by.x << ", " << c.by.y);
    d.touch_down(start);
    for (int i = 1; i <= 10; ++i) d.touch_move(start + c.by * (static_cast<float>(i) / 10.0f));
    EXPECT_NEAR(Pupils().x, c.expect.x, 0.01f);
    EXPECT_NEAR(Pupils().y, c.expect.y, 0.01f);
    d.touch_up(start + c.by);
    EXPECT_EQ(Pupils(), rest);
  }
  EXPECT_EQ(view->Seat_Taps, 0);
}

TEST_F(Toilet, SettingsPopupKeepsTheChildStill) {
  Play_To(Toiletzoom_View::kWalkIn);
  const Hint walk = Wait_Hint(d, hand, 2.0);
  Setting_Panel* hud = TOLTZV_STN.get();
  d.tap(hud->Settings_Btn);
  d.advance(0.8);
  ASSERT_TRUE(PopupOpen);
  d.drag({walk.at, walk.to}, 1.0);
  EXPECT_EQ(view->Step_CNT, Toiletzoom_View::kWalkIn);
  EXPECT_EQ(view->Char_Standing->position(), (eng::Vec2{500, 350}));
  d.tap(hud->Close_Btn);
  d.advance(1.0);
  ASSERT_FALSE(PopupOpen);
  Play_To(0);
}

// The hints point at what they ask for: the walk-in ends where the child sits down, the taps
// land on the child, the arrows point at the paper and the chain.
TEST_F(Toilet, HintsLandOnTheirTargets) {
  auto gap = [&](const std::string& picture, const std::string& what) {
    ADD_FAILURE() << picture << ": " << what;
  };

  Play_To(Toiletzoom_View::kWalkIn);
  const Hint walk = Wait_Hint(d, hand, 2.0);
  ASSERT_EQ(walk.kind, Hint::Slide);
  const eng::Vec2 seat = view->Char_Seated->bounding_box().center();
  if (std::abs(walk.to.x - seat.x) >= 50.0f || std::abs(walk.to.y - seat.y) >= 50.0f)
    gap(view->Char_Seated->picture(),
        "walk-in ends at " + Point_Text(walk.to) + ", seat at " + Point_Text(seat));

  struct Case {
    int step;
    eng::Sprite* target;
    float most;  // how far past the hint the target may begin
  };
  const Case cases[] = {{0, view->Char_Seated, 0.0f},
                        {1, view->Paper_Spot, 30.0f},
                        {2, view->Flush_Rope, 30.0f},
                        {3, view->Char_Seated, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    Play_To(c.step);
    Hand_Indication* h = TOLTZV_Hand.get();
    const bool arrow = Arrow_Shown(h);
    const eng::Vec2 from = arrow ? Arrow_Tip(h) : Hand_Point(h);
    const float reach =
        Reach(from, Pointing(arrow ? h->Arrow_Sprite->rotation() : h->Hand_Sprite->rotation()), c.target);
    if (reach < 0.0f || reach > c.most)
      gap(c.target->picture(), "reached " + std::to_string(reach) + " past the hint");
  }
}

}  // namespace
