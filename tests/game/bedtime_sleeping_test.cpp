// Bedtime, played the way a child would: toys into the basket, the mosquitoes swatted, the blanket
// on the bed, the child into bed, the curtain drawn, the blanket tapped up and the radio on, to the
// level-complete popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/bedtime/Sleeping_View.h"
#include "screens/LevelScreen.h"
#include "support/driver.h"
#include "tests/game/morning_closeup_play.h"
#include "tests/game/school_play.h"

namespace {

using closeup::Count;
using closeup::In_Order;
using eng::Rect;
using eng::Vec2;

int Praise(const std::vector<std::string>& sounds) {
  int n = 0;
  for (const std::string& s : sounds) n += closeup::Is_Praise(s) ? 1 : 0;
  return n;
}

// A bedroom of its own, started from the level map or directly.
struct Bedroom {
  Driver d;
  Sleeping_View* v = nullptr;
  std::vector<std::string> seen;

  explicit Bedroom(bool from_map = false) {
    if (from_map) {
      d.start("LevelScreen");
      d.advance(0.5);
      if (LevelScreen* map = d.find<LevelScreen>()) d.tap(map->Level_Thumbs[8]);
      d.advance(1.1);
    } else {
      d.start("Sleeping_View");
    }
    v = d.find<Sleeping_View>();
  }
  bool Input() { return d.engine().input().enabled(); }
  // There is no hint for the mosquitoes: a child sees them fly and taps them.
  eng::Sprite* Live_Mosquito() const {
    for (eng::Sprite* m : v->Mosquitoes)
      if (m->tag() == -1 && m->scale() > 0.0f) return m;
    return nullptr;
  }
  bool Mosquito_Due() { return v->Step_CNT == Sleeping_View::kMosquitoes && Input() && Live_Mosquito(); }
  // What is held: the child is dragged itself, everything else rides on the cursor.
  Rect Held() const {
    return v->Step_CNT == Sleeping_View::kChild ? v->Char_Standing->world_box() : v->Tool_Cursor->world_box();
  }
  // Plays by the hints (and swats what flies) until `done`.
  bool Play(const std::function<bool()>& done, double limit = 90.0) {
    const double end = d.time() + limit;
    while (!done() && d.time() < end) {
      school::Play(
          d, [&] { return done() || Mosquito_Due(); }, [] { return school::Hot(school::Middle); },
          end - d.time(), &seen, [this] { return Held(); });
      if (!done() && Mosquito_Due()) {
        d.tap(Live_Mosquito()->world_box().center());
        seen.push_back("mosquito");
      }
    }
    return done();
  }
  bool Hinted() {
    Vec2 at;
    return school::Hint_Target(d, at);
  }
  void Play_To(int step) {
    ASSERT_TRUE(Play([&] { return v->Step_CNT == step && Input() && (Hinted() || Mosquito_Due()); }))
        << "stuck at step " << v->Step_CNT << " after " << morning::Joined(seen);
  }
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
};

TEST(Bedtime, FromTheMapTheChildPutsTheRoomToBed) {
  Bedroom b(true);
  ASSERT_NE(b.v, nullptr);
  Driver& d = b.d;
  Sleeping_View* v = b.v;
  EXPECT_EQ(Selected_Level, 8);
  EXPECT_EQ(Direction, 2);
  for (const eng::Node* n :
       d.find_all([](const eng::Node* x) { return dynamic_cast<const eng::Sprite*>(x); })) {
    auto* s = static_cast<const eng::Sprite*>(n);
    if (s->has_picture()) {
      EXPECT_FALSE(s->picture_missing()) << s->picture();
    }
  }

  // The toys, then the mosquitoes.
  b.Play_To(Sleeping_View::kMosquitoes);
  EXPECT_EQ(v->Toys_Packed, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v->Floor_Toys[i]->tag(), 1);
    EXPECT_TRUE(v->Basket_Toys[i]->visible());
  }
  EXPECT_EQ(Praise(d.sounds()), 2);  // the third toy as it lands, and the fifth
  EXPECT_FLOAT_EQ(v->Mosquitoes[0]->scale(), Item_Scale - 0.2f);

