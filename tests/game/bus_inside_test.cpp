// Inside the bus, played the way a child would: trash into the bin, the cloth on the dirt, the
// brush on the webs, then on to the driving game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "bus_play.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/bus/Bus_Inside_View.h"
#include "support/driver.h"

namespace {

using closeup::Finger;
using closeup::In_Order;
using eng::Rect;
using eng::Vec2;
using V = Bus_Inside_View;

struct BusInside : bus::Scene_Play<V> {
  BusInside() : Scene_Play(BISCV_Hand, "Bus_Inside_View") {}
  // The brush works with a strip just above its top-left corner.
  static Vec2 Bristles(Rect b) { return {b.min_x() + 50.0f, b.max_y() + 37.5f}; }
  eng::Sprite* Item(int number) const { return v->Trash_Items[static_cast<std::size_t>(number - 1)]; }

  // Picks up the item the arrow shows and drops it into the bin.
  void Throw(eng::Sprite* item) {
    Finger f(d, v);
    Pick_Up(f, item);
    Drag_To(f, Box(v->Dustbin).center(), [&] { return !v->Tool_Active; });
    EXPECT_FALSE(v->Tool_Active) << "the item did not reach the bin";
    f.Up();
  }
  // Wipes (or brushes) every spot the arrow leads to; returns the moves that counted.
  int Clean(eng::Sprite* tool, const std::vector<eng::Sprite*>& spots, const std::function<Vec2(Rect)>& hot) {
    Finger f(d, v);
    Pick_Up(f, tool);
    d.advance(0.6);  // the panel settles
    int moves = 0;
    for (eng::Sprite* spot : spots) {
      if (!v->Tool_Active) break;
      moves += Rub(f, Hinted(spot), hot, [spot] { return spot->tag() == 1; });
    }
    Rub(
        f, f.at, hot, [&] { return !v->Tool_Active; }, 3);
    f.Up();
    return moves;
  }
  std::vector<eng::Sprite*> Dirt() const { return {v->Dirt_Spots.begin(), v->Dirt_Spots.end()}; }
  std::vector<eng::Sprite*> Webs() const { return {v->Spider_Webs.begin(), v->Spider_Webs.end()}; }
  void Play_To(int step) {
    d.advance(1.0);
    if (step > V::kTrash) {
      for (eng::Sprite* item : v->Trash_Items) Throw(item);
      d.advance(1.5);
    }
    if (step > V::kCloth) {
      Clean(v->Cloth_Tool, Dirt(), Middle);
      d.advance(1.0);
    }
    ASSERT_EQ(v->Step_CNT, step);
  }
};

TEST_F(BusInside, AChildTidiesTheBusThenDrives) {
  EXPECT_EQ(Direction, 1);
  // The bin comes up from below.
  d.advance(1.0);
  ASSERT_EQ(v->Step_CNT, V::kTrash);
  EXPECT_TRUE(v->Dustbin->visible());
  for (eng::Sprite* item : v->Trash_Items) {
    Throw(item);
    EXPECT_EQ(item->tag(), 1);
    EXPECT_FALSE(item->visible());
  }
  d.advance(0.7);
  EXPECT_EQ(v->Trash_Count, 6);
  for (eng::Sprite* inside : v->Bin_Trash) {
    EXPECT_TRUE(inside->visible());
    EXPECT_EQ(inside->position(), Vec2(175, 200));
  }

  // The bin goes down, the cloth comes up: nine spots of 17 wipes.
  d.advance(0.9);
  ASSERT_EQ(v->Step_CNT, V::kCloth);
  Hinted(v->Cloth_Tool);
  EXPECT_FALSE(v->Dustbin->visible());
  EXPECT_EQ(v->Cloth_Tool->position(), Vec2(320, 100));
  EXPECT_EQ(Clean(v->Cloth_Tool, Dirt(), Middle), 9 * 17);  // nine spots, 17 moves each
  EXPECT_EQ(v->Progress_Bar->percentage(), 100.0f);
  EXPECT_EQ(v->Step_CNT, V::kClothDone);

  // The brush: three webs of 51 brushings.
  d.advance(1.0);
  ASSERT_EQ(v->Step_CNT, V::kBrush);
  EXPECT_EQ(Clean(v->Web_Brush, Webs(), Bristles), 3 * 51);  // three webs, 51 moves each
  EXPECT_EQ(v->Progress_Bar->percentage(), 100.0f);
  for (eng::Sprite* web : v->Spider_Webs) EXPECT_EQ(web->opacity(), 0);

  // The brush leaves; half a second later input comes back and the big burst follows.
  d.advance(1.0);
  ASSERT_EQ(v->Step_CNT, V::kDone);
  d.advance(1.3);
  EXPECT_TRUE(d.engine().input().enabled());
  d.advance(1.0);
  EXPECT_EQ(d.top_class(), "Bus_Inside_View");
  d.advance(2.1);
  EXPECT_EQ(d.top_class(), "BusDriving_View");
  EXPECT_EQ(closeup::Screen_Names(d)[0], "Bus_Inside_View");
  EXPECT_EQ(closeup::Vibrations(d), std::vector<int>(6, 25));
  EXPECT_TRUE(In_Order(d.sounds(), {"Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "Trash_Object.mp3",
                                    "tool_particle.mp3",
                                    "Tap_Button.mp3",
                                    "Trash_Object.mp3",
                                    "Tap_Button.mp3",
                                    "Trash_Object.mp3",
                                    "praise",
                                    "tool_particle.mp3",
                                    "Tap_Button.mp3",
                                    "Tap_Button.mp3",
                                    "Tap_Button.mp3",
                                    "praise",
                                    "Trash_Object.mp3",
                                    "Tool_Exit.mp3",
                                    "Tool_Exit.mp3",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "CleaningSponge.mp3",
                                    "praise",
                                    "Tool_Exit.mp3",
                                    "PanelOut.mp3",
                                    "Tool_Exit.mp3",
                                    "PanelIn.mp3",
                                    "Tool_Exit.mp3",
                                    "Tap_Button.mp3",
                                    "PanelIn.mp3",
                                    "CleaningSponge.mp3",
                                    "praise",
                                    "Tool_Exit.mp3",
                                    "PanelOut.mp3",
                                    "Tool_Exit.mp3",
                                    "View_Done_Particle.mp3"}));
}

TEST_F(BusInside, TrashGoesInOnlyAtTheBinMouthAndTheArrowShowsTheFirstLeft) {
  Play_To(V::kTrash);
  // Item 3 first, out of the arrow's order: it goes in, and the arrow stays on item 1.
  Hinted(Item(1));
  Finger f(d, v);
  f.Down(Box(Item(3)).center());
  ASSERT_TRUE(v->Tool_Active);
  EXPECT_EQ(v->Trash_Pick, 3);
  EXPECT_EQ(v->Tool_Cursor->picture(), "BISCV_Trash_Move_3.png");
  Drag_To(f, Box(v->Dustbin).center(), [&] { return !v->Tool_Active; });
  f.Up();
  EXPECT_EQ(v->Trash_Count, 1);
  Hinted(Item(1));

  // Item 1 let go beside the bin flies back to where it lay; the count stays.
  Pick_Up(f, Item(1));
  Drag_To(f, {550, 60}, [] { return false; });
  ASSERT_TRUE(v->Tool_Active);
  const std::size_t before = d.sounds().size();
  f.Up();
  EXPECT_EQ(closeup::Count(d.sounds_since(before), "Tool_Exit.mp3"), 1);
  d.advance(0.55);
  EXPECT_EQ(v->Tool_Cursor->position(), Item(1)->position());
  EXPECT_TRUE(Item(1)->visible());
  EXPECT_EQ(Item(1)->tag(), -1);
  EXPECT_EQ(v->Bin_Trash[0]->tag(), -1);
  EXPECT_EQ(v->Trash_Count, 1);
  Hinted(Item(1));
}

TEST_F(BusInside, TrashGoesInWhenTheFingerIsOnTheBinsMouth) {
  Play_To(V::kTrash);
  Finger f(d, v);
  Pick_Up(f, Item(1));
  ASSERT_TRUE(v->Tool_Active);
  // One quick move onto the bin's dark opening.
  f.Move({V::Bin_Mouth.center().x, V::Bin_Mouth.max_y() - 5.0f});
  EXPECT_FALSE(v->Tool_Active);
  f.Up();
  d.advance(1.0);
  EXPECT_EQ(v->Trash_Count, 1);
  EXPECT_EQ(Item(1)->tag(), 1);
}

// Touches that must not pick anything up.
TEST_F(BusInside, TouchesThatDoNothing) {
  struct Case {
    const char* name;
    std::function<Vec2(BusInside&)> before;  // sets the moment up; returns where the finger goes
  };
  const std::vector<Case> cases = {
      {"trash while the bin still rises",
       [](BusInside& t) {
         t.d.advance(1.3);
         return t.Box(t.Item(1)).center();
       }},
      {"trash under the settings popup",
       [](BusInside& t) {
         t.Play_To(V::kTrash);
         t.Hinted(t.Item(1));
         BISCV_STN->Open_Setting_Popup();
         t.d.advance(0.6);
         return t.Box(t.Item(5)).center();  // off the popup's own buttons
       }},
      {"trash while another flies back",
       [](BusInside& t) {
         t.Play_To(V::kTrash);
         Finger f(t.d, t.v);
         t.Pick_Up(f, t.Item(1));
         f.Move(f.at + Vec2{0, 40});
         f.Up();
         return t.Box(t.Item(2)).center();
       }},
      {"the bin during the trash step",
       [](BusInside& t) {
         t.Play_To(V::kTrash);
         t.Hinted(t.Item(1));
         return t.Box(t.v->Dustbin).center();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    const Vec2 at = c.before(*this);
    const std::size_t before = d.sounds().size();
    Finger f(d, v);
    f.Down(at);
    EXPECT_FALSE(v->Tool_Active);
    f.Move(f.at + Vec2{5, 5});
    f.Up();
    EXPECT_EQ(v->Trash_Count, 0);
    EXPECT_EQ(closeup::Count(d.sounds_since(before), "Tap_Button.mp3"), 0);
  }
}

// A wiped spot (or a web brushed away) is never rubbed again, and nothing counts off the dirt.
TEST_F(BusInside, OnlyDirtStillThereCounts) {
  struct Case {
    int step;
    eng::Sprite* V::*tool;
    std::function<eng::Sprite*(V*)> first;
    std::function<Vec2(Rect)> hot;
  };
  const std::vector<Case> cases = {
      {V::kCloth, &V::Cloth_Tool, [](V* s) { return s->Dirt_Spots[0]; }, Middle},
      {V::kBrush, &V::Web_Brush, [](V* s) { return s->Spider_Webs[0]; }, Bristles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Restart();
    Play_To(c.step);
    Finger f(d, v);
    Pick_Up(f, v->*c.tool);
    d.advance(0.6);
    // Far from any dirt: nothing.
    for (int i = 0; i < 10; ++i) f.Move({320.0f + static_cast<float>(i % 2) * 4.0f, 1040.0f});
    EXPECT_EQ(v->Progress_Bar->percentage(), 0.0f);
    eng::Sprite* spot = c.first(v);
    const Vec2 aim = Hinted(spot);
    Rub(f, aim, c.hot, [spot] { return spot->tag() == 1; });
    d.step();
    const float bar = v->Progress_Bar->percentage();
    Rub(
        f, aim, c.hot, [] { return false; }, 20);
    d.step();
    EXPECT_EQ(v->Progress_Bar->percentage(), bar);
    EXPECT_EQ(spot->opacity(), 0);
    f.Up();
  }
}

}  // namespace
