// Juice making, pushed over the cafeteria counter: open the jug, three fruits in, close it, blend,
// open it, pour, close it, and back to the counter; played by the hints, then the touches that
// must do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"
#include "levels/cafeteria/Juice_View.h"
#include "support/driver.h"
#include "tests/game/cafeteria_play.h"

namespace {

using namespace cafeteria;

int Vibrations(Driver& d) { return static_cast<int>(d.host().calls_to("vibrate").size()); }

struct Juice : ::testing::Test {
  Driver d;
  Juice_View* v = nullptr;

  // The counter pushes the close-up over itself, as it does for a drink order.
  void Open(int liquid) {
    Selected_Liquid = liquid;
    d.start("Cafeteria");
    d.advance(0.1);
    d.stage().push(Make_Scene("Juice_View"), eng::Transition::FadeUpTiles, 0.5f);
    d.advance(0.6);
    v = d.find<Juice_View>();
    ASSERT_NE(v, nullptr);
  }
  void SetUp() override { Open(1); }
  Vec2 On(const eng::Node* n) const { return Box_In(v, n).center(); }
  // Plays by the hints until the scene stands at `step` with its hint shown.
  void Play_To(int step) {
    while (v->Step_CNT < step) {
      const int now = v->Step_CNT;
      const Hint h = Juice_Hint(d);
      ASSERT_NE(h.kind, Hint::None) << "no hint at step " << now;
      Finger f(d, v);
      Follow(h, f, true);
      if (now == Juice_View::kFruits && v->Tool_Active)
        Carry_Onto(f, v, [] { return Juice_View::Jug_Mouth.center(); });
      if (h.kind == Hint::Slide) f.Up();
      for (int i = 0; i < 8 * 60 && v->Step_CNT == now && v->Tool_Cursor->is_running_action(); ++i) d.step();
    }
    d.advance(0.5);
  }
};

TEST_F(Juice, TheChildMakesTheDrinkByTheHintsAndTheCloseUpPopsBackToTheCounter) {
  for (int liquid = 1; liquid <= 4; ++liquid) {
    SCOPED_TRACE("drink " + std::to_string(liquid));
    if (liquid > 1) Open(liquid);
    EXPECT_EQ(d.scene_stack(), (std::vector<std::string>{"Cafeteria", "Juice_View"}));
    EXPECT_EQ(v->Step_CNT, Juice_View::kOpen);
    EXPECT_EQ(Direction, 1);
    EXPECT_EQ(JV_STN->z(), 5);
    EXPECT_EQ(JV_Hand->z(), 5);
    EXPECT_EQ(v->Jug_Liquid->picture(), "CA_Mixture_Jug_Liquid_" + std::to_string(liquid) + ".png");
    EXPECT_EQ(v->Glass_Fill->picture(), "CA_Juice_" + std::to_string(liquid) + ".png");
    EXPECT_FALSE(v->Stream_Particle->active());

    const std::size_t sounds = d.sounds().size();
    const int buzzes = Vibrations(d);
    ASSERT_TRUE(Play_Juice(d));
    EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"Cafeteria"});
    EXPECT_EQ(d.scene_changes().back().op, eng::SceneOp::Pop);

    const std::vector<std::string> played = d.sounds_since(sounds);
    EXPECT_TRUE(In_Order(played, {// the cap comes off
                                  "Tap_Button.mp3", "Tool_Exit.mp3", "praise", "tool_particle.mp3",
                                  // three fruits, six cuts each; the third one finishes the step
                                  "Tap_Button.mp3", "Slice_Fruit_Sfx.mp3", "Tool_Exit.mp3", "Tap_Button.mp3",
                                  "Slice_Fruit_Sfx.mp3", "Tap_Button.mp3", "Slice_Fruit_Sfx.mp3", "praise",
                                  // the cap on, the blender on and off, the cap off
                                  "Tap_Button.mp3", "Tool_Exit.mp3", "Tap_Button.mp3", "Machine_1.mp3",
                                  "Tap_Button.mp3", "praise", "Tap_Button.mp3", "Tool_Exit.mp3",
                                  // pouring, the cap on, the big burst
                                  "Tap_Button.mp3", "Juice_Pouring.mp3", "praise", "Tap_Button.mp3",
                                  "Tool_Exit.mp3", "praise", "View_Done_Particle.mp3"}));
    EXPECT_EQ(Count(played, "Slice_Fruit_Sfx.mp3"), 18);
    EXPECT_EQ(Praises(played), 7);         // cap, fruits, cap, switch, cap, pour, cap
    EXPECT_EQ(Vibrations(d) - buzzes, 5);  // three fruits and the switch twice
    EXPECT_TRUE(d.audio().looping().empty()) << "a looped sound was left running";
  }
}

