// The wash basin close-up, pushed over the bathroom and played the way a child would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/morning/Washzoom_View.h"
#include "morning_closeup_play.h"
#include "support/driver.h"

namespace {

using closeup::Finger;
using closeup::In_Order;
using eng::Rect;
using eng::Vec2;

struct Wash : ::testing::Test {
  Driver d;
  Washzoom_View* v = nullptr;

  void SetUp() override {
    d.start("Bathroom_View");
    d.step();
    d.stage().push(Make_Scene("Washzoom_View"), eng::Transition::Fade, 0.5f);
    v = d.find<Washzoom_View>();
    ASSERT_NE(v, nullptr);
  }
  Rect Box(const eng::Node* n) const { return closeup::Box_In(v, n); }
  // Waits for the arrow and returns the point under it on `target` (fails the test if none).
  Vec2 Hinted(const eng::Node* target) {
    for (int i = 0; i < 180; ++i) {
      if (auto p = closeup::Under_Arrow(v, WSHZV_Hand.get(), target)) return *p;
      d.step();
    }
    ADD_FAILURE() << "no hint arrow on the target";
    return Box(target).center();
  }
  void Tap(Vec2 p) { d.tap(v->to_world(p)); }
  // Picks up the tool the arrow shows (the finger stays down).
  void Pick_Up(Finger& f, const eng::Node* tool) {
    f.Down(Hinted(tool));
    ASSERT_TRUE(v->Tool_Active);
  }
  // The soap works with the middle of what is held, the brush with its top-left corner.
  static Vec2 Middle(Rect b) { return b.center(); }
  static Vec2 Brush_Head(Rect b) { return {b.min_x() + 25.0f, b.max_y() - 25.0f}; }
  // Rubs where the arrow points (on `target`) until `done`.
  int Rub(Finger& f, const eng::Sprite* target, std::function<Vec2(Rect)> hot, std::function<bool()> done) {
    const Vec2 aim = Hinted(target);
    return closeup::Rub(
        f, v->Tool_Cursor,
        [aim] {
          return Rect{aim.x, aim.y, 0.0f, 0.0f};
        },
        hot, done, 400);
  }
  void Open_Settings() { WSHZV_STN->Open_Setting_Popup(); }

