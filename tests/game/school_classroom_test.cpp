// The classroom, played the way a child would: the litter into the bin, the cloth on the benches,
// the duster on the zoomed blackboard and the mop on the floor, to the level-complete popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/school/ClassRoom_View.h"
#include "support/driver.h"
#include "tests/game/morning_closeup_play.h"
#include "tests/game/school_play.h"

namespace {

using closeup::Count;
using closeup::In_Order;
using eng::Rect;
using eng::Vec2;

struct Classroom : ::testing::Test {
  Driver d;
  ClassRoom_View* v = nullptr;

  void SetUp() override {
    d.start("ClassRoom_View");
    v = d.find<ClassRoom_View>();
    ASSERT_NE(v, nullptr);
  }
  // What the held thing works with: the mop its head (the lower left of the picture), the rest
  // their middle.
  school::Hot Hot() const {
    if (v->Step_CNT == ClassRoom_View::kMop)
      return [](const Rect& b) { return Vec2{b.min_x() + 50.0f, b.min_y() + 25.0f}; };
    return school::Middle;
  }
  bool Hinted() {
    Vec2 at;
    return school::Hint_Target(d, at) && d.engine().input().enabled();
  }
  // Plays by the hints until `step` is due and its hint shows.
  void Play_To(int step) {
    std::vector<std::string> seen;
    ASSERT_TRUE(school::Play(
        d, [&] { return v->Step_CNT == step && Hinted(); }, [&] { return Hot(); }, 90.0, &seen))
        << "stuck at step " << v->Step_CNT << " after " << morning::Joined(seen);
  }
  // Waits for the hint and returns where it points (design units).
  Vec2 Hint() {
    for (int i = 0; i < 5 * 60; ++i) {
      Vec2 at;
      if (school::Hint_Target(d, at)) return at;
      d.step();
    }
    ADD_FAILURE() << "no hint at step " << v->Step_CNT;
    return {};
  }
  Vec2 On(const eng::Node* n) const { return n->world_box().center(); }
  bool Points_At(const eng::Node* n) { return n->world_box().contains(Hint()); }
  // Holds the cursor's middle on `p` (design units) and wobbles there for `moves` moves.
  void Rub_At(Vec2 p, int moves) {
    for (int i = 0; i < moves; ++i) d.touch_move(p + Vec2{(i % 2) ? 3.0f : -3.0f, 0.0f});
  }
};

TEST_F(Classroom, AChildTidiesTheRoomByTheHints) {
  EXPECT_EQ(Direction, 2);
  for (const eng::Node* n :
       d.find_all([](const eng::Node* x) { return dynamic_cast<const eng::Sprite*>(x); })) {
    auto* s = static_cast<const eng::Sprite*>(n);
    if (s->has_picture()) {
      EXPECT_FALSE(s->picture_missing()) << s->picture();
    }
  }
  std::vector<std::string> seen;
  auto play_to = [&](int step) {
    return school::Play(
        d, [&] { return v->Step_CNT == step && Hinted(); }, [&] { return Hot(); }, 90.0, &seen);
  };

  // The bin rises; ten pieces of litter go in, one after another.
  ASSERT_TRUE(play_to(ClassRoom_View::kCloth)) << morning::Joined(seen);
  EXPECT_EQ(v->Binned_Count, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(v->Trash_Items[i]->tag(), 1);
    EXPECT_FALSE(v->Trash_Items[i]->visible());
    EXPECT_TRUE(v->Bin_Trash[i]->visible());
    EXPECT_EQ(v->Bin_Trash[i]->position(), Vec2(175, 200));
  }
  EXPECT_FALSE(v->Dustbin->visible());
  EXPECT_EQ(v->Cloth_Tool->position(), Vec2(320, 100));
  EXPECT_EQ(closeup::Vibrations(d), std::vector<int>(10, 25));
  // Praise at the third, the sixth and the tenth piece.
  int praise = 0;
  for (const std::string& s : d.sounds()) praise += closeup::Is_Praise(s) ? 1 : 0;
  EXPECT_EQ(praise, 3);
  EXPECT_EQ(Count(d.sounds(), "Trash_Object.mp3"), 10);

  // The cloth wipes the seven spots off the benches; then the room zooms onto the board.
  ASSERT_TRUE(play_to(ClassRoom_View::kDuster)) << morning::Joined(seen);
  for (const eng::Sprite* s : v->Bench_Dirt) {
    EXPECT_EQ(s->tag(), 1);
    EXPECT_EQ(s->opacity(), 0);
  }
  EXPECT_FLOAT_EQ(v->Room_Layer->scale(), 1.5f);
  EXPECT_EQ(v->Room_Layer->position(), Vec2(0, -350));
  EXPECT_EQ(v->Duster_Tool->position(), Vec2(320, 100));
  EXPECT_EQ(v->Progress_Panel->name(), "CLOSE");
  // Zoomed in, the board lies where the duster's target is.
  const Rect board = v->Board->world_box(), target = v->Scribble_Target->world_box();
  EXPECT_NEAR(board.center().x, target.center().x, 5.0f);
  EXPECT_NEAR(board.center().y, target.center().y, 5.0f);
  EXPECT_NEAR(board.size.w, target.size.w, 1.0f);
  EXPECT_FALSE(v->Scribble_Target->visible()) << "wider than the room: drawn, its ends would show beside it";

  // The duster rubs the chalk off; the room zooms out and the mop comes.
  ASSERT_TRUE(play_to(ClassRoom_View::kMop)) << morning::Joined(seen);
  EXPECT_EQ(v->Scribble_Target->opacity(), 0);
  EXPECT_EQ(v->Board_Scribble->opacity(), 0);
  EXPECT_EQ(v->Board_Letters->opacity(), 0);
  EXPECT_FLOAT_EQ(v->Room_Layer->scale(), 1.0f);
  EXPECT_EQ(v->Room_Layer->position(), Vec2(0, 0));
  EXPECT_EQ(v->Mop_Tool->position(), Vec2(320, 250));

  // The mop on the floor (the benches slide away meanwhile and come back), then the popup.
  Setting_Panel* hud = CLSRMV_STN.get();
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(school::Play(
      d, [&] { return hud->Complete_Shown; }, [&] { return Hot(); }, 90.0, &seen))
      << morning::Joined(seen);
  EXPECT_EQ(v->Step_CNT, ClassRoom_View::kDone);
  for (const eng::Sprite* s : v->Floor_Dirt) EXPECT_EQ(s->tag(), 1);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(v->Left_Benches[k]->position(), Vec2(74, 360));
    EXPECT_EQ(v->Right_Benches[k]->position(), Vec2(564, 360));
  }
  EXPECT_EQ(v->Books[5]->position(), Vec2(470, 391));
  d.advance(1.5);
  EXPECT_TRUE(PopupOpen);
  for (eng::Sprite* b : {hud->Complete_Level, hud->Complete_Replay, hud->Complete_Next})
    EXPECT_TRUE(b->visible());
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"ClassRoom_View"});

  // Every piece and every tool taken once: nothing was let go on the way.
  EXPECT_EQ(seen.size(), 13u) << morning::Joined(seen);
  EXPECT_EQ(closeup::Screen_Names(d), std::vector<std::string>{"ClassRoom_View"});
  EXPECT_EQ(Count(d.sounds(), "tool_particle.mp3"), 10 + 7 + 1 + 7);
  EXPECT_TRUE(
      In_Order(d.sounds(),
               {"Tool_Exit.mp3",                                                 // the bin rises
                "Tap_Button.mp3", "Trash_Object.mp3",      "tool_particle.mp3",  // the first piece
                "Tap_Button.mp3", "Trash_Object.mp3",      "Tap_Button.mp3",     "Trash_Object.mp3",
                "praise",                                                    // the third
                "praise",         "Tool_Exit.mp3",         "Tool_Exit.mp3",  // the tenth; bin out, cloth in
                "Tap_Button.mp3", "PanelIn.mp3",           "CleaningSponge.mp3", "tool_particle.mp3",
                "praise",         "Tool_Exit.mp3",         "PanelOut.mp3",       "Tool_Exit.mp3",
                "PanelIn.mp3",    "Tool_Exit.mp3",  // zoom, duster in
                "Tap_Button.mp3", "PanelIn.mp3",           "Mask.mp3",           "praise",
                "Tool_Exit.mp3",  "tool_particle.mp3",     "PanelOut.mp3",       "Tool_Exit.mp3",
                "PanelOut.mp3",   "Tool_Exit.mp3",  // zoom out, mop in
                "Tap_Button.mp3", "PanelIn.mp3",           "CleaningSponge.mp3", "praise",
                "PanelOut.mp3",   "Tool_Exit.mp3",         "PanelOut.mp3",       "View_Done_Particle.mp3",
                "PanelIn.mp3",    "View_Done_Particle.mp3"}));
}