  // The blanket onto the bed, then the child walks in.
  b.Play_To(Sleeping_View::kChild);
  EXPECT_EQ(v->Mosquitoes_Killed, 3);
  EXPECT_EQ(v->Bed_Blanket->tag(), 1);
  EXPECT_TRUE(v->Bed_Blanket->visible());
  EXPECT_EQ(v->Char_Standing->position(), Sleeping_View::Standing_Place);
  EXPECT_FALSE(v->Carrier_Hand->visible());

  // Into bed; the curtain, the blanket up, the radio.
  b.Play_To(Sleeping_View::kCurtain);
  EXPECT_EQ(v->Char_InBed->tag(), 1);
  EXPECT_TRUE(v->Char_InBed->visible());
  EXPECT_FALSE(v->Char_Standing->visible());
  b.Play_To(Sleeping_View::kRadio);
  EXPECT_EQ(v->Bed_Curtain->picture(), "SLPNGV_Curtain_6.png");
  EXPECT_EQ(v->Blanket_Frame, 1);
  EXPECT_EQ(v->Bed_Blanket->picture(), "WKP_BlanketAnim_1.png");
  EXPECT_EQ(v->Bed_Blanket->tag(), 2);

  Setting_Panel* hud = SLPNGV_STN.get();
  ASSERT_NE(hud, nullptr);
  const std::size_t before_radio = d.sounds().size();
  ASSERT_TRUE(b.Play([&] { return v->Bed_Radio->tag() == 1; }));
  const double radio_on = d.time();
  EXPECT_EQ(v->Bed_Radio->picture(), "SLPNGV_Radio_On.png");
  d.advance(2.1);
  // Asleep in the dark, the radio playing.
  EXPECT_TRUE(v->Sleeper_Eyelids->visible());
  EXPECT_FALSE(v->Sleeper_Eyelids->is_running_action());
  EXPECT_EQ(v->Night_Shade->opacity(), 255);
  EXPECT_TRUE(v->Music_Particle->active());
  EXPECT_TRUE(v->Bed_Radio->is_running_action());
  EXPECT_EQ(v->Step_CNT, Sleeping_View::kEnd);
  // After the lullaby (twice, 4.5 s apart) the radio falls quiet; 2 s later the big burst, and the
  // popup 2 s after that.
  while (!hud->Complete_Shown && d.time() < radio_on + 20.0) d.step();
  EXPECT_NEAR(d.time() - radio_on, 9.0 + 2.0 + 2.0, 0.1);
  EXPECT_FALSE(v->Music_Particle->active());
  EXPECT_FALSE(v->Bed_Radio->is_running_action());
  EXPECT_EQ(Count(d.sounds_since(before_radio), "DvdSound.mp3"), 2);
  d.advance(1.5);
  EXPECT_TRUE(PopupOpen);
  for (eng::Sprite* s : {hud->Complete_Level, hud->Complete_Replay, hud->Complete_Next})
    EXPECT_TRUE(s->visible());
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Sleeping_View"});

  // Five toys, three mosquitoes, the blanket, the child, the curtain, four blanket taps, the radio:
  // each done at the first go.
  EXPECT_EQ(b.seen.size(), 16u) << morning::Joined(b.seen);
  EXPECT_EQ(closeup::Screen_Names(d), (std::vector<std::string>{"LevelScreen", "Sleeping_View"}));
  std::vector<int> buzz(5, 25);
  for (int x : {35, 35, 35, 35, 30, 35, 35, 35, 35, 35, 35}) buzz.push_back(x);
  EXPECT_EQ(closeup::Vibrations(d), buzz);
  EXPECT_TRUE(In_Order(d.sounds(),
                       {"Tool_Exit.mp3",  // the basket rises
                        "Tap_Button.mp3",
                        "Trash_Object.mp3",
                        "tool_particle.mp3",  // the first toy
                        "Tap_Button.mp3",
                        "Tap_Button.mp3",
                        "Trash_Object.mp3",
                        "praise",  // the third
                        "Tap_Button.mp3",
                        "Tap_Button.mp3",
                        "praise",
                        "Trash_Object.mp3",  // the fifth
                        "Tool_Exit.mp3",     // the basket sinks
                        "Tap_Button.mp3",
                        "Kill_Insect.mp3",
                        "Kill_Insect.mp3",
                        "Kill_Insect.mp3",  // three mosquitoes
                        "Tool_Exit.mp3",
                        "Tap_Button.mp3",
                        "praise",
                        "tool_particle.mp3",  // the blanket
                        "Tool_Exit.mp3",
                        "Tool_Exit.mp3",
                        "Tap_Button.mp3",
                        "praise",
                        "tool_particle.mp3",  // the child
                        "Tap_Button.mp3",
                        "curtain_effect_sound.mp3",
                        "praise",
                        "tool_particle.mp3",  // the curtain
                        "Tap_Button.mp3",
                        "Tap_Button.mp3",
                        "Tap_Button.mp3",
                        "Tap_Button.mp3",
                        "praise",  // blanket up
                        "Tap_Button.mp3",
                        "DvdSound.mp3",
                        "DvdSound.mp3",
                        "View_Done_Particle.mp3",
                        "PanelIn.mp3"}));
}

