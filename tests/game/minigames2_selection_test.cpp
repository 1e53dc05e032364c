// The drawing picker: turn to the second page, pick a drawing, and the painting page opens on
// it; the back button and the back key lead to the minigame menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "engine/ui/menu.h"
#include "minigames/Minigame_LevelScreen.h"
#include "minigames/PaintSelection_View.h"
#include "minigames/PaintView.h"
#include "support/driver.h"

namespace {

// Drives the picker with simulated touches and checks what each one leaves behind: thumbnail
// positions, arrow opacity, the global SEL_DRAWING, the sounds played and the scene changes. The
// fixture's driver runs the whole game, and Start opens the picker directly, while the first test
// walks in from the minigame menu. Most checks hinge on time, so the waits are chosen to fall just
// before or just after a slide, a lock or a fade ends.
int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// Looks at the horizontal extent only, because the pages slide sideways. A thumbnail even partly
// outside 0 to 640 counts as off screen.
bool On_Screen(const eng::Node* n) {
  const eng::Rect b = n->world_box();
  return b.min_x() >= 0.0f && b.max_x() <= 640.0f;
}

struct Selection : ::testing::Test {
  Driver d;
  PaintSelection_View* view = nullptr;

  void Start() {
    d.start("PaintSelection_View");
    // Looked up again on each start, because tests that loop open a fresh scene and the old
    // pointer would belong to the previous one.
    view = d.find<PaintSelection_View>();
    ASSERT_NE(view, nullptr);
  }
  // Takes the drawing number, counted from 1, so thumb(10) is element 9 and matches the value a
  // pick stores in SEL_DRAWING.
  eng::Sprite* thumb(int n) const { return view->Drawing_Thumbs[static_cast<std::size_t>(n - 1)]; }
};

TEST_F(Selection, ChildTurnsThePageAndPicksTheCar) {
  // The way there: the menu's fifth thumbnail.
  Selected_Level = 7;
  Second_CNT = 0.0f;
  d.start("Minigame_LevelScreen");
  d.advance(2.1);
  auto* menu = d.find<Minigame_LevelScreen>();
  ASSERT_NE(menu, nullptr);
  d.tap(menu->Minigame_Thumbs[4]);
  d.advance(1.2 + 0.55);
  ASSERT_EQ(d.top_class(), "PaintSelection_View");
  view = d.find<PaintSelection_View>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(d.host().calls_to("Screen_View_Name").back().args.at(0),
            host::Value(std::string("PaintSelection_View")));
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(On_Screen(thumb(n)), n <= 6) << "drawing " << n;
  // Full opacity marks the arrow that can be used and 150 the one that does nothing; turning the
  // page swaps the two.
  EXPECT_EQ(view->Next_Arrow->opacity(), 255);
  EXPECT_EQ(view->Prev_Arrow->opacity(), 150);
  EXPECT_TRUE(view->Next_Arrow->flip_x());

  d.tap(view->Next_Arrow);
  EXPECT_EQ(view->Next_Arrow->opacity(), 150);
  EXPECT_EQ(view->Prev_Arrow->opacity(), 255);
  EXPECT_EQ(Count(d.sounds(), "Tap_Button.mp3"), 1);
  // The first page leaves in a second; the second follows after 1.1 s and is in place at 2.1 s.
  d.advance(1.05);
  // At 1.05 s the first page is already out and the second has not started, so no drawing is in
  // view.
  for (int n = 1; n <= 10; ++n) EXPECT_FALSE(On_Screen(thumb(n))) << "drawing " << n;
  d.advance(1.1);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(On_Screen(thumb(n)), n >= 7) << "drawing " << n;
  EXPECT_EQ(thumb(10)->position(), (eng::Vec2{318, 339}));
  d.advance(0.1);

  const float seconds = Second_CNT;
  d.tap(thumb(10));
  EXPECT_EQ(SEL_DRAWING, 10);
  EXPECT_EQ(Count(d.sounds(), "Sparkle.mp3"), 2);  // the menu's and this one
  EXPECT_FALSE(d.engine().input().enabled());
  EXPECT_TRUE(thumb(10)->is_running_action());
  // The pick holds the scene for about two seconds: still the picker at 1.9 s, the painting page
  // by 2.1 s.
  d.advance(1.9);
  EXPECT_EQ(d.top_class(), "PaintSelection_View");
  EXPECT_GT(Second_CNT, seconds + 1.8f);
  d.advance(0.2);
  EXPECT_EQ(d.top_class(), "PaintView");
  EXPECT_TRUE(d.stage().in_transition());
  d.advance(1.0);
  EXPECT_FALSE(d.stage().in_transition());
  EXPECT_TRUE(d.engine().input().enabled());
  auto* paint = d.find<PaintView>();
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->Drawing_Image->picture(), "PTV_Image_10.png");
  EXPECT_EQ(paint->Drawing_Border->picture(), "PTV_Color_Image_Border_10.png");
}