// In any order; the arrow always shows the lowest-numbered piece left, and the bin while one is
// held. The third and sixth pieces earn a praise voice as they land, the tenth one more at once.
TEST_F(Classroom, LitterGoesInInAnyOrder) {
  Play_To(ClassRoom_View::kLitter);
  const int order[10] = {5, 1, 10, 2, 3, 9, 4, 8, 7, 6};
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE("piece " + std::to_string(order[k]));
    int lowest = 0;
    while (v->Trash_Items[lowest]->tag() == 1) ++lowest;
    EXPECT_TRUE(Points_At(v->Trash_Items[lowest]));
    const eng::Sprite* piece = v->Trash_Items[order[k] - 1];
    d.touch_down(On(piece));
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_EQ(v->Held_Trash, order[k]);
    EXPECT_TRUE(Points_At(v->Dustbin));
    d.touch_up(On(piece));
    d.advance(0.6);
    // Then carried the way the arrow shows.
    school::Carry(d, On(piece), school::Middle);
    d.advance(1.0);
    EXPECT_EQ(v->Binned_Count, k + 1);
    int praise = 0;
    for (const std::string& s : d.sounds()) praise += closeup::Is_Praise(s) ? 1 : 0;
    EXPECT_EQ(praise, (k + 1 >= 3) + (k + 1 >= 6) + (k + 1 >= 10));
  }
  d.advance(1.0);
  EXPECT_EQ(v->Step_CNT, ClassRoom_View::kCloth);
}

