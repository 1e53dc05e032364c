/*
 * Runs a cooking scene as a step machine: Step_CNT says which prop is live, and Tool_Entry_Exit
 * advances it and stages the props for the next step. Tool_Indication then turns touches on and
 * shows the hand hint. A touch reaches Scene_Touch_Began, which either turns the knob or puts a
 * prop into Tool_Cursor; drag moves then run the drop test of the current step. A successful test
 * turns touches off, plays its animation and schedules the next Tool_Entry_Exit, so the delays
 * have to outlast the animations they cover. Sprite tags record what has been used: -1 is unused,
 * and other values block a repeat.
 */
#include "levels/breakfast/Omlet_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Shared by the oil, the raw egg and the omelette, which lie on one another as children of the
// pan; it is not a layer position.
constexpr Vec2 kIn_Pan{452.27f, 170.34f};  // the middle of the pan, in the pan's picture
constexpr Vec2 kPraise_At{352.0f, 462.0f};
// The egg knocks on the pan's front rim (held over the pan, it does not drop down to the stove
// first), then rises over the pan's middle and cracks.
constexpr Vec2 kCrack_Start{350.0f, 440.0f};

}  // namespace

Omlet_View::Omlet_View() : Activity_Scene("Omlet_View", OMLTV_STN, OMLTV_Hand) {
  Config.Background = "ZoomViewOmletBg.png";
  Config.Step_Count = kDone;
  Config.Big_Burst_Z = 6;
  Config.End = Scene_End::Pop_Scene;
  // The bottle leaves to the left and the bowl comes in from there.
  Config.Swap.Out_By = {-1000.0f, 0.0f};
  // Relative moves, so they have to match the parked positions in Build_Scene: the bowl waits at x
  // -880 and comes to rest at 120.
  Config.Swap.In_By = {1000.0f, 0.0f};
}

// The hand and the STN() node are fetched after the base init has succeeded; z 9 puts them above
// the props, whose highest layer z is 2.
bool Omlet_View::init() {
  if (!Activity_Scene::init()) return false;
  Hand()->set_z(9);
  STN()->set_z(9);
  return true;
}

// Builds every prop up front, with those of later steps hidden, transparent, scaled to nothing or
// parked off to the left. The steps then just animate them, so a start value changed here also
// changes where the matching relative move ends.
bool Omlet_View::Build_Scene() {
  auto place = [this](const char* picture, Vec2 at, float scale, int z = 0) {
    Sprite* s = add(Sprite::make(picture), z);
    s->set_position(at);
    s->set_scale(scale);
    return s;
  };

  Stove = place("BMV_Stove.png", {360.11f, 329.06f}, Item_Scale + 0.2f);
  // Has no picture until Knob_Touched runs the flame frames on it.
  Stove_Flame = Stove->add(Sprite::make_empty());
  Stove_Flame->set_position(295.75f, 248.25f);
  Stove_Knob = Stove->add(Sprite::make("BMV_Stove_Off.png"));
  Stove_Knob->set_position(216.58f, 146.16f);

  Pan = place("BMV_Pan_Back.png", {284.16f, 474.13f}, Item_Scale + 0.2f);
  // These are children of the pan, so their position and scale are in the pan's space and are
  // multiplied by the pan's own scale.
  auto in_pan = [this](const char* picture) {
    Sprite* s = Pan->add(Sprite::make(picture), 1);
    s->set_position(kIn_Pan);
    return s;
  };
  Oil_Pool = in_pan("OMLTV_Oil_Anim_4.png");
  // Starts at nothing and grows to 0.7 while the bottle pours.
  Oil_Pool->set_scale(0.0f);
  Raw_Egg = in_pan("CCMV_Bowel_Egg.png");
  Raw_Egg->set_scale(0.7f);
  Raw_Egg->set_visible(false);
  Omelette = in_pan("OMLTV_OmletFinal.png");
  Omelette->set_scale(0.7f);
  // Transparent instead of hidden, because it appears through a fade while the raw egg fades out.
  Omelette->set_opacity(0);
  Pan_Front = Pan->add(Sprite::make("BMV_Pan_Up.png"), 1);
  Pan_Front->set_position(Pan->content_size().w * 0.5f, Pan->content_size().h * 0.5f);

  // Parked at x -900; the 1000 unit slide after the stove goes on brings it to x 100.
  Oil_Bottle = place("OMLTV_OilBottol_Thumb.png", {-900, 200}, Item_Scale);
  Oil_Bottle->set_visible(false);
  Egg_Crack = place("CCMV_Egg_Frame_1.png", {162, 322}, Item_Scale);
  Egg_Crack->set_visible(false);

  Egg_Bowl = place("CCMV_Bowel_Back_Thumb.png", {-880, 150}, Item_Scale);
  Egg_Bowl->set_visible(false);
  Bowl_Eggs[0] = Egg_Bowl->add(Sprite::make("CCMV_Egg_Thumb.png"));
  Bowl_Eggs[0]->set_position(117.83f, 190.33f);
  Bowl_Eggs[1] = Egg_Bowl->add(Sprite::make("CCMV_Egg_Thumb.png"));
  Bowl_Eggs[1]->set_position(226.16f, 190.66f);
  Sprite* bowl_front = Egg_Bowl->add(Sprite::make("CCMV_Bowel_Up_Thumb.png"));
  bowl_front->set_position(Egg_Bowl->content_size().w * 0.5f, Egg_Bowl->content_size().h * 0.5f);

  // An empty holder for the pouring frames, placed to fit the fixed pose that Oil_Action gives the
  // bottle.
  Oil_Pour = add(Sprite::make_empty(), 2);
  Oil_Pour->set_scale(Item_Scale);
  Oil_Pour->set_position(357, 538);

  auto fry = ParticleSystem::make("FFMV_Fry_Particls.plist");
  fry->set_position_type(ParticlePositionType::Grouped);
  fry->set_position(360, 445);
  // Stopped at once so that nothing fries yet; it starts when the oil step ends and stops with the
  // stove.
  fry->stop();
  Fry_Particle = add(std::move(fry), 1);
  return true;
}

