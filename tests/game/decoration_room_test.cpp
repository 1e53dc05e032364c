// Room decoration: the category bar comes up, a category opens the side panel with its five
// thumbnails, a thumbnail puts its item into the room, and once every category has had a choice
// the done button ends the level with the level-complete popup. No hint is ever shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "engine/ui/scroll_list.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/decoration/Decoration_View.h"
#include "screens/LevelScreen.h"
#include "support/driver.h"
#include "tests/game/breakfast_play.h"

namespace {

using breakfast::Count;
using breakfast::Hand_Shown;
using breakfast::In_Order;
using breakfast::Praises;
using eng::Vec2;

std::string Use_Item(int category, int item) {
  return "DCORSNV_Use_Item_" + std::to_string(category) + "_" + std::to_string(item) + ".png";
}
std::string Thumb_Item(int category, int item) {
  return "DCORSNV_Thumb_Item_" + std::to_string(category) + "_" + std::to_string(item) + ".png";
}

// A child in the room: taps the category buttons, scrolls the column, taps thumbnails. Points are
// where things show on the screen, so any screen shape works.
struct Room_Player {
  Driver& d;
  Decoration_View* v = nullptr;
  bool hand_seen = false;

  // Runs the game, watching that the hint hand never shows.
  void Play_For(double seconds) {
    for (long i = 0; i < static_cast<long>(seconds * 60.0 + 0.5); ++i) {
      d.step();
      if (Hand_Indication* h = DCORSNV_Hand.get(); h && Hand_Shown(h)) hand_seen = true;
    }
  }
  eng::ImageButton* Button(int k) const { return v->Item_Buttons[static_cast<std::size_t>(k - 1)]; }
  eng::Sprite* Thumb(int c) const { return v->Category_Thumbs[static_cast<std::size_t>(c - 1)]; }
  // Whether a thumbnail can be touched where it is now: wholly inside the visible column.
  bool In_View(int k) const {
    const eng::Rect list = v->Item_Scroll->world_box(), b = Button(k)->world_box();
    return v->Side_Panel->visible() && b.min_y() >= list.min_y() && b.max_y() <= list.max_y();
  }
  void Open_Category(int c) {
    d.tap(Thumb(c));
    Play_For(2.0);  // (out and) in again, and the thumbnails roll past
    ASSERT_EQ(v->Current_Category, c);
    ASSERT_EQ(v->Side_Panel->name(), "OPEN");
  }
  // Scrolls the column by dragging it (from the middle of the view) until thumbnail k shows.
  void Scroll_To(int k) {
    for (int i = 0; i < 6 && !In_View(k); ++i) {
      const Vec2 mid = v->Item_Scroll->world_box().center();
      const float dir = Button(k)->world_box().center().y < mid.y ? 1.0f : -1.0f;
      d.drag({mid, mid + Vec2(0, dir * 200.0f)}, 0.5);
      Play_For(1.5);
    }
    ASSERT_TRUE(In_View(k)) << "thumbnail " << k << " never came into view";
  }
  void Choose(int k) {
    Scroll_To(k);
    d.tap(Button(k));
    Play_For(0.3);
  }
};

struct Decoration : ::testing::Test, Room_Player {
  Driver driver;
  Decoration() : Room_Player{driver} {}

  void SetUp() override {
    d.start("Decoration_View");
    v = d.find<Decoration_View>();
    ASSERT_NE(v, nullptr);
    Play_For(2.0);  // the bar comes up and its four buttons pop in
  }
};

TEST_F(Decoration, EveryCategoryGetsAnItemThenDoneEndsTheLevel) {
  EXPECT_EQ(Direction, 1);
  EXPECT_EQ(d.host().calls_to("Screen_View_Name").size(), 1u);
  EXPECT_TRUE(v->Bottom_Panel->visible());
  EXPECT_NEAR(v->Bottom_Panel->y(), 70.0f, 0.01f);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_FLOAT_EQ(Thumb(c)->scale(), 1.0f);
    EXPECT_EQ(v->Decor_Items[static_cast<std::size_t>(c - 1)]->picture(), Use_Item(c, 1));
  }
  EXPECT_EQ(Count(d.sounds(), "Tool_Exit.mp3"), 4);
  EXPECT_TRUE(d.engine().input().enabled());