// Touches at the litter step that must not pick anything up.
TEST_F(Classroom, TouchesThatPickNoLitterUp) {
  Play_To(ClassRoom_View::kLitter);
  struct Case {
    const char* name;
    std::function<void(Classroom&)> before;
    std::function<Vec2(Classroom&)> where;
  };
  const std::vector<Case> cases = {
      {"a piece while another flies back",
       [](Classroom& t) {
         t.d.touch_down(t.On(t.v->Trash_Items[0]));
         t.d.touch_move({320, 420});
         t.d.touch_up({320, 420});
       },
       [](Classroom& t) { return t.On(t.v->Trash_Items[1]); }},
      {"the bin", [](Classroom&) {}, [](Classroom& t) { return t.On(t.v->Dustbin); }},
      {"the clean floor", [](Classroom&) {},
       [](Classroom&) {
         return Vec2{600, 760};
       }},
      {"a piece under the settings popup",
       [](Classroom& t) {
         CLSRMV_STN->Open_Setting_Popup();
         t.d.advance(0.6);
       },
       [](Classroom& t) { return t.On(t.v->Trash_Items[2]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.advance(0.6);
    c.before(*this);
    const std::size_t heard = d.sounds().size();
    d.touch_down(c.where(*this));
    EXPECT_FALSE(v->Tool_Active);
    d.touch_move({320, 130});
    d.touch_up({320, 130});
    EXPECT_EQ(Count(d.sounds_since(heard), "Tap_Button.mp3"), 0);
    EXPECT_EQ(v->Binned_Count, 0);
  }
}

TEST_F(Classroom, LitterGoesInWhenTheFingerIsOnTheBinsMouth) {
  Play_To(ClassRoom_View::kLitter);
  // The child puts the finger on the bin's dark opening, where the arrow points, in one move.
  const eng::Rect mouth = ClassRoom_View::Bin_Mouth;
  const eng::Sprite* piece = v->Trash_Items[0];
  d.touch_down(On(piece));
  ASSERT_TRUE(v->Tool_Active);
  const Vec2 on_mouth{mouth.center().x, mouth.max_y() - 5.0f};
  d.touch_move(on_mouth);
  EXPECT_FALSE(v->Tool_Active);
  d.touch_up(on_mouth);
  d.advance(1.0);
  EXPECT_EQ(v->Binned_Count, 1);
  EXPECT_EQ(piece->tag(), 1);
}

TEST_F(Classroom, LitterDroppedBesideTheBinGoesBackToTheFloor) {
  Play_To(ClassRoom_View::kLitter);
  const eng::Sprite* piece = v->Trash_Items[3];
  const Vec2 home = piece->position();
  d.touch_down(On(piece));
  d.touch_move({200, 200});
  EXPECT_FALSE(CLSRMV_STN->Settings_Btn->visible());
  const std::size_t heard = d.sounds().size();
  d.touch_up({200, 200});
  EXPECT_EQ(d.sounds_since(heard), std::vector<std::string>{"Tool_Exit.mp3"});
  EXPECT_TRUE(CLSRMV_STN->Settings_Btn->visible());
  d.advance(0.55);
  EXPECT_EQ(v->Tool_Cursor->position(), home);
  EXPECT_FALSE(v->Tool_Cursor->visible());
  EXPECT_TRUE(piece->visible());
  EXPECT_EQ(piece->position(), home);
  EXPECT_EQ(piece->tag(), -1);
  EXPECT_EQ(v->Binned_Count, 0);
  // The hint is back on the first piece.
  EXPECT_TRUE(Points_At(v->Trash_Items[0]));
}

TEST_F(Classroom, TheClothCountsOnlyOnDirtAndOneSpotAtATime) {
  Play_To(ClassRoom_View::kCloth);
  d.touch_down(Hint());
  ASSERT_TRUE(v->Tool_Active);
  EXPECT_FLOAT_EQ(v->Tool_Cursor->scale(), Item_Scale - 0.1f);
  d.advance(0.6);  // the plate settles
  // Over the clean wall: nothing.
  Rub_At({320, 1000}, 20);
  EXPECT_EQ(v->Progress_Bar->percentage(), 0.0f);
  EXPECT_FALSE(v->Towel_Particle->active());

  // Between spots 5 and 6 the cloth touches both; only spot 5 is wiped until it is clean.
  const Vec2 both{118, 370};
  ASSERT_TRUE(v->Tool_Cursor->bounding_box().size.w > 0.0f);
  d.touch_move(both);
  ASSERT_TRUE(v->Tool_Cursor->bounding_box().intersects(v->Bench_Dirt[4]->bounding_box()));
  ASSERT_TRUE(v->Tool_Cursor->bounding_box().intersects(v->Bench_Dirt[5]->bounding_box()));
  int moves = 0;
  while (v->Bench_Dirt[4]->tag() == -1 && moves < 200) {
    Rub_At(both, 1);
    ++moves;
    EXPECT_EQ(v->Bench_Dirt[5]->opacity(), 255);
  }
  d.step();
  EXPECT_EQ(v->Bench_Dirt[4]->opacity(), 0);
  EXPECT_TRUE(v->Towel_Particle->active());
  // 17 wipes clean a spot, each a seventh of a seventeenth of the bar.
  EXPECT_NEAR(v->Progress_Bar->percentage(), 17 * ClassRoom_View::kBarPerSpotRub, 0.01f);
  // Then the next spot under the cloth.
  Rub_At(both, 4);
  EXPECT_LT(v->Bench_Dirt[5]->opacity(), 255);
  EXPECT_EQ(v->Bench_Dirt[4]->opacity(), 0);
  d.touch_up(both);
}

// Letting go of a cleaning tool early: it goes back to its place, the bar keeps what was done,
// and picking it up again leaves the plate open; the mop clears the benches only once.
TEST_F(Classroom, LettingGoOfACleaningToolAndTakingItAgain) {
  struct Case {
    int step;
    Vec2 rub;  // where the finger rubs (the mop's head is below it)
  };
  const std::vector<Case> cases = {{ClassRoom_View::kCloth, {113, 674}},
                                   {ClassRoom_View::kDuster, {330, 800}},
                                   {ClassRoom_View::kMop, {470, 580}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    Play_To(c.step);
    eng::Sprite* tool = c.step == ClassRoom_View::kCloth    ? v->Cloth_Tool
                        : c.step == ClassRoom_View::kDuster ? v->Duster_Tool
                                                            : v->Mop_Tool;
    const Vec2 place = tool->position();
    d.touch_down(Hint());
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_EQ(v->Progress_Panel->name(), "OPEN");
    d.advance(0.6);
    Rub_At(c.rub, 12);
    d.step();
    const float bar = v->Progress_Bar->percentage();
    EXPECT_GT(bar, 0.0f);
    const std::size_t heard = d.sounds().size();
    d.touch_up(c.rub);
    EXPECT_EQ(Count(d.sounds_since(heard), "Tool_Exit.mp3"), 1);
    d.advance(0.55);
    EXPECT_TRUE(tool->visible());
    EXPECT_EQ(tool->position(), place);
    EXPECT_FALSE(v->Towel_Particle->active());
    EXPECT_FALSE(v->Mop_Dust_Particle->active());
    EXPECT_TRUE(Points_At(tool));
    d.touch_down(Hint());
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_EQ(v->Progress_Panel->name(), "OPEN");
    EXPECT_EQ(v->Progress_Bar->percentage(), bar);
    EXPECT_EQ(v->Step_CNT, c.step);
    if (c.step == ClassRoom_View::kMop) {
      d.advance(0.6);
      EXPECT_EQ(v->Left_Benches[0]->position(), Vec2(74, 360 - 1000));
      EXPECT_EQ(v->Books[2]->position(), Vec2(218, 700 - 1000));
      EXPECT_EQ(v->Books[0]->position(), Vec2(278, 804));
    }
    d.touch_up(c.rub);
    d.advance(0.6);
  }
}

}  // namespace
