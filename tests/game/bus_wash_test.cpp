// The bus wash, played the way a child would: towel, broken glass, new pane, sponge and pipe,
// each found through the hint, then on to the bus interior.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "bus_play.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/bus/Bus_Outside_View.h"
#include "support/driver.h"

namespace {

using closeup::Finger;
using closeup::In_Order;
using eng::Rect;
using eng::Vec2;
using V = Bus_Outside_View;

struct BusWash : bus::Scene_Play<V> {
  BusWash() : Scene_Play(BOSCV_Hand, "Bus_Outside_View") {}
  // Waits for the hand to trace its rubbing path and returns where it is.
  Vec2 Hand_Path_Point() {
    for (int i = 0; i < 240 && Hand()->Hand_Sprite->opacity() == 0; ++i) d.step();
    EXPECT_GT(Hand()->Hand_Sprite->opacity(), 0) << "no rubbing hint";
    return closeup::Hand_At(v, Hand());
  }
  static Vec2 Nozzle(Rect b) { return {b.min_x() + 25.0f, b.min_y() + 25.0f}; }

  // The steps as a child plays them; each returns the moves that counted.
  int Towel() {
    Finger f(d, v);
    Pick_Up(f, v->Towel_Tool);
    d.advance(0.6);  // the panel settles
    int moves = 0;
    for (eng::Sprite* spot : v->Dirt_Spots) {
      if (!v->Tool_Active) break;
      const Vec2 aim = Hinted(spot);  // the arrow moves on to the next spot each time
      moves += Rub(f, aim, Middle, [spot] { return spot->tag() == 1; });
    }
    Rub(
        f, f.at, Middle, [&] { return !v->Tool_Active; }, 3);
    f.Up();
    d.advance(1.1);
    return moves;
  }
  void Pieces() {
    for (eng::Sprite* piece : v->Glass_Parts) {
      Tap(Hinted(piece));
      EXPECT_EQ(piece->tag(), 1);
    }
    d.advance(1.6);
  }
  void New_Glass() {
    Finger f(d, v);
    Pick_Up(f, v->Glass_Tool);
    // The blinking window shows where the pane goes.
    Drag_To(f, v->Window_Glass->position(), [&] { return !v->Tool_Active; });
    EXPECT_FALSE(v->Tool_Active);
    f.Up();
    d.advance(1.1);
  }
  int Foam(const eng::Node* tool, std::function<Vec2(Rect)> hot) {
    Finger f(d, v);
    Pick_Up(f, tool);
    d.advance(0.6);
    // Rubbed where the hint hand goes round the bus.
    const int moves = Rub(f, Hand_Path_Point(), hot, [&] { return !v->Tool_Active; });
    f.Up();
    d.advance(1.1);
    return moves;
  }
  void Play_To(int step) {
    d.advance(4.0);
    if (step > V::kTowel) Towel();
    if (step > V::kPieces) Pieces();
    if (step > V::kNewGlass) New_Glass();
    if (step > V::kSponge) {
      Foam(v->Sponge_Tool, Middle);
      d.advance(2.0);  // sponge out, pipe in
    }
    ASSERT_EQ(v->Step_CNT, step);
  }
};

TEST_F(BusWash, AChildCleansAndMendsTheBusThenGoesInside) {
  EXPECT_EQ(Direction, 2);
  EXPECT_EQ(BOSCV_STN->Btn_Step, Vec2(-100, 0));
  // The pane shakes three times and breaks; input stays off until the towel's hint.
  d.advance(1.7);
  EXPECT_FALSE(v->Window_Glass->visible());
  for (eng::Sprite* piece : v->Glass_Parts) EXPECT_TRUE(piece->visible());
  EXPECT_TRUE(v->Glass_Break_Particle->active());
  EXPECT_FALSE(d.engine().input().enabled());
  EXPECT_EQ(v->Step_CNT, -1);

  // Towel: seven spots of 17 rubs each; the bar ends at the top.
  d.advance(2.4);
  ASSERT_EQ(v->Step_CNT, V::kTowel);
  const int towel = Towel();
  EXPECT_EQ(towel, 7 * 17);  // seven spots, 17 moves each
  for (eng::Sprite* spot : v->Dirt_Spots) EXPECT_EQ(spot->opacity(), 0);
  EXPECT_GE(v->Progress_Bar->percentage(), 99.99f);
  EXPECT_FALSE(v->Towel_Particle->active());

  // The broken pieces: one tap each, and they fall away.
  d.advance(0.5);
  ASSERT_EQ(v->Step_CNT, V::kPieces);
  EXPECT_EQ(v->Progress_Panel->name(), "CLOSE");
  Pieces();
  EXPECT_EQ(v->Parts_Removed, 5);
  EXPECT_FALSE(v->Towel_Tool->visible());

  // The new pane into the window.
  ASSERT_EQ(v->Step_CNT, V::kNewGlass);
  Hinted(v->Glass_Tool);
  EXPECT_EQ(v->Glass_Tool->position(), Vec2(320, 100));
  New_Glass();
  EXPECT_EQ(v->Window_Glass->tag(), 1);
  EXPECT_TRUE(v->Window_Glass->visible());
  EXPECT_EQ(v->Window_Glass->color(), eng::kWhite);
  EXPECT_FALSE(v->Tool_Cursor->visible());

  // Sponge: foam all over the bus.
  ASSERT_EQ(v->Step_CNT, V::kSponge);
  EXPECT_GE(Foam(v->Sponge_Tool, Middle), 85);
  EXPECT_EQ(v->Bus_Foam->tag(), 1);  // fully foamed
  EXPECT_EQ(v->Bus_Foam->opacity(), 255);

  // The sponge goes down, the pipe comes up; rinse.
  d.advance(2.0);
  ASSERT_EQ(v->Step_CNT, V::kPipe);
  EXPECT_FALSE(v->Sponge_Tool->visible());
  EXPECT_EQ(v->Pipe_Tool->position(), Vec2(415, 90));
  EXPECT_GE(Foam(v->Pipe_Tool, Nozzle), 85);
  EXPECT_EQ(v->Bus_Foam->tag(), 2);  // rinsed
  EXPECT_EQ(v->Bus_Foam->opacity(), 0);

  // The end: the pipe goes, the big burst, then inside the bus through a fade.
  EXPECT_EQ(v->Step_CNT, V::kDone);
  d.advance(2.0);
  EXPECT_EQ(d.top_class(), "Bus_Outside_View");
  d.advance(2.6);
  EXPECT_EQ(d.top_class(), "Bus_Inside_View");
  EXPECT_EQ(closeup::Screen_Names(d)[0], "Bus_Outside_View");
  EXPECT_EQ(closeup::Vibrations(d), (std::vector<int>{35, 35, 35, 35, 35, 35, 35}));
  EXPECT_TRUE(In_Order(d.sounds(), {"Glass_Broken.mp3",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "CleaningSponge.mp3",
                                    "tool_particle.mp3",
                                    "praise",
                                    "PanelOut.mp3",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "Tool_Exit.mp3",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "praise",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "Mask.mp3",
                                    "praise",
                                    "Tool_Exit.mp3",
                                    "tool_particle.mp3",
                                    "PanelOut.mp3",
                                    "Tool_Exit.mp3",
                                    "Tool_Exit.mp3",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "ShowerSFX.mp3",
                                    "praise",
                                    "Tool_Exit.mp3",
                                    "tool_particle.mp3",
                                    "PanelOut.mp3",
                                    "Tool_Exit.mp3",
                                    "View_Done_Particle.mp3"}));
}

// Touches that must not pick anything up or change anything.
TEST_F(BusWash, TouchesThatDoNothing) {
  struct Case {
    const char* name;
    std::function<Vec2(BusWash&)> before;  // sets the moment up; returns where the finger goes
  };
  const auto towel = [](BusWash& t) { return t.Box(t.v->Towel_Tool).center(); };
  const std::vector<Case> cases = {
      {"the towel while it still rises",
       [&](BusWash& t) {
         t.d.advance(4.3);
         return towel(t);
       }},
      {"a glass piece during the towel step",
       [](BusWash& t) {
         t.Play_To(V::kTowel);
         t.Hinted(t.v->Towel_Tool);
         return t.Box(t.v->Glass_Parts[4]).center();
       }},
      {"the towel under the settings popup",
       [&](BusWash& t) {
         t.Play_To(V::kTowel);
         t.Hinted(t.v->Towel_Tool);
         BOSCV_STN->Open_Setting_Popup();
         t.d.advance(0.6);
         return towel(t);
       }},
      {"the towel while the panel slides in",
       [&](BusWash& t) {
         t.Play_To(V::kTowel);
         Finger f(t.d, t.v);
         t.Pick_Up(f, t.v->Towel_Tool);
         f.Up();
         return towel(t);
       }},
      {"the towel while the cursor flies back",
       [&](BusWash& t) {
         t.Play_To(V::kTowel);
         Finger f(t.d, t.v);
         t.Pick_Up(f, t.v->Towel_Tool);
         t.d.advance(0.6);
         f.Up();
         return towel(t);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    const Vec2 at = c.before(*this);
    const float bar = v->Progress_Bar->percentage();
    const std::size_t before = d.sounds().size();
    Finger f(d, v);
    f.Down(at);
    f.Move(f.at + Vec2{5, 5});
    EXPECT_FALSE(v->Tool_Active);
    f.Up();
    EXPECT_EQ(v->Parts_Removed, 0);
    EXPECT_EQ(v->Progress_Bar->percentage(), bar);
    EXPECT_EQ(closeup::Count(d.sounds_since(before), "Tap_Button.mp3"), 0);
  }
}

TEST_F(BusWash, LettingGoEarlySendsTheToolBackAndKeepsTheProgress) {
  struct Case {
    int step;
    eng::Sprite* V::*tool;
    bool rubs;
  };
  const std::vector<Case> cases = {
      {V::kTowel, &V::Towel_Tool, true},
      {V::kNewGlass, &V::Glass_Tool, false},
      {V::kSponge, &V::Sponge_Tool, true},
      {V::kPipe, &V::Pipe_Tool, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Restart();
    Play_To(c.step);
    eng::Sprite* tool = v->*c.tool;
    Finger f(d, v);
    Pick_Up(f, tool);
    d.advance(0.6);
    if (c.step == V::kTowel) {
      Rub(
          f, Hinted(v->Dirt_Spots[0]), Middle, [] { return false; }, 10);
    } else if (c.rubs) {
      Rub(
          f, Hand_Path_Point(), c.step == V::kPipe ? Nozzle : Middle, [] { return false; }, 10);
    } else {
      EXPECT_TRUE(v->Window_Glass->visible());  // blinking
      f.Move(f.at + Vec2{0, 60});
    }
    d.step();
    const float bar = v->Progress_Bar->percentage();
    if (c.rubs) {
      EXPECT_GT(bar, 5.0f);
    }
    const std::size_t before = d.sounds().size();
    f.Up();
    EXPECT_FALSE(v->Tool_Active);
    EXPECT_TRUE(BOSCV_STN->Settings_Btn->visible());
    EXPECT_EQ(closeup::Count(d.sounds_since(before), "Tool_Exit.mp3"), 1);
    d.advance(0.55);
    // Back in its place, the hint on it again, the progress as it was.
    EXPECT_EQ(v->Tool_Cursor->position(), tool->position());
    EXPECT_FALSE(v->Tool_Cursor->visible());
    EXPECT_TRUE(tool->visible());
    EXPECT_EQ(v->Progress_Bar->percentage(), bar);
    EXPECT_EQ(v->Step_CNT, c.step);
    EXPECT_FALSE(v->Towel_Particle->active() || v->Bubble_Particle->active() || v->Shower_Particle->active());
    if (c.step == V::kNewGlass) {
      EXPECT_FALSE(v->Window_Glass->visible());
      EXPECT_EQ(v->Window_Glass->color(), eng::kWhite);
      EXPECT_EQ(v->Window_Glass->tag(), -1);
    }
    // Picked up again: the bar goes on from where it stood.
    Pick_Up(f, tool);
    if (c.rubs) {
      EXPECT_EQ(v->Progress_Panel->name(), "OPEN");
    }
    EXPECT_EQ(v->Progress_Bar->percentage(), bar);
    f.Up();
  }
}

TEST_F(BusWash, OnlyMovesOnTheTargetWithAnIdleBarCount) {
  Play_To(V::kTowel);
  Finger f(d, v);
  Pick_Up(f, v->Towel_Tool);
  d.advance(0.6);
  // Away from every spot: nothing.
  for (int i = 0; i < 10; ++i) f.Move({560.0f + static_cast<float>(i % 2) * 4.0f, 980.0f});
  EXPECT_EQ(v->Progress_Bar->percentage(), 0.0f);
  // On the first spot, two moves within one step: the second comes while the bar still rises.
  Rub(f, Hinted(v->Dirt_Spots[0]), Middle, [&] { return v->Dirt_Spots[0]->opacity() < 255; });
  d.step();
  ASSERT_EQ(v->Dirt_Spots[0]->opacity(), 255 - 15);
  f.Queue_Move(f.at + Vec2{2, 0});
  f.Queue_Move(f.at + Vec2{-2, 0});
  d.step();
  EXPECT_EQ(v->Dirt_Spots[0]->opacity(), 255 - 2 * 15);
  EXPECT_NEAR(v->Progress_Bar->percentage(), 2 * 100.0f / 119, 1e-4f);
  f.Up();

  // The pipe rinses only where its nozzle meets the foam.
  Restart();
  Play_To(V::kPipe);
  Finger g(d, v);
  Pick_Up(g, v->Pipe_Tool);
  d.advance(0.6);
  for (int i = 0; i < 10; ++i) g.Move({320.0f + static_cast<float>(i % 2) * 4.0f, 200.0f});
  EXPECT_EQ(v->Bus_Foam->opacity(), 255);
  EXPECT_EQ(v->Progress_Bar->percentage(), 0.0f);
  g.Up();
}

TEST_F(BusWash, GlassPiecesGoInAnyOrderAndTheArrowShowsTheFirstLeft) {
  Play_To(V::kPieces);
  Hinted(v->Glass_Parts[0]);
  Tap(Box(v->Glass_Parts[3]).center());
  EXPECT_EQ(v->Glass_Parts[3]->tag(), 1);
  EXPECT_EQ(v->Parts_Removed, 1);
  Hinted(v->Glass_Parts[0]);
  for (int i : {0, 1, 2}) Tap(Hinted(v->Glass_Parts[static_cast<std::size_t>(i)]));
  EXPECT_EQ(v->Parts_Removed, 4);
  // The fifth piece ends the step 1.5 s later, with input off meanwhile.
  Tap(Hinted(v->Glass_Parts[4]));
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(1.4);
  EXPECT_EQ(v->Step_CNT, V::kPieces);
  d.advance(0.2);
  EXPECT_EQ(v->Step_CNT, V::kNewGlass);
  for (eng::Sprite* piece : v->Glass_Parts) EXPECT_LT(piece->y(), 0.0f);
}

TEST_F(BusWash, CloudsDriftAcrossAndComeBackFromTheLeft) {
  d.advance(1.1);
  std::vector<int> wraps(V::kClouds, 0);
  std::vector<float> last(V::kClouds);
  for (int i = 0; i < V::kClouds; ++i)
    last[static_cast<std::size_t>(i)] = v->Clouds[static_cast<std::size_t>(i)]->x();
  for (int s = 0; s < 120 * 60; ++s) {
    d.step();
    for (std::size_t i = 0; i < V::kClouds; ++i) {
      const eng::Sprite* cloud = v->Clouds[i];
      ASSERT_LE(cloud->x(), 1500.0f);
      ASSERT_GE(cloud->x(), -300.0f);
      if (cloud->x() < last[i]) {
        ++wraps[i];
        EXPECT_NEAR(cloud->x(), -300.0f, 2.0f);
        EXPECT_GE(cloud->y(), 880.0f);
        EXPECT_LE(cloud->y(), 980.0f);
      }
      last[i] = cloud->x();
    }
  }
  for (int w : wraps) EXPECT_GE(w, 2);
}

}  // namespace
