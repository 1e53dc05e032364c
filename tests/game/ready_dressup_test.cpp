// Dress-up, pushed over the ready room: the child opens the wardrobe where the arrow shows, taps
// thumbnails to dress the character and presses the pulsing Done button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "kit/Dressed_Char.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "levels/ready/DressUp_View.h"
#include "support/driver.h"
#include "tests/game/morning_closeup_play.h"
#include "tests/game/ready_play.h"

namespace {

using closeup::Count;
using closeup::In_Order;
using eng::Vec2;

const char* const kHappy[] = {"Baby_Happy_1.mp3", "Baby_Happy_2.mp3", "Baby_Happy_4.mp3", "Baby_Happy_5.mp3"};

std::vector<std::string> Happy_Voices(const std::vector<std::string>& sounds) {
  std::vector<std::string> out;
  for (const std::string& s : sounds)
    for (const char* h : kHappy)
      if (s == h) out.push_back(s);
  return out;
}

struct Dress : ::testing::Test {
  Driver d;
  DressUp_View* v = nullptr;

  void SetUp() override {
    d.start("Redy_View");
    d.step();
    d.stage().push(Make_Scene("DressUp_View"), eng::Transition::Fade, 0.5f);
    v = d.find<DressUp_View>();
    ASSERT_NE(v, nullptr);
  }
  Vec2 On(const eng::Node* n) const { return n->world_box().center(); }
  // The entrance, then the door where the arrow shows; ends with the wardrobe open for choosing.
  void Open_Door() {
    auto at = ready::Wait_Arrow(d, 5.0);
    ASSERT_TRUE(at.has_value()) << "no hint on the door";
    d.tap(*at);
    d.advance(1.6);
    ASSERT_EQ(v->Step_CNT, DressUp_View::kChoose_Step);
  }
  // Taps thumbnail n of category c, then waits `after` seconds.
  void Choose(int c, int n, double after = 0.3) {
    d.tap(On(v->Thumb(c, n)));
    d.advance(after);
  }
};

TEST_F(Dress, CharacterComesInTheChildDressesItAndPressesDone) {
  // Invisible until the entrance a second in; the sparkle brings it.
  d.advance(0.9);
  EXPECT_EQ(v->Char_Body->opacity(), 0);
  EXPECT_EQ(Direction, 1);
  d.advance(0.9);
  EXPECT_EQ(v->Char_Body->opacity(), 255);
  for (eng::Sprite* part : v->Kid.Rig_Parts) EXPECT_EQ(part->opacity(), 255);
  EXPECT_TRUE(v->Star_Particle->active());
  EXPECT_FALSE(v->Char_Eyelids->is_running_action());
  d.advance(0.5);  // the shadow's half-second wait
  EXPECT_FALSE(v->Star_Particle->active());
  EXPECT_TRUE(v->Char_Eyelids->is_running_action());  // blinking
  for (eng::Sprite* cloth : v->Cloth_Sprites) EXPECT_FALSE(cloth->visible());
  for (const eng::Node* n :
       d.find_all([](const eng::Node* x) { return dynamic_cast<const eng::Sprite*>(x); })) {
    auto* s = static_cast<const eng::Sprite*>(n);
    EXPECT_FALSE(s->picture_missing()) << s->picture();
  }

  Open_Door();
  EXPECT_EQ(v->Wardrobe_Door->picture(), "DRSPZV_Door_7.png");
  EXPECT_EQ(v->Wardrobe_Door->tag(), DressUp_View::kDoor_Open);
  EXPECT_FALSE(ready::Arrow_Shown(DRSUPZV_Hand.get()));  // no hint while choosing

  const int picks[kCloth_Categories] = {3, 1, 5, 2, 4};
  for (int c = 1; c <= kCloth_Categories; ++c) {
    SCOPED_TRACE("category " + std::to_string(c));
    EXPECT_FALSE(v->Done_Button->visible());
    Choose(c, picks[c - 1], 0.4);
    EXPECT_EQ(*Chosen_Item(c), picks[c - 1]);
    EXPECT_EQ(Category_CNT, c);
    EXPECT_EQ(Selecte_CNT, picks[c - 1]);
    EXPECT_TRUE(v->Cloth_Sprites[c - 1]->visible());
    EXPECT_EQ(v->Cloth_Sprites[c - 1]->picture(), Cloth_Picture(c, picks[c - 1]));
  }
  EXPECT_TRUE(v->Done_Button->visible());
  EXPECT_TRUE(v->Done_Button->is_running_action());

  d.tap(On(v->Done_Button));
  EXPECT_FALSE(v->Done_Button->visible());
  EXPECT_EQ(v->Done_Button->tag(), 1);
  EXPECT_EQ(v->Wardrobe_Door->tag(), DressUp_View::kDoor_Done);
  d.advance(0.8);
  EXPECT_EQ(v->Wardrobe_Door->picture(), "DRSPZV_Door_1.png");
  d.advance(0.8);  // View_Done 1.5 s after Done
  EXPECT_EQ(d.top_class(), "DressUp_View");
  d.advance(2.1);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Redy_View"});
  EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Pop);
  // The choices stay for the ready room.
  EXPECT_EQ(Top_Indx, 3);
  EXPECT_EQ(Bottom_Indx, 1);
  EXPECT_EQ(Socks_Indx, 5);
  EXPECT_EQ(Shoes_Indx, 2);
  EXPECT_EQ(Tie_Indx, 4);