// What the walkthrough leaves behind, looked at just before the scene pops.
TEST_F(Juice, TheJugFillsAndEmptiesAndTheGlassFillsWithTheDrinksColour) {
  Open(3);
  Play_To(Juice_View::kBlend);
  // Whichever fruits the hint led to went into the slots in order.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(v->Fruit_Plates[static_cast<std::size_t>(k)]->tag(), 1);
    EXPECT_EQ(v->Fruit_Slots[static_cast<std::size_t>(k)]->picture(),
              "CA_Fruit_" + std::to_string(k + 1) + ".png");
    EXPECT_FLOAT_EQ(v->Fruit_Slots[static_cast<std::size_t>(k)]->scale(), Item_Scale);
    for (eng::Sprite* piece : v->Jug_Pieces[static_cast<std::size_t>(k)]) {
      EXPECT_TRUE(piece->visible());
      EXPECT_EQ(piece->picture(), "CA_Use_Fruit_" + std::to_string(k + 1) + ".png");
    }
  }
  EXPECT_EQ(v->Added_Count, 4);
  EXPECT_EQ(v->Jug_Particle->texture(), "CA_Use_Fruit_3.png");
  EXPECT_EQ(v->Jug_Front->z(), 4);

  // Blending: the jug fills over 4.8 s while the pieces fade; the switch is locked for 5 s.
  d.tap(v->Mixer_Switch->world_box().center());
  EXPECT_EQ(v->Mixer_Switch->picture(), "CA_Mixture_On.png");
  d.advance(4.9);
  EXPECT_FLOAT_EQ(v->Jug_Liquid->scale_y(), 1.0f);
  for (const auto& group : v->Jug_Pieces)
    for (eng::Sprite* piece : group) EXPECT_EQ(piece->opacity(), 0);
  Play_To(Juice_View::kPour);
  EXPECT_EQ(v->Mixer_Switch->tag(), 2);
  EXPECT_FLOAT_EQ(v->Mixer_Jug->scale_y(), Item_Scale);
  EXPECT_FLOAT_EQ(v->Mixer_Jug->rotation(), 0.0f);

  // Pouring: the stream in the drink's colour, the glass filling, the jug going empty.
  const Hint h = Juice_Hint(d);
  ASSERT_EQ(h.kind, Hint::Slide);
  Finger f(d, v);
  f.Down(h.from);
  EXPECT_EQ(v->Tool_Cursor->picture(), "CA_Mixture_Jug_With_L_3.png");
  EXPECT_TRUE(v->Loose_Cap->visible());
  EXPECT_FALSE(v->Mixer_Jug->visible());
  f.Move_To(h.to, 8.0f);
  EXPECT_FALSE(v->Tool_Active);
  d.advance(0.5);
  EXPECT_TRUE(v->Stream_Particle->active());
  const eng::ColorF colour{255 / 255.0f, 197 / 255.0f, 230 / 255.0f, 1.0f};
  EXPECT_EQ(v->Stream_Particle->config().start_color, colour);
  EXPECT_EQ(v->Stream_Particle->config().end_color, colour);
  EXPECT_EQ(v->Pour_Glass->z(), 3);
  EXPECT_FLOAT_EQ(v->Tool_Cursor->rotation(), 55.0f);
  f.Up();
  d.advance(5.2);
  EXPECT_FLOAT_EQ(v->Glass_Fill->scale(), 1.0f);
  EXPECT_EQ(v->Tool_Cursor->picture(), "CA_Mixture_Jug_With_L_5.png");
  d.advance(0.5);
  EXPECT_EQ(v->Step_CNT, Juice_View::kShut);
  EXPECT_TRUE(v->Mixer_Jug->visible());
  EXPECT_FALSE(v->Loose_Cap->visible());
  EXPECT_EQ(v->Jug_Liquid->opacity(), 0);
}