// ---- steps ------------------------------------------------------------------------------------------

void Omlet_View::Tool_Entry_Exit() {
  // The switch looks at the step just finished, while Step_CNT already names the new one. The
  // first call goes from -1 to kStove_On and only schedules the hint.
  const int old = Step_CNT++;
  switch (old) {
    case -1:
      Schedule_Tool_Indication(0.6f);
      break;
    case kStove_On:
      Play_Effect("Tool_Exit.mp3");
      Oil_Bottle->set_visible(true);
      Oil_Bottle->run(act::back_out(act::move_by(0.5f, {1000.0f, 0.0f})));
      Schedule_Tool_Indication(0.6f);
      break;
    case kOil:
      Fry_Particle->start();
      // Sends the bottle out and the bowl in by the Config.Swap distances.
      Commom_Tool_Done(Oil_Bottle, Egg_Bowl);
      break;
    case kEgg:
      Play_Effect("Tool_Exit.mp3");
      Egg_Bowl->run(act::back_in(act::move_by(0.5f, {-1000.0f, 0.0f})));
      // The egg cooks into the omelette, which then puffs up a little.
      Oil_Pool->run(act::fade_to(3.0f, 0));
      Raw_Egg->run(act::fade_to(3.0f, 0));
      // Step_CNT is already kStove_Off here, but touches stay off from Egg_Action until this chain
      // calls Tool_Indication after 3.0 + 1.0 + 1.5 = 5.5 s. The stove therefore can't be switched
      // off before the omelette is done.
      Omelette->run(act::seq(act::fade_to(3.0f, 255), act::scale_to(1.0f, 0.8f), act::delay(1.5f),
                             act::call([this] { Tool_Indication(); })));
      break;
    case kStove_Off:
      Schedule_View_Done(1.5f);
      break;
    default:
      break;
  }
}