  EXPECT_TRUE(In_Order(d.sounds(), {"Sparkle.mp3", "Tap_Button.mp3", "door_close.mp3",  // the door
                                    "Tap_Button.mp3", "praise", "tool_particle.mp3",    // first choice
                                    "Baby_Happy_1.mp3",                                 // three in a second
                                    "Tap_Button.mp3", "View_Done_Particle.mp3"}));
  EXPECT_EQ(Count(d.sounds(), "Tap_Button.mp3"), 7);
  EXPECT_EQ(Happy_Voices(d.sounds()), std::vector<std::string>{"Baby_Happy_1.mp3"});
}

// Thumbnails only dress the character while the wardrobe is open for choosing.
TEST_F(Dress, ThumbnailsWorkOnlyWhileTheDoorIsOpen) {
  // During the entrance nothing answers; on the door's step a tap there opens the door only.
  for (double t : {2.0, 1.5}) {
    d.advance(t);
    Choose(1, 1);
    EXPECT_FALSE(v->Cloth_Sprites[0]->visible());
    EXPECT_EQ(Top_Indx, 0);
    EXPECT_EQ(v->Choice_Count, 0);
  }
  EXPECT_EQ(v->Wardrobe_Door->tag(), DressUp_View::kDoor_Open);
  d.advance(1.5);
  ASSERT_EQ(v->Step_CNT, DressUp_View::kChoose_Step);
  for (int c = 1; c <= kCloth_Categories; ++c) Choose(c, 1);
  d.tap(On(v->Done_Button));
  d.advance(0.2);
  const std::size_t sounds = d.sounds().size();
  Choose(2, 4);  // the door is closing
  EXPECT_EQ(Bottom_Indx, 1);
  EXPECT_EQ(v->Cloth_Sprites[1]->picture(), Cloth_Picture(2, 1));
  EXPECT_EQ(Count(d.sounds_since(sounds), "Tap_Button.mp3"), 0);
}