  // The steps as a child plays them; each returns the moves it rubbed.
  int Soap_Hands() {
    Finger f(d, v);
    Pick_Up(f, v->Soap_Bar);
    d.advance(0.6);  // the panel settles
    const int moves = Rub(f, v->Hand_Foam, Middle, [&] { return !v->Tool_Active; });
    f.Up();
    d.advance(1.6);
    return moves;
  }
  void Tap_Twice() {
    Tap(Hinted(v->Tap_Handle));
    d.advance(2.2);
    Tap(Hinted(v->Tap_Handle));
    d.advance(1.6);
  }
  int Brush_Teeth() {
    Finger f(d, v);
    Pick_Up(f, v->Tooth_Brush);
    d.advance(0.6);
    const int moves = Rub(f, v->Mouth_Foam, Brush_Head, [&] { return !v->Tool_Active; });
    f.Up();
    d.advance(1.6);
    return moves;
  }
  // Plays from the start up to the hint of `step`.
  void Play_To(int step) {
    d.advance(1.6);
    if (step > Washzoom_View::kSoap) Soap_Hands();
    if (step > Washzoom_View::kTap) Tap_Twice();
    if (step > Washzoom_View::kBrush) Brush_Teeth();
    ASSERT_EQ(v->Step_CNT, step);
  }
};

TEST_F(Wash, AChildWashesHandsBrushesTeethAndDrinksThenBackToTheBathroom) {
  d.advance(0.1);
  EXPECT_EQ(closeup::Count(d.sounds(), "Baby_Happy_4.mp3"), 1);
  EXPECT_EQ(Direction, 1);
  Finger f(d, v);

  // Soap: the hands come together and the panel slides in.
  Pick_Up(f, v->Soap_Bar);
  EXPECT_FALSE(v->Soap_Bar->visible());
  EXPECT_EQ(v->Progress_Panel->name(), "OPEN");
  EXPECT_EQ(v->Char_Hand_Left->picture(), "WSHBSNZ_Charcter_61.png");
  EXPECT_FALSE(WSHZV_STN->Settings_Btn->visible());
  d.advance(0.6);  // the panel settles
  int moves = Rub(f, v->Hand_Foam, Middle, [&] { return v->Hand_Foam->opacity() == 255; });
  d.step();
  // Foam and bar are full on the same counted rub; the move after it ends the step.
  EXPECT_GE(v->Progress_Bar->percentage(), 99.99f);
  EXPECT_EQ(v->Hand_Foam->tag(), 1);
  EXPECT_TRUE(v->Tool_Active);
  EXPECT_GE(moves, 85);
  f.Move(f.at);
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_EQ(v->Step_CNT, Washzoom_View::kSoap);
  f.Up();
  d.advance(2.0);
  EXPECT_EQ(v->Char_Head->picture(), "WSHBSNZ_Charcter_4.png");

  // The tap: on, the foam rinses away; then off.
  ASSERT_EQ(v->Step_CNT, Washzoom_View::kTap);
  Tap(Hinted(v->Tap_Handle));
  EXPECT_EQ(v->Tap_Handle->picture(), "WSHBSNZ_Washbasin_On.png");
  EXPECT_TRUE(v->Water_Particle->active());
  Tap(Box(v->Tap_Handle).center());  // input is off while the water starts: nothing
  EXPECT_EQ(v->Tap_Count, 1);
  d.advance(2.0);
  EXPECT_EQ(v->Hand_Foam->opacity(), 0);
  Tap(Hinted(v->Tap_Handle));
  EXPECT_EQ(v->Tap_Count, 2);
  EXPECT_EQ(v->Tap_Handle->tag(), 1);
  EXPECT_FALSE(v->Water_Particle->active());
  d.advance(1.0);

  // The brush, on the mouth. The tap is done with: a third touch does nothing.
  ASSERT_EQ(v->Step_CNT, Washzoom_View::kBrush);
  EXPECT_EQ(v->Char_Hand_Left->position(), Vec2(229, 542));
  Hinted(v->Tooth_Brush);
  Tap(Box(v->Tap_Handle).center());
  EXPECT_EQ(v->Tap_Count, 2);
  EXPECT_EQ(v->Tap_Handle->picture(), "WSHBSNZ_Washbasin_Off.png");
  Pick_Up(f, v->Tooth_Brush);
  EXPECT_EQ(v->Char_Head->rotation(), 0.0f);
  d.advance(0.6);
  moves = Rub(f, v->Mouth_Foam, Brush_Head, [&] { return !v->Tool_Active; });
  EXPECT_EQ(v->Mouth_Foam->tag(), 1);
  EXPECT_EQ(v->Brush_Paste->opacity(), 0);
  EXPECT_GE(moves, 86);
  f.Up();
  d.advance(1.6);
  EXPECT_LT(v->Mouth_Foam->opacity(), 255);  // fading out over 2 s

  // The glass, to the mouth: the child drinks.
  ASSERT_EQ(v->Step_CNT, Washzoom_View::kGlass);
  Pick_Up(f, v->Rinse_Glass);
  Rub(f, v->Mouth_Foam, Middle, [&] { return v->Rinse_Glass->tag() == 1; });
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_EQ(v->Tool_Cursor->position(), Vec2(338, 490));
  f.Move(f.at + Vec2{0, -200});  // the glass stays at the mouth
  EXPECT_EQ(v->Tool_Cursor->position(), Vec2(338, 490));
  f.Up();
  d.advance(3.3);
  EXPECT_EQ(closeup::Count(d.sounds(), "drinkGlass.mp3"), 10);
  EXPECT_EQ(v->Mouth_Foam->opacity(), 0);
  d.advance(0.6);
  EXPECT_EQ(v->Rinse_Glass->picture(), "WSHBSN_GlassAnim_7.png");
  EXPECT_TRUE(v->Rinse_Glass->visible());
  d.advance(1.0);
  EXPECT_EQ(v->Step_CNT, Washzoom_View::kDone);
  EXPECT_EQ(v->Char_Head->picture(), "WSHBSNZ_Charcter_43.png");

  // The happy child, the big burst, and back to the bathroom.
  EXPECT_EQ(d.top_class(), "Washzoom_View");
  d.advance(4.1);
  EXPECT_EQ(d.top_class(), "Bathroom_View");
  EXPECT_EQ(d.scene_stack().size(), 1u);
  EXPECT_EQ(closeup::Screen_Names(d), (std::vector<std::string>{"Bathroom_View", "Washzoom_View"}));
  EXPECT_EQ(closeup::Vibrations(d), (std::vector<int>{35, 35, 25}));
  EXPECT_TRUE(In_Order(d.sounds(), {"Baby_Happy_4.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "CleaningSponge.mp3",
                                    "praise",
                                    "tool_particle.mp3",
                                    "Baby_Happy_2.mp3",
                                    "Tap_Button.mp3",
                                    "Toilet_water.mp3",
                                    "Tap_Button.mp3",
                                    "tool_particle.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "Mask.mp3",
                                    "praise",
                                    "Tool_Exit.mp3",
                                    "PanelOut.mp3",
                                    "Tap_Button.mp3",
                                    "drinkGlass.mp3",
                                    "praise",
                                    "tool_particle.mp3",
                                    "Baby_Happy_5.mp3",
                                    "View_Done_Particle.mp3"}));
}

// Touches that must not pick anything up while the soap is due.
TEST_F(Wash, TouchesThatDoNothingAtTheSoap) {
  struct Case {
    const char* name;
    std::function<void(Wash&)> before;
    std::function<Vec2(Wash&)> where;
  };
  const std::vector<Case> cases = {
      {"the brush, out of turn", [](Wash&) {}, [](Wash& t) { return t.Box(t.v->Tooth_Brush).center(); }},
      {"the glass, out of turn", [](Wash&) {}, [](Wash& t) { return t.Box(t.v->Rinse_Glass).center(); }},
      {"the tap, out of turn", [](Wash&) {}, [](Wash& t) { return t.Box(t.v->Tap_Handle).center(); }},
      {"the soap under the settings popup", [](Wash& t) { t.Open_Settings(); },
       [](Wash& t) { return t.Box(t.v->Soap_Bar).center(); }},
  };
  d.advance(1.6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before(*this);
    d.advance(0.6);
    const std::size_t before = d.sounds().size();
    Finger f(d, v);
    f.Down(c.where(*this));
    f.Move(f.at + Vec2{5, 5});
    f.Up();
    EXPECT_FALSE(v->Tool_Active);
    EXPECT_EQ(v->Tap_Count, 0);
    EXPECT_EQ(v->Progress_Panel->name(), "CLOSE");
    EXPECT_EQ(closeup::Count(d.sounds_since(before), "Tap_Button.mp3"), 0);
  }
}

TEST_F(Wash, LettingGoEarlyKeepsTheFoamAndShowsTheHintAgain) {
  d.advance(1.6);
  Finger f(d, v);
  Pick_Up(f, v->Soap_Bar);
  d.advance(0.6);
  Rub(f, v->Hand_Foam, Middle, [&] { return v->Hand_Foam->opacity() >= 30; });
  d.step();
  const float bar = v->Progress_Bar->percentage();
  EXPECT_NEAR(bar, 10 * Washzoom_View::kBarPerRub, 0.01f);
  const std::size_t before = d.sounds().size();
  f.Up();
  EXPECT_FALSE(v->Tool_Active);
  EXPECT_TRUE(WSHZV_STN->Settings_Btn->visible());
  EXPECT_EQ(closeup::Count(d.sounds_since(before), "Tool_Exit.mp3"), 1);
  d.advance(0.55);
  // Back on the dish, the foam and bar as they were, the hint on the soap again.
  EXPECT_EQ(v->Tool_Cursor->position(), v->Soap_Bar->position());
  EXPECT_TRUE(v->Soap_Bar->visible());
  EXPECT_EQ(v->Hand_Foam->opacity(), 30);
  EXPECT_EQ(v->Progress_Bar->percentage(), bar);
  EXPECT_EQ(v->Step_CNT, Washzoom_View::kSoap);
  EXPECT_TRUE(closeup::Under_Arrow(v, WSHZV_Hand.get(), v->Soap_Bar).has_value());
  // Picked up again: the panel stays open and the bar goes on from where it was.
  Pick_Up(f, v->Soap_Bar);
  EXPECT_EQ(v->Progress_Panel->name(), "OPEN");
  EXPECT_EQ(v->Progress_Bar->percentage(), bar);
  f.Up();
}

TEST_F(Wash, OnlyRubsOnTheHandsWithAnIdleBarCount) {
  d.advance(1.6);
  Finger f(d, v);
  Pick_Up(f, v->Soap_Bar);
  d.advance(0.6);
  // Far from the hands: nothing.
  for (int i = 0; i < 10; ++i) f.Move({100.0f + static_cast<float>(i % 2) * 4.0f, 900.0f});
  EXPECT_EQ(v->Hand_Foam->opacity(), 0);
  EXPECT_EQ(v->Progress_Bar->percentage(), 0.0f);
  // On the hands, two moves within one step: the second comes while the bar still rises.
  Rub(f, v->Hand_Foam, Middle, [&] { return v->Hand_Foam->opacity() > 0; });
  d.step();
  ASSERT_EQ(v->Hand_Foam->opacity(), 3);
  f.Queue_Move(f.at + Vec2{2, 0});
  f.Queue_Move(f.at + Vec2{-2, 0});
  d.step();
  EXPECT_EQ(v->Hand_Foam->opacity(), 6);
  f.Up();
}

TEST_F(Wash, AGlassLetGoOnTheWayComesBackFull) {
  Play_To(Washzoom_View::kGlass);
  Finger f(d, v);
  Pick_Up(f, v->Rinse_Glass);
  EXPECT_EQ(v->Tool_Cursor->picture(), "WSHBSN_GlassAnim_1.png");
  f.Move(f.at + Vec2{20, 20});
  f.Up();
  d.advance(0.6);
  EXPECT_EQ(v->Rinse_Glass->tag(), -1);
  EXPECT_TRUE(v->Rinse_Glass->visible());
  EXPECT_EQ(v->Rinse_Glass->picture(), "WSHBSN_GlassAnim_1.png");
  EXPECT_EQ(v->Char_Head->picture(), "WSHBSNZ_Charcter_42.png");
  EXPECT_TRUE(closeup::Under_Arrow(v, WSHZV_Hand.get(), v->Rinse_Glass).has_value());
}

TEST_F(Wash, ThePupilsStayInTheirBox) {
  d.advance(1.6);
  struct Case {
    Vec2 by;
    Vec2 expect;
  };
  const Eye_Box& box = Eye_Boxes::Washing;
  const std::vector<Case> cases = {
      {{300, 300}, {box.X_Max, box.Y_Max}},
      {{-300, -300}, {box.X_Min, box.Y_Min}},
      {{5, -4}, {box.Rest.x + 5, box.Rest.y - 4}},
  };
  for (const Case& c : cases) {
    Finger f(d, v);
    f.Down({600, 1000});  // nothing there: no tool, the eyes follow all the same
    f.Move(f.at + c.by * 0.5f);
    f.Move(f.at + c.by * 0.5f);
    EXPECT_NEAR(v->Char_Pupils->x(), c.expect.x, 0.01f);
    EXPECT_NEAR(v->Char_Pupils->y(), c.expect.y, 0.01f);
    f.Up();
    EXPECT_EQ(v->Char_Pupils->position(), box.Rest);
  }
}

}  // namespace