void Omlet_View::Tool_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  switch (Step_CNT) {
    case kStove_On:
    case kStove_Off:
      Touch_Enable();
      // Both stove steps tap the same place, about (290, 279) in the layer.
      if (hand) hand->TapEffect(Stove->position() + Vec2{-70.0f, -50.0f}, 0.15f, 0.5f, -1, -180);
      break;
    case kOil:
      Touch_Enable();
      if (hand)
        hand->OneWayMove(Oil_Bottle->position(), Pan->position() + Vec2{50.0f, 0.0f}, -180, 0.0f, 0.5f, -1);
      break;
    case kEgg:
      Touch_Enable();
      if (hand)
        // The egg hangs above the finger: the hand ends where the egg lies in the pan's middle.
        hand->OneWayMove(Egg_Bowl->position(), Pan->position() + Vec2{100.0f, -30.0f}, -180, 0.0f, 0.5f, -1);
      break;
    default:
      break;
  }
}

// ---- touches ----------------------------------------------------------------------------------------

void Omlet_View::Scene_Touch_Began(Vec2 at) {
  // The knob is a child of the stove, so its bounding box is in stove coordinates and the touch
  // has to be converted before the test.
  const Vec2 in_stove = Stove->to_node(to_world(at));
  if (Stove_Knob->bounding_box().contains(in_stove) && (Step_CNT == kStove_On || Step_CNT == kStove_Off)) {
    Knob_Touched();
    return;
  }
  // The bottle is hidden until its step and again until Tool_End shows it, so the visibility test
  // keeps it from being taken in between.
  if (Step_CNT == kOil && Oil_Bottle->visible() && Hit(Oil_Bottle, at)) {
    Click_Common_Action(Oil_Bottle, "OMLTV_OilBottol_Use.png", Touch_Point);
    Tool_Cursor->set_anchor({0.5f, 0.5f});
    return;
  }
  // The whole bowl is the touch area, which is easier to hit than the egg that is actually taken.
  if (Step_CNT == kEgg && Egg_Bowl->tag() == -1 && Egg_Bowl->visible() && Hit(Egg_Bowl, at)) {
    // The first egg stays in the bowl; the child takes the second.
    Click_Common_Action(Bowl_Eggs[1], "CCMV_Use_Egg.png", Touch_Point);
    // The anchor at the bottom middle lets the egg sit above the finger; Egg_Action tests the
    // middle of the bounding box, so the egg itself counts and not the finger.
    Tool_Cursor->set_anchor({0.5f, 0.0f});
  }
}

// Serves both stove steps. The knob's tag goes from -1 (untouched) to 1 (on) to 2 (off again), so
// each switch takes effect once and in that order. Touches go off first, which prevents a second
// tap from scheduling another step during the 0.5 s wait.
void Omlet_View::Knob_Touched() {
  Tap_Sound();
  Touch_Disable();
  BridgeClass::Vibrate(35);
  if (Step_CNT == kStove_On && Stove_Knob->tag() == -1) {
    Stove_Knob->set_tag(1);
    Stove_Knob->set_picture("BMV_Stove_on.png");
    Stove_Flame->set_visible(true);
    Stove_Flame->run(act::forever(act::animate(act::Frames{{"BMV_Flame_1.png", "BMV_Flame_2.png"}, 0.2f})));
  } else if (Step_CNT == kStove_Off && Stove_Knob->tag() == 1) {
    Fry_Particle->stop();
    Stove_Knob->set_tag(2);
    Stove_Knob->set_picture("BMV_Stove_Off.png");
    Stove_Flame->stop_all_actions();
    Stove_Flame->set_visible(false);
  }
  Schedule_Tool_Entry_Exit(0.5f);
}

void Omlet_View::Tool_Moved(Vec2 /*at*/) {
  if (Step_CNT == kOil) Oil_Action();
  if (Step_CNT == kEgg) Egg_Action();
}