// In any order; the arrow always shows the lowest-numbered toy left, and the basket while one is
// held. A packed toy is never picked up again.
TEST(Bedtime, ToysGoInInAnyOrder) {
  Bedroom b;
  b.Play_To(Sleeping_View::kToys);
  const int order[5] = {4, 1, 5, 3, 2};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("toy " + std::to_string(order[k]));
    int lowest = 0;
    while (b.v->Floor_Toys[lowest]->tag() == 1) ++lowest;
    EXPECT_TRUE(b.v->Floor_Toys[lowest]->world_box().contains(b.Hint()));
    eng::Sprite* toy = b.v->Floor_Toys[order[k] - 1];
    const Vec2 at = b.On(toy);
    b.d.touch_down(at);
    ASSERT_TRUE(b.v->Tool_Active);
    EXPECT_EQ(b.v->Toy_Index, order[k]);
    EXPECT_TRUE(b.v->Toy_Basket->world_box().contains(b.Hint()));
    b.d.touch_up(at);
    b.d.advance(0.6);
    school::Carry(b.d, at, school::Middle);
    b.d.advance(1.0);
    EXPECT_EQ(b.v->Toys_Packed, k + 1);
    EXPECT_EQ(b.v->Basket_Toys[order[k] - 1]->tag(), 1);
    EXPECT_EQ(Praise(b.d.sounds()), (k + 1 >= 3) + (k + 1 >= 5));
    // Where the packed toy lay, nothing is picked up.
    if (k < 4) {
      b.d.touch_down(at);
      EXPECT_FALSE(b.v->Tool_Active);
      b.d.touch_up(at);
    }
  }
  b.d.advance(1.0);
  EXPECT_EQ(b.v->Step_CNT, Sleeping_View::kMosquitoes);
}

TEST(Bedtime, AToyGoesInWhenTheFingerIsOnTheBasketsMouth) {
  // The finger put on the basket's dark rim or just under it, in one quick move.
  for (float y : {350.0f, 300.0f}) {
    SCOPED_TRACE(y);
    Bedroom b;
    b.Play_To(Sleeping_View::kToys);
    eng::Sprite* toy = b.v->Floor_Toys[0];
    b.d.touch_down(b.On(toy));
    ASSERT_TRUE(b.v->Tool_Active);
    const Vec2 on_mouth{b.v->Toy_Basket->world_box().center().x, y};
    ASSERT_TRUE(b.v->Toy_Basket->world_box().contains(on_mouth));
    b.d.touch_move(on_mouth);
    EXPECT_FALSE(b.v->Tool_Active);
    b.d.touch_up(on_mouth);
    b.d.advance(1.0);
    EXPECT_EQ(b.v->Toys_Packed, 1);
    EXPECT_EQ(toy->tag(), 1);
  }
}