TEST_F(Dress, ChoicesNeedAGapAndABouncingThumbnailWaits) {
  Open_Door();
  struct Case {
    const char* name;
    int first_c, first_n;
    double gap;
    int second_c, second_n;
    bool second_taken;
  };
  const Case cases[] = {
      {"another thumbnail within a tenth of a second", 1, 1, 0.05, 2, 1, false},
      {"another thumbnail after the gap", 1, 2, 0.12, 2, 2, true},
      {"the same thumbnail while it bounces", 3, 1, 0.15, 3, 1, false},
      {"the same thumbnail after its bounce", 3, 2, 0.25, 3, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.advance(0.5);
    const int count = v->Choice_Count;
    Choose(c.first_c, c.first_n, c.gap);
    Choose(c.second_c, c.second_n, 0.0);
    EXPECT_EQ(v->Choice_Count, count + (c.second_taken ? 2 : 1));
    EXPECT_EQ(Category_CNT, c.second_taken ? c.second_c : c.first_c);
  }
  // Where two thumbnails of a row overlap, the higher number wins.
  struct Overlap {
    int category, low;
  };
  for (const Overlap& o : {Overlap{1, 1}, Overlap{5, 1}}) {
    d.advance(0.5);
    const eng::Rect a = v->Thumb(o.category, o.low)->world_box();
    const eng::Rect b = v->Thumb(o.category, o.low + 1)->world_box();
    const Vec2 p{(std::max(a.min_x(), b.min_x()) + std::min(a.max_x(), b.max_x())) * 0.5f,
                 (std::max(a.min_y(), b.min_y()) + std::min(a.max_y(), b.max_y())) * 0.5f};
    ASSERT_TRUE(a.contains(p) && b.contains(p)) << "category " << o.category;
    d.tap(p);
    EXPECT_EQ(Category_CNT, o.category);
    EXPECT_EQ(Selecte_CNT, o.low + 1);
  }
}

TEST_F(Dress, DoneComesOnceEveryCategoryIsChosenAndChangingAChoiceKeepsIt) {
  Open_Door();
  // Twelve choices in four categories leave Done hidden.
  for (int i = 0; i < 12; ++i) Choose(1 + i % 4, 1 + i % 5);
  EXPECT_FALSE(v->Done_Button->visible());
  Choose(5, 3);
  ASSERT_TRUE(v->Done_Button->visible());
  // Changing the top: the new picture and number; Done stays, its pulse starting over.
  d.advance(0.4);
  Choose(1, 5, 0.0);
  EXPECT_EQ(Top_Indx, 5);
  EXPECT_EQ(v->Cloth_Sprites[0]->picture(), Cloth_Picture(1, 5));
  EXPECT_TRUE(v->Done_Button->visible());
  d.advance(0.25);
  EXPECT_NEAR(v->Done_Button->scale(), Item_Scale - 0.1f, 0.01f);
  d.advance(0.25);
  EXPECT_NEAR(v->Done_Button->scale(), Item_Scale, 0.01f);
}

// The happy voice comes at every third choice, read a second after the first of a burst.
TEST_F(Dress, HappyVoicesAtEveryThirdChoice) {
  struct Case {
    const char* name;
    std::vector<double> gaps;  // before each choice after the first
    std::vector<std::string> voices;
  };
  const std::vector<double> slow(14, 1.1);
  std::vector<double> pass_twelve(9, 1.1);
  pass_twelve.insert(pass_twelve.end(), {1.1, 0.3, 0.3, 1.1, 1.1, 1.1});
  const Case cases[] = {
      {"one at a time, fifteen",
       slow,
       {"Baby_Happy_1.mp3", "Baby_Happy_2.mp3", "Baby_Happy_4.mp3", "Baby_Happy_5.mp3", "Baby_Happy_1.mp3"}},
      {"three within a second", {0.3, 0.3}, {"Baby_Happy_1.mp3"}},
      {"four within a second", {0.25, 0.25, 0.25}, {}},
      // The 12th falls inside a burst read at 13: no voice, no new count; on to 16.
      {"twelve passed in a burst", pass_twelve, {"Baby_Happy_1.mp3", "Baby_Happy_2.mp3", "Baby_Happy_4.mp3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.stage().replace(Make_Scene("DressUp_View"));
    d.step();
    v = d.find<DressUp_View>();
    ASSERT_NE(v, nullptr);
    Open_Door();
    const std::size_t before = d.sounds().size();
    int k = 0;
    Choose(1 + k % 5, 1 + (k / 5) % 5, 0.0);
    for (double gap : c.gaps) {
      d.advance(gap);
      ++k;
      Choose(1 + k % 5, 1 + (k / 5) % 5, 0.0);
    }
    d.advance(1.1);
    EXPECT_EQ(Happy_Voices(d.sounds_since(before)), c.voices);
  }
}

TEST_F(Dress, PupilsFollowTheFingerInsideTheirBoxAndComeBack) {
  d.advance(3.0);
  const Eye_Box& box = Eye_Boxes::Main_Char;
  d.touch_down({320, 300});
  d.touch_move({323, 302});
  EXPECT_NEAR(v->Char_Pupils->x(), box.Rest.x + 3.0f, 0.01f);
  EXPECT_NEAR(v->Char_Pupils->y(), box.Rest.y + 2.0f, 0.01f);
  d.touch_move({500, 100});
  EXPECT_FLOAT_EQ(v->Char_Pupils->x(), box.X_Max);
  EXPECT_FLOAT_EQ(v->Char_Pupils->y(), box.Y_Min);
  d.touch_up({500, 100});
  EXPECT_EQ(v->Char_Pupils->position(), box.Rest);
}

}  // namespace