void Omlet_View::Oil_Action() {
  // The bottle's spout: the upper left of what is held.
  const Rect box = Tool_Cursor->bounding_box();
  // A 50 by 70 box starting at the left edge and at half height. With the left edge at 240 and the
  // middle at y 460 it covers x 240 to 290 and y 460 to 530, which overlaps Oil_Spot (from x 250,
  // y 500) and starts the pour.
  const Rect spout{box.min_x(), box.center().y, 50.0f, 70.0f};
  if (Oil_Bottle->tag() != -1 || !spout.intersects(Oil_Spot)) return;
  Touch_Disable();
  Reset_Began();
  // Marks the oil as used, so later drag moves can't start a second pour.
  Oil_Bottle->set_tag(1);
  // A fixed pose wherever the drop happened, so the tilted bottle meets the stream at Oil_Pour.
  Tool_Cursor->set_position(465, 655);
  auto start_pouring = [this] {
    Effect_ID = Play_Effect("pour_liquid.mp3");
    Frame_Animation_WO_SOUND(Oil_Pour, 0.0f, 1, 2, "OMLTV_Oil_Frame_", -1, 0.15f);
    // Takes 2.0 s, the same as the pouring delay below, so the pool stops growing as the stream
    // ends.
    Oil_Pool->run(act::scale_to(2.0f, 0.7f));
  };
  auto stop_pouring = [this] {
    Oil_Pour->stop_all_actions();
    Oil_Pour->set_visible(false);
  };
  // The bottle goes back to its place when it is upright again (2.4 s), right after the praise.
  Tool_Cursor->run(act::seq(act::rotate_to(0.2f, -110.0f), act::call(start_pouring), act::delay(2.0f),
                            act::call(stop_pouring), act::rotate_to(0.2f, 0.0f),
                            act::call([this] { Tool_Done_Particle(kPraise_At); }),
                            act::call([this] { Tool_End(); })));
  // 2.4 s of pouring plus the 0.5 s return in Tool_End make 2.9 s; the extra 0.01 s lets the
  // bottle reappear before it is sent out. Advancing sooner than 2.4 s would also make Tool_End
  // pick the wrong prop, as it chooses by Step_CNT.
  Schedule_Tool_Entry_Exit(2.91f);
}

// The held egg is swapped for Egg_Crack, a separate sprite that plays the cracking. The cursor's
// tag guards against a second start while it runs.
void Omlet_View::Egg_Action() {
  if (Tool_Cursor->tag() != -1 || !Egg_Spot.contains(Tool_Cursor->bounding_box().center())) return;
  Reset_Began();
  Touch_Disable();
  Effect_ID = Play_Effect("Put_Sfx.mp3");
  Tool_Cursor->set_tag(1);
  Tool_Cursor->set_visible(false);
  Egg_Crack->set_picture("CCMV_Egg_Frame_1.png");
  Egg_Crack->set_position(kCrack_Start);
  Egg_Crack->set_visible(true);
  BridgeClass::Vibrate(35);
  // Two knocks on the pan's rim, the crack, and the egg drops out of its shell.
  Egg_Crack->run(act::seq(act::jump_by(0.5f, {0.0f, 0.0f}, 10.0f, 2),
                          act::call([this] { Egg_Crack->set_picture("CCMV_Egg_Frame_2.png"); }),
                          act::move_to(0.5f, {350.0f, 500.0f}), act::call([] { Play_Effect("add_egg.mp3"); }),
                          act::animate(act::numbered_frames("CCMV_Egg_Frame_", 3, 6, 0.2f)), act::delay(0.6f),
                          act::call([this] {
                            Egg_Crack->set_visible(false);
                            Egg_Crack->set_picture("CCMV_Egg_Frame_1.png");
                            Egg_Crack->set_position(kCrack_Start);
                            // The cursor is shared, so its guard is released once the crack is
                            // over; touches are still off at this point.
                            Tool_Cursor->set_tag(-1);
                            Raw_Egg->set_visible(true);
                            Tool_Done_Particle(kPraise_At);
                            Schedule_Tool_Entry_Exit(1.0f);
                          })));
}

void Omlet_View::Tool_End() {
  Tool_Cursor->stop_all_actions();
  // Other steps hold no prop, so nothing is sent back.
  Sprite* tool = Step_CNT == kOil ? Oil_Bottle : Step_CNT == kEgg ? Bowl_Eggs[1] : nullptr;
  if (tool) {
    Play_Effect("Tool_Exit.mp3");
    // The egg is a child of the bowl, so its place has to be converted to layer coordinates first.
    // The cursor travels for 0.5 s and hides just as the real prop, delayed by the same 0.5 s,
    // shows again.
    Tool_Cursor->run(act::seq(act::move_to(0.5f, Layer_Position(tool)), act::hide()));
    tool->run(act::seq(act::delay(0.5f), act::show()));
  }
  Reset_Began();
}

void Omlet_View::View_Done() { Burst_And_Pop(*this); }
