// The pop-it toy played the way a child does: tap every bubble, watch the toy turn over, tap
// them all again, and the next shape comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "kit/Setting_Panel.h"
#include "minigames/Popit_View.h"
#include "support/driver.h"

namespace {

int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

int Shown(const Popit_View* view) {
  int n = 0;
  for (const eng::Sprite* b : view->Popit_Bubbles) n += b->visible() ? 1 : 0;
  return n;
}

struct Popit : ::testing::Test {
  Driver d;
  Popit_View* view = nullptr;

  void Start(int shape) {
    Popit_Shape = shape;
    d.start("Popit_View");
    view = d.find<Popit_View>();
    ASSERT_NE(view, nullptr);
  }
  // A child taps the middle of each bubble still standing, top row first; every tap pops the
  // bubble under the finger and no other.
  void Pop_All() {
    for (eng::Sprite* bubble : view->Popit_Bubbles) {
      if (!bubble->visible()) continue;
      const int before = Shown(view);
      d.tap(bubble->world_box().center());
      ASSERT_FALSE(bubble->visible()) << bubble->picture() << " at " << bubble->x() << "," << bubble->y();
      ASSERT_EQ(Shown(view), before - 1);
      d.advance(0.1);
    }
  }
};

TEST_F(Popit, BothSidesPoppedBringTheNextShape) {
  Start(2);
  ASSERT_EQ(view->Popit_Bubbles.size(), 18u);
  EXPECT_EQ(view->Shape_Sprite->picture(), "PV_Shape_2.png");
  EXPECT_EQ(d.host().count("Screen_View_Name"), 0u);
  // The HUD's next button pulses from the start.
  ASSERT_NE(PV_STN.get(), nullptr);
  EXPECT_TRUE(PV_STN->Next_Btn->visible());
  EXPECT_TRUE(PV_STN->Next_Btn->is_running_action());
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(1.0);
  EXPECT_TRUE(d.engine().input().enabled());
  d.advance(0.55);

  const std::size_t sounds = d.sounds().size();
  Pop_All();
  EXPECT_EQ(view->Side_Count, 1);
  EXPECT_EQ(view->Popped_Count, 0);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Popit_Press.mp3"), 18);
  EXPECT_EQ(Count(d.sounds_since(sounds), "Popit_Complete_SFX.mp3"), 1);
  EXPECT_EQ(d.host().count("vibrate"), 18u);
  EXPECT_TRUE(view->Completion_Burst->active());

  // The toy turns over: input off for 0.65 s, the bubbles stand up again 0.4 s after the last pop.
  EXPECT_FALSE(d.engine().input().enabled());
  EXPECT_EQ(Shown(view), 0);
  d.advance(0.5);
  EXPECT_EQ(Shown(view), 18);
  d.advance(0.5);
  EXPECT_TRUE(d.engine().input().enabled());
  EXPECT_FLOAT_EQ(view->Shape_Sprite->scale_x(), -Item_Scale);
  EXPECT_FLOAT_EQ(view->Shape_Sprite->scale_y(), Item_Scale);
  // Mirrored with the toy: the first bubble (top left) is now on the right.
  EXPECT_GT(view->Popit_Bubbles[0]->world_box().center().x, 320.0f);

  Pop_All();
  EXPECT_EQ(view->Side_Count, 2);
  EXPECT_EQ(Popit_Shape, 3);
  EXPECT_FALSE(d.engine().input().enabled());
  EXPECT_EQ(Count(d.sounds_since(sounds), "Popit_Complete_SFX.mp3"), 1);  // no fanfare the second time
  d.advance(0.8);  // 0.9 s after the last pop (Pop_All waits 0.1 s after each)
  EXPECT_EQ(d.top_class(), "Popit_View");
  EXPECT_EQ(d.find<Popit_View>(), view);
  d.advance(0.2);
  view = d.find<Popit_View>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Replace);
  EXPECT_EQ(view->Shape_Sprite->picture(), "PV_Shape_3.png");
  EXPECT_EQ(view->Popit_Bubbles.size(), 19u);
  EXPECT_EQ(view->Side_Count, 0);

  // The new toy plays the same way; the HUD's next button skips to shape 4 with a flip.
  d.advance(1.6);
  d.tap(PV_STN->Next_Btn);
  EXPECT_EQ(Popit_Shape, 4);
  d.advance(0.6);
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Replace);
  EXPECT_TRUE(d.stage().in_transition());
  d.advance(0.5);
  view = d.find<Popit_View>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Shape_Sprite->picture(), "PV_Shape_4.png");
  EXPECT_TRUE(d.engine().input().enabled());
}