TEST(Bedtime, TheBlanketLiesDownWhereverItIsPutOnTheBed) {
  struct Case {
    const char* where;
    Vec2 finger;
    bool lies_down;
  };
  const Case cases[] = {
      {"the bed's foot", {70, 450}, true},           {"the bed's middle", {250, 460}, true},
      {"by the pillow", {440, 450}, true},           {"the floor", {300, 200}, false},
      {"the wall above the bed", {250, 800}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Bedroom b;
    b.Play_To(Sleeping_View::kBlanket);
    ASSERT_EQ(b.v->Step_CNT, Sleeping_View::kBlanket);
    b.d.touch_down(b.On(b.v->Blanket_Thumb));
    ASSERT_TRUE(b.v->Tool_Active);
    b.d.touch_move(c.finger);  // one quick move: only where the blanket ends up counts
    EXPECT_EQ(b.v->Bed_Blanket->tag(), c.lies_down ? 1 : -1);
    b.d.touch_up(c.finger);
    b.d.advance(1.0);
    EXPECT_EQ(b.v->Bed_Blanket->visible(), c.lies_down);
  }
}

TEST(Bedtime, AToyLetGoBesideTheBasketGoesBackToTheFloor) {
  Bedroom b;
  b.Play_To(Sleeping_View::kToys);
  eng::Sprite* toy = b.v->Floor_Toys[2];
  const Vec2 home = toy->position();
  b.d.touch_down(b.On(toy));
  b.d.touch_move({560, 200});
  const std::size_t heard = b.d.sounds().size();
  b.d.touch_up({560, 200});
  EXPECT_EQ(b.d.sounds_since(heard), std::vector<std::string>{"Tool_Exit.mp3"});
  b.d.advance(0.55);
  EXPECT_TRUE(toy->visible());
  EXPECT_EQ(toy->position(), home);
  EXPECT_EQ(b.v->Tool_Cursor->position(), home);
  EXPECT_FALSE(b.v->Tool_Cursor->visible());
  EXPECT_EQ(toy->tag(), -1);
  EXPECT_EQ(b.v->Toys_Packed, 0);
  EXPECT_TRUE(b.v->Floor_Toys[0]->world_box().contains(b.Hint()));
}

// Each swat holds all input for a second: a quick second tap is lost, a falling mosquito cannot be
// hit again, and three take two seconds at least.
TEST(Bedtime, EachMosquitoSwatHoldsInputForASecond) {
  Bedroom b;
  b.Play_To(Sleeping_View::kMosquitoes);
  Sleeping_View* v = b.v;
  const double first = b.d.time();
  b.d.tap(b.On(v->Mosquitoes[0]));
  EXPECT_EQ(v->Mosquitoes_Killed, 1);
  EXPECT_FALSE(b.Input());
  b.d.advance(0.2);
  b.d.tap(b.On(v->Mosquitoes[1]));
  EXPECT_EQ(v->Mosquitoes_Killed, 1);
  EXPECT_EQ(v->Mosquitoes[1]->tag(), -1);
  while (!b.Input()) b.d.step();
  EXPECT_NEAR(b.d.time() - first, 1.0, 0.05);
  b.d.tap(b.On(v->Mosquitoes[0]));  // where the first one falls
  EXPECT_EQ(v->Mosquitoes_Killed, 1);
  while (v->Mosquitoes_Killed < 3) {
    if (b.Mosquito_Due()) b.d.tap(b.On(b.Live_Mosquito()));
    b.d.step();
  }
  const double third = b.d.time();
  EXPECT_GE(third - first, 2.0);
  EXPECT_EQ(Count(b.d.sounds(), "Kill_Insect.mp3"), 3);
  b.d.advance(1.45);
  EXPECT_EQ(v->Step_CNT, Sleeping_View::kMosquitoes);
  b.d.advance(0.1);
  EXPECT_EQ(v->Step_CNT, Sleeping_View::kBlanket);
}

TEST(Bedtime, TheChildGetsIntoBedWhereverTheyArePutOnIt) {
  for (Vec2 on_bed : {Vec2{90, 450}, Vec2{263, 536}, Vec2{420, 440}}) {
    SCOPED_TRACE(testing::Message() << on_bed.x << "," << on_bed.y);
    Bedroom b;
    b.Play_To(Sleeping_View::kChild);
    Sleeping_View* v = b.v;
    b.d.touch_down(b.On(v->Char_Standing));
    ASSERT_TRUE(v->Tool_Active);
    b.d.touch_move(on_bed);
    EXPECT_EQ(v->Char_InBed->tag(), 1);
    EXPECT_TRUE(v->Char_InBed->visible());
    b.d.touch_up(on_bed);
  }
}

TEST(Bedtime, TheChildLetGoShortOfTheBedWalksBack) {
  Bedroom b;
  b.Play_To(Sleeping_View::kChild);
  Sleeping_View* v = b.v;
  b.d.touch_down(b.On(v->Char_Standing));
  ASSERT_TRUE(v->Tool_Active);
  EXPECT_FALSE(SLPNGV_STN->Settings_Btn->visible());
  b.d.touch_move({200, 330});
  EXPECT_EQ(v->Char_Standing->position(), Vec2(200, 330));
  const std::size_t heard = b.d.sounds().size();
  b.d.touch_up({200, 330});
  EXPECT_EQ(b.d.sounds_since(heard), std::vector<std::string>{"Tool_Exit.mp3"});
  EXPECT_FALSE(b.Input());
  b.d.advance(0.3);
  EXPECT_TRUE(b.Input());
  EXPECT_EQ(v->Char_Standing->position(), Sleeping_View::Standing_Place);
  EXPECT_EQ(v->Char_InBed->tag(), -1);
  EXPECT_TRUE(SLPNGV_STN->Settings_Btn->visible());
  b.d.advance(0.3);
  EXPECT_TRUE(morning::Hand_Shown(SLPNGV_Hand.get()));
}

// Taps on what is not yet due change nothing.
TEST(Bedtime, TapsOutOfTurnDoNothing) {
  struct Case {
    const char* name;
    int step;
    std::function<Vec2(Sleeping_View*)> where;
    std::function<bool(Sleeping_View*)> unchanged;
  };
  const std::vector<Case> cases = {
      {"the blanket before the child is in bed", Sleeping_View::kChild,
       [](Sleeping_View* v) {
         return v->Bed_Blanket->position() + Vec2{0, 150};
       },
       [](Sleeping_View* v) { return v->Blanket_Frame == 5; }},
      {"the curtain before the child is in bed", Sleeping_View::kChild,
       [](Sleeping_View* v) { return v->Bed_Curtain->position(); },
       [](Sleeping_View* v) { return v->Bed_Curtain->tag() == -1; }},
      {"the radio before the curtain", Sleeping_View::kCurtain,
       [](Sleeping_View* v) { return v->Bed_Radio->position(); },
       [](Sleeping_View* v) { return v->Bed_Radio->tag() == -1; }},
      {"the radio before the blanket is drawn up", Sleeping_View::kBlanketUp,
       [](Sleeping_View* v) { return v->Bed_Radio->position(); },
       [](Sleeping_View* v) { return v->Bed_Radio->tag() == -1 && v->Night_Shade->opacity() == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bedroom b;
    b.Play_To(c.step);
    const std::size_t heard = b.d.sounds().size();
    b.d.tap(c.where(b.v));
    b.d.advance(0.6);
    EXPECT_EQ(Count(b.d.sounds_since(heard), "Tap_Button.mp3"), 0);
    EXPECT_TRUE(c.unchanged(b.v));
    EXPECT_EQ(b.v->Step_CNT, c.step);
  }
}

// Each tap on the blanket holds input for half a second: the blanket comes up a frame a tap.
TEST(Bedtime, TheBlanketComesUpOneFrameATap) {
  Bedroom b;
  b.Play_To(Sleeping_View::kBlanketUp);
  Sleeping_View* v = b.v;
  const Vec2 at = b.Hint();
  EXPECT_TRUE(v->Bed_Blanket->world_box().contains(at));
  b.d.tap(at);
  EXPECT_EQ(v->Blanket_Frame, 4);
  b.d.advance(0.2);
  b.d.tap(at);
  EXPECT_EQ(v->Blanket_Frame, 4);
  b.d.advance(0.35);
  b.d.tap(at);
  EXPECT_EQ(v->Blanket_Frame, 3);
  EXPECT_EQ(v->Bed_Blanket->picture(), "WKP_BlanketAnim_3.png");
  EXPECT_EQ(v->Step_CNT, Sleeping_View::kBlanketUp);
}

}  // namespace