// Touches that must not turn a page or pick a drawing.
TEST_F(Selection, TouchesThatDoNothing) {
  struct Case {
    const char* name;
    bool turn_first;  // turn to page 2 first
    double wait;      // after that turn
    bool inactive_arrow;
  };
  const Case cases[] = {
      {"the inactive arrow", false, 0.0, true},
      {"the arrow that was just used", true, 2.3, true},
      {"a drawing while the pages slide", true, 1.5, false},
      {"a drawing just before the lock ends", true, 2.12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SEL_DRAWING = 1;
    Start();
    d.advance(0.2);
    if (c.turn_first) d.tap(view->Next_Arrow);
    d.advance(c.wait);
    // Taken after the wait and before the tap, so the comparison below shows movement caused by
    // the tap alone.
    const std::vector<eng::Vec2> before = [&] {
      std::vector<eng::Vec2> p;
      for (int n = 1; n <= 10; ++n) p.push_back(thumb(n)->position());
      return p;
    }();
    const std::size_t sounds = d.sounds().size();
    if (c.inactive_arrow) {
      // After a turn the second page is showing, so the next arrow is the idle one; without a turn
      // it is the previous arrow.
      d.tap(c.turn_first ? view->Next_Arrow : view->Prev_Arrow);
      d.advance(0.5);
      for (int n = 1; n <= 10; ++n) EXPECT_EQ(thumb(n)->position(), before[static_cast<std::size_t>(n - 1)]);
    } else {
      // The centre is read at the moment of the tap, so the touch lands on drawing 8 even in
      // mid-slide. At 2.12 s the page already stands still, yet the pick must still be refused.
      d.tap(thumb(8)->world_box().center());
      d.tap(320, 480);
    }
    EXPECT_EQ(SEL_DRAWING, 1);
    EXPECT_TRUE(d.sounds_since(sounds).empty());
    // Longer than the two seconds or so between a pick and its scene change, so a pick wrongly
    // accepted would show up here.
    d.advance(2.5);
    EXPECT_EQ(d.top_class(), "PaintSelection_View");
  }
}

// The pick happens where the finger is lifted.
TEST_F(Selection, APickIsMadeOnRelease) {
  Start();
  d.advance(0.2);
  d.touch_down(thumb(2)->world_box().center());
  EXPECT_EQ(Count(d.sounds(), "Sparkle.mp3"), 0);
  d.touch_move(thumb(5)->world_box().center());
  d.touch_up(thumb(5)->world_box().center());
  EXPECT_EQ(SEL_DRAWING, 5);
  EXPECT_EQ(Count(d.sounds(), "Sparkle.mp3"), 1);
}

TEST_F(Selection, BackButtonAndBackKeyLeadToTheMinigameMenu) {
  struct Case {
    const char* name;
    bool key;
    double fade;
  };
  for (const Case& c : {Case{"back button", false, 0.3}, Case{"back key", true, 0.5}}) {
    SCOPED_TRACE(c.name);
    Start();
    d.advance(0.5);
    // Counted after Start, whose own scene change must not be included.
    const std::size_t changes = d.scene_changes().size();
    if (c.key) {
      d.press_back();
      d.press_back();
    } else {
      d.tap(view->Back_Btn);
      d.tap(view->Back_Btn);
      // The button changes scene after a short delay, whereas the key has done so by the time its
      // presses return.
      d.advance(0.4);
    }
    EXPECT_FALSE(d.engine().input().enabled());
    ASSERT_EQ(d.scene_changes().size(), changes + 1);
    EXPECT_EQ(d.top_class(), "Minigame_LevelScreen");
    EXPECT_TRUE(d.stage().in_transition());
    // Brackets the end of the fade: for the key, 0.4 s is still inside the 0.5 s fade and 0.55 s
    // is past it.
    d.advance(c.fade - 0.1);
    EXPECT_TRUE(d.stage().in_transition());
    d.advance(0.15);
    EXPECT_FALSE(d.stage().in_transition());
    // The second press on the way started nothing more.
    EXPECT_EQ(d.scene_changes().size(), changes + 1);
  }
}

}  // namespace