  const int chosen[] = {3, 5, 4, 2};
  const std::size_t sounds = d.sounds().size();
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE("category " + std::to_string(c));
    Open_Category(c);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Button(k)->normal_picture(), Thumb_Item(c, k));
    // Opened, the column has rolled to its top end.
    EXPECT_NEAR(v->Item_Scroll->offset().y, v->Item_Scroll->start_offset(), 0.5f);
    EXPECT_FALSE(v->Done_Button->visible());
    const int k = chosen[c - 1];
    Choose(k);
    EXPECT_EQ(v->Decor_Items[static_cast<std::size_t>(c - 1)]->picture(), Use_Item(c, k));
    EXPECT_EQ(v->Selected_Items[static_cast<std::size_t>(c - 1)], k);
    EXPECT_TRUE(Button(k)->is_running_action()) << "the chosen thumbnail pulses";
  }
  // Every category has had a choice: the done button pulses at the top-left.
  EXPECT_TRUE(v->Done_Button->visible());
  EXPECT_TRUE(v->Done_Button->is_running_action());
  const std::vector<std::string> played = d.sounds_since(sounds);
  EXPECT_EQ(Count(played, "tool_particle.mp3"), 4);
  EXPECT_EQ(Praises(played), 1);  // the third item
  EXPECT_EQ(d.host().calls_to("vibrate").size(), 4u);

  const std::size_t before_done = d.sounds().size();
  d.tap(v->Done_Button);
  EXPECT_FALSE(v->Done_Button->visible());
  EXPECT_EQ(v->Done_Button->tag(), 1);
  Play_For(0.6);
  EXPECT_FALSE(v->Bottom_Panel->visible());
  EXPECT_FALSE(v->Side_Panel->visible());
  EXPECT_FALSE(v->Item_Scroll->visible());
  Play_For(2.0);
  EXPECT_TRUE(DCORSNV_STN->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
  EXPECT_TRUE(
      In_Order(d.sounds_since(before_done), {"Sparkle.mp3", "PanelOut.mp3", "View_Done_Particle.mp3"}));
  EXPECT_FALSE(hand_seen) << "this scene shows no hints";
}

TEST_F(Decoration, PanelOpensClosesAndSwitchesCategory) {
  Open_Category(2);
  const float open_x = v->Side_Panel->x();
  EXPECT_NEAR(open_x, Max_Gap_WIDTH + 570.0f, 0.01f);
  // Another category: the panel slides out and back with that category's thumbnails. A thumbnail
  // tapped as it leaves (still showing the old category) puts nothing into the room.
  d.tap(Thumb(4));
  d.tap(Button(4));
  EXPECT_EQ(v->Apply_Count, 0);
  EXPECT_EQ(v->Decor_Items[3]->picture(), Use_Item(4, 1));
  Play_For(0.3);
  EXPECT_FALSE(v->Side_Panel->visible());
  Play_For(1.5);
  EXPECT_TRUE(v->Side_Panel->visible());
  EXPECT_NEAR(v->Side_Panel->x(), open_x, 0.01f);
  EXPECT_EQ(Button(2)->normal_picture(), Thumb_Item(4, 2));
  EXPECT_TRUE(Thumb(4)->is_running_action());
  EXPECT_FALSE(Thumb(2)->is_running_action());
  EXPECT_FLOAT_EQ(Thumb(2)->scale(), 1.0f);
  // The pulsing thumb cannot be tapped again.
  const std::size_t sounds = d.sounds().size();
  d.tap(Thumb(4));
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
  // A tap on the room closes the panel, and input rests for 0.4 s.
  d.tap(200, 500);
  EXPECT_EQ(v->Side_Panel->name(), "CLOSE");
  EXPECT_FALSE(d.engine().input().enabled());
  Play_For(0.45);
  EXPECT_TRUE(d.engine().input().enabled());
  EXPECT_FALSE(v->Side_Panel->visible());
  EXPECT_NEAR(v->Side_Panel->x(), open_x + 500.0f, 0.01f);
  // A tap on the room with the panel closed does nothing.
  d.tap(200, 500);
  EXPECT_TRUE(d.engine().input().enabled());
  // The same category again opens it again.
  d.tap(Thumb(1));
  Play_For(1.5);
  EXPECT_EQ(v->Side_Panel->name(), "OPEN");
  EXPECT_EQ(Button(5)->normal_picture(), Thumb_Item(1, 5));
}