TEST_F(Juice, TouchesThatMustDoNothing) {
  d.advance(0.5);
  // The cap cannot be tapped again while it flies to the table.
  const Vec2 cap = On(v->Jug_Cap);
  d.tap(cap);
  EXPECT_EQ(v->Step_CNT, Juice_View::kFruits);
  d.advance(0.4);
  d.tap(On(v->Jug_Cap));
  EXPECT_EQ(v->Step_CNT, Juice_View::kFruits);
  d.advance(1.0);

  // A fruit let go beside the jug flies back to its plate, and the hint shows again.
  {
    Finger f(d, v);
    f.Down(v->Fruit_Plates[4]->position());
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_FALSE(v->Plate_Fruits[4]->visible());
    f.Move_To({320, 900});
    f.Up();
    EXPECT_TRUE(v->Tool_Cursor->is_running_action());
    // Nothing is picked up while the cursor flies back.
    d.tap(v->Fruit_Plates[0]->position());
    EXPECT_FALSE(v->Tool_Active);
    d.advance(0.25);
    EXPECT_TRUE(v->Plate_Fruits[4]->visible());
    EXPECT_EQ(v->Tool_Cursor->position(), v->Layer_Position(v->Plate_Fruits[4]));
    const Hint h = Juice_Hint(d, 0.5);
    EXPECT_EQ(h.kind, Hint::Slide);
    EXPECT_LT(h.from.distance(v->Fruit_Plates[0]->position()), 0.01f);
  }

  // A fruit already in the jug is refused, and also flies back.
  auto put_in = [&](int plate) {
    Finger f(d, v);
    f.Down(v->Fruit_Plates[static_cast<std::size_t>(plate)]->position());
    const bool held = v->Tool_Active;
    Carry_Onto(
        f, v, [] { return Juice_View::Jug_Mouth.center(); }, 2.0);
    const bool taken = !v->Tool_Active;
    f.Up();
    d.advance(1.5);
    return held && taken;
  };
  ASSERT_TRUE(put_in(6));
  EXPECT_EQ(v->Fruit_Plates[6]->tag(), 1);
  EXPECT_TRUE(v->Plate_Fruits[6]->visible()) << "a fruit in the jug shows on its plate again";
  const std::size_t sounds = d.sounds().size();
  EXPECT_FALSE(put_in(6));
  EXPECT_EQ(Count(d.sounds_since(sounds), "Slice_Fruit_Sfx.mp3"), 0);
  EXPECT_EQ(v->Added_Count, 2);
  EXPECT_TRUE(v->Plate_Fruits[6]->visible());
  // Any fruits will do: these two finish the step, in the slots after the first.
  ASSERT_TRUE(put_in(7));
  ASSERT_TRUE(put_in(1));
  EXPECT_EQ(v->Step_CNT, Juice_View::kClose);
  const char* const slots[] = {"CA_Fruit_7.png", "CA_Fruit_8.png", "CA_Fruit_2.png"};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v->Fruit_Slots[static_cast<std::size_t>(k)]->picture(), slots[k]);
  // Only the cap answers now: a plate does not.
  d.tap(v->Fruit_Plates[3]->position());
  EXPECT_FALSE(v->Tool_Active);

  // The switch is locked for 5 s after it is turned on; pressed then, it turns off.
  Play_To(Juice_View::kBlend);
  const Vec2 on_switch = v->Mixer_Switch->world_box().center();
  d.tap(on_switch);
  EXPECT_EQ(v->Mixer_Switch->tag(), 1);
  for (double t : {1.0, 2.0, 1.9}) {
    d.advance(t);
    d.tap(on_switch);
    EXPECT_EQ(v->Mixer_Switch->tag(), 1);
    EXPECT_EQ(d.audio().looping(), std::vector<std::string>{"Machine_1.mp3"});
  }
  d.advance(0.2);
  d.tap(on_switch);
  EXPECT_EQ(v->Mixer_Switch->tag(), 2);
  EXPECT_EQ(v->Step_CNT, Juice_View::kReopen);
  EXPECT_TRUE(d.audio().looping().empty());

  // The jug let go away from the glass goes back, and the cap on the table goes with it.
  Play_To(Juice_View::kPour);
  {
    Finger f(d, v);
    f.Down(v->Mixer_Jug->position() + Vec2(0, 70));
    ASSERT_TRUE(v->Tool_Active);
    EXPECT_TRUE(v->Loose_Cap->visible());
    EXPECT_FALSE(JV_STN->Settings_Btn->visible());
    f.Move_To({200, 700});
    f.Up();
    d.advance(0.25);
    EXPECT_TRUE(v->Mixer_Jug->visible());
    EXPECT_FALSE(v->Loose_Cap->visible());
    EXPECT_TRUE(JV_STN->Settings_Btn->visible());
    EXPECT_EQ(v->Step_CNT, Juice_View::kPour);
    EXPECT_EQ(Juice_Hint(d, 0.5).kind, Hint::Slide);
  }

  // While a popup is open nothing is picked up.
  PopupOpen = true;
  d.tap(v->Mixer_Jug->position() + Vec2(0, 70));
  EXPECT_FALSE(v->Tool_Active);
  PopupOpen = false;
}

}  // namespace