// Every shape: its bubble count, row colours and sizes, and a layout a finger can play: each
// bubble lies on the toy and no two bubbles overlap, so the tap on one never pops another.
TEST_F(Popit, EveryShapeHasItsRowsOfBubbles) {
  struct Case {
    int shape;
    std::size_t count;
    // (bubble number, picture, scale) samples: the first and last of some rows.
    std::vector<std::tuple<int, std::string, float>> samples;
  };
  const Case cases[] = {
      {1,
       16,
       {{1, "PV_Dot_Dark_Blue.png", 1.0f},
        {7, "PV_Dot_Dark_Blue.png", 1.0f},
        {8, "PV_Dot_Yellow.png", 1.0f},
        {11, "PV_Dot_Pink.png", 1.0f},
        {16, "PV_Dot_Green.png", 1.0f}}},
      {2,
       18,
       {{1, "PV_Dot_Light_Blue.png", 1.0f},
        {4, "PV_Dot_Yellow.png", 1.0f},
        {8, "PV_Dot_Pink.png", 1.0f},
        {15, "PV_Dot_Green.png", 1.0f},
        {16, "PV_Dot_Dark_Blue.png", 1.0f}}},
      {3,
       19,
       {{5, "PV_Dot_Navy_Blue.png", 0.8f},
        {6, "PV_Dot_Pink.png", 0.8f},
        {16, "PV_Dot_Yellow.png", 0.8f},
        {17, "PV_Dot_Sky_Blue.png", 0.8f}}},
      {4,
       17,
       {{1, "PV_Dot_Yellow.png", 1.0f},
        {10, "PV_Dot_Purple.png", 1.0f},
        {14, "PV_Dot_Green.png", 1.0f},
        {16, "PV_Dot_Pink.png", 1.0f},
        {17, "PV_Dot_Pink.png", 0.85f}}},
      {5,
       36,
       {{3, "PV_Dot_Purple.png", 0.65f},
        {4, "PV_Dot_Red.png", 0.55f},
        {12, "PV_Dot_Purple.png", 0.7f},
        {13, "PV_Dot_Green.png", 0.7f},
        {18, "PV_Dot_Purple.png", 0.7f},
        {24, "PV_Dot_Yellow.png", 0.7f},
        {31, "PV_Dot_Pink.png", 0.7f},
        {36, "PV_Dot_Pink.png", 0.7f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("shape " + std::to_string(c.shape));
    Start(c.shape);
    ASSERT_EQ(view->Popit_Bubbles.size(), c.count);
    for (const auto& [number, picture, scale] : c.samples) {
      const eng::Sprite* b = view->Popit_Bubbles[static_cast<std::size_t>(number - 1)];
      EXPECT_EQ(b->picture(), picture) << "bubble " << number;
      EXPECT_FLOAT_EQ(b->scale(), scale) << "bubble " << number;
    }
    const eng::Size toy = view->Shape_Sprite->content_size();
    for (std::size_t i = 0; i < c.count; ++i) {
      const eng::Rect box = view->Popit_Bubbles[i]->bounding_box();
      EXPECT_TRUE(box.min_x() >= 0 && box.min_y() >= 0 && box.max_x() <= toy.w && box.max_y() <= toy.h)
          << "bubble " << i + 1 << " leaves the toy";
      for (std::size_t j = i + 1; j < c.count; ++j)
        EXPECT_FALSE(box.intersects(view->Popit_Bubbles[j]->bounding_box()))
            << "bubbles " << i + 1 << " and " << j + 1 << " overlap";
    }
    // The toy fits on the screen below the HUD.
    const eng::Rect on_screen = view->Shape_Sprite->world_box();
    EXPECT_GE(on_screen.min_y(), 0.0f);
    EXPECT_LE(on_screen.max_y(), 900.0f);
  }
}

// Taps that must not pop anything, and the ones that pop without restarting the shake.
TEST_F(Popit, TapsThatPopNothing) {
  struct Case {
    const char* name;
    double wait;  // after the scene starts
    bool popup;
    bool tap_popped;  // tap a bubble that is already popped
  };
  const Case cases[] = {
      {"in the first 1.5 s", 1.2, false, false},
      {"while a popup is open", 2.0, true, false},
      {"on a popped bubble", 2.0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(2);
    d.advance(c.wait);
    eng::Sprite* target = view->Popit_Bubbles[4];
    if (c.popup) {
      d.tap(PV_STN->Settings_Btn);
      d.advance(1.0);
      ASSERT_TRUE(PopupOpen);
    }
    if (c.tap_popped) {
      d.tap(target->world_box().center());
      ASSERT_FALSE(target->visible());
      d.advance(0.5);
    }
    const std::size_t sounds = d.sounds().size();
    const int shown = Shown(view);
    const int popped = view->Popped_Count;
    d.tap(target->world_box().center());
    d.advance(0.1);
    EXPECT_EQ(Shown(view), shown);
    EXPECT_EQ(view->Popped_Count, popped);
    EXPECT_EQ(Count(d.sounds_since(sounds), "Popit_Press.mp3"), 0);
  }
}

TEST_F(Popit, QuickPopsShakeTheToyOnce) {
  Start(1);
  d.advance(1.6);
  const eng::Vec2 home = view->Shape_Sprite->position();
  d.tap(view->Popit_Bubbles[0]->world_box().center());
  d.advance(0.15);
  d.tap(view->Popit_Bubbles[1]->world_box().center());
  EXPECT_FALSE(view->Popit_Bubbles[1]->visible());
  EXPECT_EQ(view->Popped_Count, 2);
  // The first shake (0.36 s) ends where the toy stood; a restarted one would still be running.
  d.advance(0.25);
  EXPECT_FALSE(view->Shape_Sprite->is_running_action());
  EXPECT_NEAR(view->Shape_Sprite->x(), home.x, 0.01f);
  EXPECT_NEAR(view->Shape_Sprite->y(), home.y, 0.01f);
}

TEST_F(Popit, ShapeOutsideTheFiveIsTheFirst) {
  for (int shape : {0, 6, -1, 99}) {
    SCOPED_TRACE(shape);
    Start(shape);
    EXPECT_EQ(Popit_Shape, 1);
    EXPECT_EQ(view->Shape_Sprite->picture(), "PV_Shape_1.png");
    EXPECT_EQ(view->Popit_Bubbles.size(), 16u);
  }
}

}  // namespace