TEST_F(Decoration, ChoosingItems) {
  Open_Category(3);
  struct Case {
    const char* what;
    std::function<void()> act;
    int selected;   // item shown for category 3 afterwards
    int applied;    // Apply_Count afterwards
    bool sparkled;  // a burst for this act
  };
  const Case cases[] = {
      // Dragging the column that starts on a thumbnail scrolls it and chooses nothing.
      {"drag on a thumbnail",
       [&] {
         const float before = v->Item_Scroll->offset().y;
         const Vec2 on = Button(4)->world_box().center();
         d.drag({on, on + Vec2(0, 150)}, 0.4);
         Play_For(1.5);
         EXPECT_GT(std::abs(v->Item_Scroll->offset().y - before), 50.0f);
       },
       1, 0, false},
      // Re-choosing the item already shown still counts, and still sparkles.
      {"the item already shown", [&] { Choose(1); }, 1, 1, true},
      {"another item", [&] { Choose(2); }, 2, 2, true},
      // A second tap within 0.15 s of an applied item is dropped.
      {"two quick taps",
       [&] {
         Scroll_To(4);
         const int next = In_View(5) ? 5 : 3;
         ASSERT_TRUE(In_View(next));
         d.tap(Button(4));
         d.step(2);
         d.tap(Button(next));
       },
       4, 0, true},
      // While a popup is open the thumbnails do nothing.
      {"a popup is open",
       [&] {
         PopupOpen = true;
         Choose(4);
         PopupOpen = false;
       },
       4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t sounds = d.sounds().size();
    c.act();
    Play_For(0.3);
    EXPECT_EQ(v->Selected_Items[2], c.selected);
    EXPECT_EQ(v->Decor_Items[2]->picture(), Use_Item(3, c.selected));
    EXPECT_EQ(v->Apply_Count, c.applied);
    EXPECT_EQ(Count(d.sounds_since(sounds), "tool_particle.mp3"), c.sparkled ? 1 : 0);
  }
  // The third applied item brought a praise voice; only category 3 has been chosen.
  EXPECT_EQ(Praises(d.sounds()), 1);
  EXPECT_TRUE(v->Category_Chosen[2]);
  EXPECT_FALSE(v->Category_Chosen[0] || v->Category_Chosen[1] || v->Category_Chosen[3]);
  EXPECT_FALSE(v->Done_Button->visible());
}

TEST_F(Decoration, DoneIsOfferedOnlyOnceEveryCategoryHasAChoice) {
  for (int c = 1; c <= 3; ++c) {
    Open_Category(c);
    Choose(3);
    EXPECT_FALSE(v->Done_Button->visible());
  }
  // Choosing again in a chosen category does not offer it either.
  Open_Category(2);
  Choose(4);
  EXPECT_FALSE(v->Done_Button->visible());
  Open_Category(4);
  Choose(5);
  ASSERT_TRUE(v->Done_Button->visible());
  const Vec2 at = v->Done_Button->position();
  EXPECT_NEAR(at.x, 50.0f - Max_Gap_WIDTH, 0.01f);
  EXPECT_NEAR(at.y, 840.0f + Max_Gap_HEIGHT, 0.01f);
  // More choices leave it as it is: one button, still pulsing.
  Choose(3);
  EXPECT_TRUE(v->Done_Button->visible());
  EXPECT_EQ(Count(d.sounds(), "Sparkle.mp3"), 0);
  d.tap(v->Done_Button);
  d.tap(v->Done_Button);
  EXPECT_EQ(Count(d.sounds(), "Sparkle.mp3"), 1);
  // A thumbnail tapped while the panel slides away does not bring the button back.
  d.tap(Button(3));
  Play_For(0.6);
  EXPECT_FALSE(v->Done_Button->visible());
}

// The level from the map's picture to the level-complete popup on three screen shapes: the panels
// hug the screen's edges and everything is still where a finger finds it.
class DecorationLevel : public ::testing::TestWithParam<eng::Size> {};

TEST_P(DecorationLevel, FromTheMapToTheLevelComplete) {
  Driver::Options options;
  options.device = GetParam();
  Driver d(options);
  d.start("LevelScreen");
  d.advance(0.5);
  LevelScreen* map = d.find<LevelScreen>();
  ASSERT_NE(map, nullptr);
  d.tap(map->Level_Thumbs[6]);
  d.advance(1.1);
  ASSERT_EQ(d.top_class(), "Decoration_View");
  EXPECT_EQ(Selected_Level, 6);
  Room_Player p{d, d.find<Decoration_View>()};
  p.Play_For(2.0);
  // The bar's bottom edge and the open panel's right edge sit on the screen's edges.
  const eng::Rect screen{-Max_Gap_WIDTH, -Max_Gap_HEIGHT, 640 + 2 * Max_Gap_WIDTH, 1136 + 2 * Max_Gap_HEIGHT};
  for (int c = 1; c <= 4; ++c) {
    p.Open_Category(c);
    const eng::Rect bar = breakfast::Box_In(p.v, p.v->Bottom_Panel);
    const eng::Rect panel = breakfast::Box_In(p.v, p.v->Side_Panel);
    EXPECT_NEAR(bar.min_y(), screen.min_y() - 2.0f, 0.5f);
    EXPECT_NEAR(panel.max_x(), screen.max_x() - 10.0f, 0.5f);
    p.Choose(c + 1);
  }
  ASSERT_TRUE(p.v->Done_Button->visible());
  EXPECT_GE(breakfast::Box_In(p.v, p.v->Done_Button).min_x(), screen.min_x());
  d.tap(p.v->Done_Button);
  p.Play_For(2.6);
  EXPECT_TRUE(DCORSNV_STN->Complete_Shown);
  EXPECT_FALSE(p.hand_seen);
}

INSTANTIATE_TEST_SUITE_P(Screens, DecorationLevel,
                         ::testing::Values(eng::Size{640, 1136}, eng::Size{1080, 2340},
                                           eng::Size{1536, 2048}),
                         [](const ::testing::TestParamInfo<eng::Size>& i) {
                           return std::to_string(static_cast<int>(i.param.w)) + "x" +
                                  std::to_string(static_cast<int>(i.param.h));
                         });

}  // namespace
