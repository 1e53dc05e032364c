/*
 * Drives a toilet close-up as a chain of numbered steps held in Step_CNT. Tool_Entry_Exit advances
 * the number and brings props in or out, then schedules Tool_Indication, which turns touch on and
 * shows the hand hint. Scene_Touch_Began matches a touch against both the step and a sprite's tag,
 * and either finishes the step there or starts a drag. Drags run through onTouchesMoved into
 * Charcter_Set_Action or Paper_Action, and those schedule the next Tool_Entry_Exit once the target
 * is reached. A drag released early goes to Tool_End, which leaves the piece somewhere it can be
 * picked up again.
 */
#include "levels/morning/Toiletzoom_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr int kPaperStep = 1;
constexpr Vec2 kStandAt{500, 350};
// In the bin's own space, not the layer's: the papers are children of Dust_Bin and drop from y 450
// to this point.
constexpr Vec2 kBinPaperRest{167, 200};

// Two such squares of side 50 overlap when their centres are less than 50 apart on both axes, so
// the side sets how close a drag must come.
Rect Square_Around(Vec2 c, float side) { return {c.x - side * 0.5f, c.y - side * 0.5f, side, side}; }

}  // namespace

Toiletzoom_View::Toiletzoom_View() : Activity_Scene("Toiletzoom_View", TOLTZV_STN, TOLTZV_Hand) {
  Config.Background = "TOLTZ_ToiletBg.png";
  Config.Step_Count = 4;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Pop_Scene;
  Config.Next_Scene_Delay = 2.0f;
}

bool Toiletzoom_View::Build_Scene() {
  auto place = [this](const char* picture, Vec2 at) {
    Sprite* s = add(Sprite::make(picture));
    s->set_position(at);
    s->set_scale(Item_Scale);
    return s;
  };
  Flush_Rope = place("TOLTZ_Rope.png", {450, 1170});
  Paper_Roll = place("TOLTZ_PaperRoll.png", {85, 668});
  // Never shown: its box is where the paper is torn off.
  Paper_Spot = place("TOLTZ_CleanPaper.png", {85, 668});
  Paper_Spot->set_visible(false);
  Toilet_Seat = place("TOLTZ_ToiletSeat.png", {376, 402});

  Dust_Bin = place("TOLTZ_DustbinBack.png", {1032, 66});
  Dust_Bin->set_visible(false);
  // As children of the bin, the papers slide in and out with it and need no moves of their own.
  // They stay hidden until one is thrown in.
  for (Sprite*& paper : Bin_Papers) {
    paper = Dust_Bin->add(Sprite::make("TOLTZ_UsedPapper.png"));
    paper->set_position(167, 450);
    paper->set_visible(false);
  }
  Bin_Front = Dust_Bin->add(Sprite::make("TOLTZ_DustbinFront.png"));
  const Size bin = Dust_Bin->content_size();
  Bin_Front->set_position(bin.w * 0.5f, bin.h * 0.5f);

  auto particle = [this](const char* file, Vec2 at) {
    auto p = ParticleSystem::make(file);
    p->set_position_type(ParticlePositionType::Grouped);
    p->set_position(at);
    p->stop();
    return add(std::move(p));
  };
  Flush_Particle = particle("FlushWater_Particls.plist", {378, 424});
  Toilet_Particle = particle("Toilet_particls.plist", {344, 394});

  Char_Seated = place("TOLTZ_Charcter_1.png", {402, 391});
  // Off-centre anchor: position() is a point 80 % across and 30 % up the picture, not its middle.
  // Code that needs the middle of the seated child therefore takes bounding_box().center().
  Char_Seated->set_anchor({0.8f, 0.3f});
  Char_Seated->set_visible(false);
  auto part = [](Sprite* parent, const std::string& picture, int z, Vec2 at) {
    Sprite* s = parent->add(Sprite::make(picture), z);
    s->set_position(at);
    return s;
  };
  part(Char_Seated, "TOLTZ_Charcter_2.png", -2, {358.67f, 986.09f});
  Char_Pupils = part(Char_Seated, "TOLTZ_Charcter_3.png", -1, Eye_Boxes::Toilet.Rest);
  Char_Eyelids = part(Char_Seated, "TOLTZ_Charcter_4.png", 1, {358.67f, 989.43f});
  Char_Mouth = part(Char_Seated, "TOLTZ_Charcter_5.png", 1, {347.0f, 881.09f});
  Char_Mouth->set_rotation(5.0f);
  Char_Eyelids->run(Blink_Loop());

  // Starts 500 to the right of kStandAt, so the walk-in's move_by of -500 ends exactly there (1000
  // to 500, y 350).
  Char_Standing = place("SLPV_Charcter_5_1.png", {1000, 350});
  Char_Standing->set_visible(false);
  part(Char_Standing, "WKP_Charcter_5_2.png", -2, {333.33f, 967.83f});
  part(Char_Standing, "WKP_Charcter_5_3.png", -1, {331.67f, 957.83f});
  part(Char_Standing, "WKP_Charcter_5_4.png", 1, {331.67f, 969.49f})->run(Blink_Loop());
  part(Char_Standing, "WKP_Charcter_5_5.png", 1, {338.33f, 867.83f});

  schedule_update();
  // The walk-in comes first, before the numbered steps.
  Step_CNT = 100;
  return true;
}

// The paper is held by its middle, so the spinning used sheet turns in place and the box centre
// tested by Paper_Action does not swing around.
Vec2 Toiletzoom_View::Cursor_Anchor(int step) {
  return step == kPaperStep ? Vec2{0.5f, 0.5f} : Activity_Scene::Cursor_Anchor(step);
}

// The step number goes up before the switch, so code that jumps to a step must store one less: 100
// leads to kWalkIn (101), and the -1 set on seating leads to step 0.
void Toiletzoom_View::Tool_Entry_Exit() {
  ++Step_CNT;
  switch (Step_CNT) {
    case kWalkIn:
      // Touch stays off until Tool_Indication runs at 0.6 s, just after the 0.5 s slide, so the
      // child cannot be dragged while the move is still driving its position.
      Touch_Disable();
      Play_Effect("Tool_Exit.mp3");
      Char_Standing->set_visible(true);
      Char_Standing->run(act::back_out(act::move_by(0.5f, {-500, 0})));
      Schedule_Tool_Indication(0.6f);
      break;
    case 0:
      Touch_Disable();
      Schedule_Tool_Indication(0.0f);
      break;
    case kPaperStep:
      // This pulse keeps running through the paper and flush steps, until the last tap stops it.
      Char_Seated->run(Pulse_Loop(0.5f, Item_Scale - 0.005f, Item_Scale));
      Play_Effect("Tool_Exit.mp3");
      Dust_Bin->set_visible(true);
      Dust_Bin->run(act::back_out(act::move_by(0.5f, {-500, 0})));
      Schedule_Tool_Indication(0.6f);
      break;
    case 2:
      Toilet_Particle->stop();
      Play_Effect("Tool_Exit.mp3");
      Dust_Bin->run(act::seq(act::back_in(act::move_by(0.5f, {500, 0})), act::hide()));
      Schedule_Tool_Indication(0.6f);
      break;
    case 3:
      Schedule_Tool_Indication(0.5f);
      break;
    case 4:
      // The standing figure was parked at (273, 506) when the child sat down, so it appears by the
      // toilet and moves from there to kStandAt.
      Char_Seated->set_visible(false);
      Play_Effect("Tool_Exit.mp3");
      Char_Standing->set_visible(true);
      Char_Standing->run(act::together(act::move_to(0.5f, kStandAt), act::scale_to(0.5f, Item_Scale)));
      Schedule_View_Done(1.5f);
      break;
    default:
      break;
  }
}

// Also called directly after the first seat tap, to turn touch back on and repeat the hint without
// changing the step. The hand may be null, so touch is enabled before it is checked.
void Toiletzoom_View::Tool_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  auto enable = [this] { Touch_Enable(); };
  switch (Step_CNT) {
    case kWalkIn:
      enable();
      // The hand slides to the spot where the child sits down (the middle of the seated pose),
      // so a child who follows it exactly gets there.
      if (hand)
        hand->OneWayMove(Char_Standing->position(), Char_Seated->bounding_box().center(), -180, 0.0f, 0.5f,
                         -1);
      break;
    case 0:
    case 3:
      enable();
      if (hand) hand->TapEffect(Char_Seated->position() + Vec2{-125, 125}, 0.15f, 0.5f, -1, -180);
      break;
    case kPaperStep: {
      enable();
      // Points at whatever must be picked up next: the used sheet where it lies, or else the roll.
      const Vec2 paper = Paper_Used ? Tool_Cursor->position() : Paper_Spot->position();
      if (hand) hand->Arrow1Indi(paper + Vec2{0, 100}, 0.0f, 0.5f, 180.0f, -1, false);
      break;
    }
    case 2:
      enable();
      if (hand) hand->Arrow1Indi(Flush_Rope->position() + Vec2{0, -365}, 0.0f, 0.5f, 0.0f, -1, false);
      break;
    default:
      break;
  }
}

// Shows where to carry the paper: to the child while it is clean, to the bin once used. The other
// steps just have their hints hidden.
void Toiletzoom_View::Tap_Indication() {
  Hide_Hint_Parts();
  if (Step_CNT != kPaperStep) return;
  Hand_Indication* hand = Hand();
  if (!hand) return;
  if (Paper_Used) {
    hand->Arrow1Indi(Dust_Bin->position() + Vec2{0, 180}, 0.0f, 0.5f, 180.0f, -1, false);
  } else {
    hand->Arrow1Indi(Char_Seated->position() + Vec2{40, 0}, 0.0f, 0.5f, 270.0f, -1, true);
  }
}

void Toiletzoom_View::Hop(Sprite* s) {
  s->set_scale(Item_Scale - 0.01f);
  s->run(act::scale_to(0.1f, Item_Scale));
}

// Tags act as locks beside the step number. On the seated child, -1 means not seated yet, 1 ready
// for the two taps, 2 finished and waiting to get up, 3 up. The rope and the roll take touches
// while their tag is -1.
void Toiletzoom_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT == kWalkIn && Char_Standing->visible() && Char_Standing->tag() == -1 &&
      Hit(Char_Standing, at)) {
    // The child itself is dragged.
    Tap_Sound();
    // The child is not Tool_Cursor, so the drag is switched on by hand here; onTouchesMoved then
    // moves Char_Standing itself.
    Tool_Active = true;
    if (Setting_Panel* hud = STN()) hud->Hide_All_Btn();
    Char_Standing->set_position(Touch_Point);
    return;
  }
  if (Step_CNT == 0 && Char_Seated->tag() == 1 && Hit(Char_Seated, at)) {
    Char_Mouth->set_picture("TOLTZ_Charcter_51.png");
    Tap_Sound();
    BridgeClass::Vibrate(25);
    Touch_Disable();
    ++Seat_Taps;
    // The first tap keeps tag 1, so a second one still counts; touch returns after 1.1 s (0.1 +
    // 1.0) through Tool_Indication. The second tap sets tag 2, which closes this branch, and touch
    // stays off while the 1.2 s wobble plays and the next step waits its 2.5 s.
    if (Seat_Taps == 1) {
      Char_Seated->set_picture("TOLTZ_Charcter_11.png");
      Char_Seated->set_scale(Item_Scale - 0.01f);
      Char_Seated->run(act::seq(act::scale_to(0.1f, Item_Scale), act::delay(1.0f), act::call([this] {
                                  Toilet_Particle->restart();
                                  Tool_Indication();
                                })));
    } else {
      Char_Seated->set_tag(2);
      Char_Seated->run(
          act::repeat(act::seq(act::scale_to(0.3f, Item_Scale - 0.01f), act::scale_to(0.3f, Item_Scale)), 2));
      Schedule_Tool_Entry_Exit(2.5f);
    }
    return;
  }
  if (Step_CNT == kPaperStep && !Paper_Spot->visible() && Paper_Spot->tag() == -1 && !Paper_Used &&
      Hit(Paper_Spot, at)) {
    Click_Common_Action(Paper_Spot, "TOLTZ_CleanPaper.png", Touch_Point);
    return;
  }
  // A used sheet dropped earlier is picked up from the floor, still used, so it needs no second
  // wipe.
  if (Step_CNT == kPaperStep && Paper_Used && Tool_Cursor->visible() && Hit(Tool_Cursor, at)) {
    Click_Common_Action(Tool_Cursor, "TOLTZ_UsedPapper.png", Touch_Point);
    return;
  }
  if (Step_CNT == 2 && Flush_Rope->tag() == -1 && Hit(Flush_Rope, at)) {
    Tap_Sound();
    BridgeClass::Vibrate(35);
    Touch_Disable();
    Flush_Particle->restart();
    Flush_Particle->run(act::seq(act::delay(3.0f), act::call([this] { Flush_Particle->stop(); })));
    Play_Effect("Toilet_water.mp3");
    // The rope jumps down 100 at once and glides back over 3 s. The water stops and the next step
    // is due at the same 3 s mark, so change these times together.
    Flush_Rope->set_position(Flush_Rope->position() + Vec2{0, -100});
    Flush_Rope->run(act::move_by(3.0f, {0, 100}));
    ++Flush_Count;
    Flush_Rope->set_tag(1);
    Schedule_Tool_Entry_Exit(3.0f);
    return;
  }
  if (Step_CNT == 3 && Char_Seated->tag() == 2 && Hit(Char_Seated, at)) {
    Tap_Sound();
    BridgeClass::Vibrate(25);
    Touch_Disable();
    // The pulse must stop before Hop, as both drive the scale; Hop then ends at exactly
    // Item_Scale, wherever the pulse was cut off.
    Char_Seated->stop_all_actions();
    Char_Seated->set_tag(3);
    Char_Seated->set_picture("TOLTZ_Charcter_1.png");
    Char_Mouth->set_picture("TOLTZ_Charcter_5.png");
    Hop(Char_Seated);
    Schedule_Tool_Entry_Exit(0.5f);
  }
}

void Toiletzoom_View::onTouchesMoved(const Touch& touch) {
  // The eyes follow this move first: the move that seats the child puts them back at rest, and
  // input is off from then on, so no lifted finger would bring them back.
  Eye_Rotation(touch);
  Activity_Scene::onTouchesMoved(touch);
  if (Tool_Active) {
    if (Step_CNT == kPaperStep) {
      Paper_Action();
    } else if (Step_CNT == kWalkIn) {
      // Moved before the test, so Charcter_Set_Action judges this move's position and not the
      // previous one.
      Char_Standing->set_position(Touch_Point);
      Charcter_Set_Action();
    }
  }
}

void Toiletzoom_View::onTouchesEnded(const Touch& touch) {
  Eye_Rest(Char_Pupils, Eye_Boxes::Toilet);
  Activity_Scene::onTouchesEnded(touch);
}

void Toiletzoom_View::Eye_Rotation(const Touch& touch) {
  ::Eye_Rotation(Char_Pupils, touch, Eye_Boxes::Toilet);
}

// Seats the child once the middles of the two poses are less than 50 apart on both axes. The
// seated sprite is still hidden, but its box serves as the target. Its tag leaves -1 here, so this
// cannot run twice.
void Toiletzoom_View::Charcter_Set_Action() {
  if (Char_Seated->tag() != -1) return;
  const Rect walker = Square_Around(Char_Standing->bounding_box().center(), 50.0f);
  const Rect seat = Square_Around(Char_Seated->bounding_box().center(), 50.0f);
  if (!walker.intersects(seat)) return;
  Eye_Rest(Char_Pupils, Eye_Boxes::Toilet);
  Reset_Began();
  Touch_Disable();
  Char_Standing->set_visible(false);
  Char_Standing->set_scale(Item_Scale);
  Char_Standing->set_position(273, 506);
  Char_Seated->set_visible(true);
  Char_Seated->set_tag(1);
  Tool_Done_Particle({282, 492});
  // No touch branch matches -1, so nothing reacts until Tool_Entry_Exit raises it to 0 a second
  // later.
  Step_CNT = -1;
  run(act::seq(act::delay(0.5f), act::call([] { Play_Effect("Baby_Happy_1.mp3"); })));
  Schedule_Tool_Entry_Exit(1.0f);
}

// Works in two phases told apart by Paper_Used: a clean sheet must meet Wipe_Area, then the used
// one must meet Bin_Opening. With the 40-wide square, a wipe counts when the sheet's centre lies
// between x 230 and 420 and y 350 and 450.
void Toiletzoom_View::Paper_Action() {
  const Rect paper = Square_Around(Tool_Cursor->bounding_box().center(), 40.0f);
  if (!Paper_Used) {
    if (!paper.intersects(Wipe_Area)) return;
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    Tool_Cursor->set_picture("TOLTZ_UsedPapper.png");
    Tool_Cursor->run(act::forever(act::rotate_by(2.0f, 360.0f)));
    Effect_ID = Play_Effect("Mask.mp3");
    // Set before Tap_Indication, which reads it to move the hint from the child to the bin.
    Paper_Used = true;
    Tap_Indication();
    return;
  }
  if (!paper.intersects(Bin_Opening) || Papers_Binned >= 3) return;
  Paper_Used = false;
  ++Papers_Binned;
  Reset_Began();
  BridgeClass::Vibrate(25);
  Tool_Cursor->stop_all_actions();
  Tool_Cursor->set_visible(false);
  Effect_ID = Play_Effect("Tool_Exit.mp3");
  // The count has already gone up, so the first sheet takes index 0; the check for 3 above keeps
  // the index within Bin_Papers.
  Sprite* binned = Bin_Papers[static_cast<std::size_t>(Papers_Binned - 1)];
  binned->set_visible(true);
  binned->run(act::together(act::rotate_by(0.5f, 360.0f), act::move_to(0.5f, kBinPaperRest)));
  if (Papers_Binned == 1) {
    // Closes the roll: Scene_Touch_Began needs tag -1 there, and touch is still on during the
    // second before the next step. The burst waits 0.5 s for the sheet to land.
    Paper_Spot->set_tag(1);
    const Vec2 burst = Dust_Bin->position() + Vec2{0, 25};
    run(act::seq(act::delay(0.5f), act::call([this, burst] { Tool_Done_Particle(burst); })));
    Schedule_Tool_Entry_Exit(1.0f);
  } else {
    Tool_Indication();
  }
}

void Toiletzoom_View::Tool_End() {
  // Ends the used sheet's endless spin, which would otherwise go on while it lies on the floor.
  Tool_Cursor->stop_all_actions();
  if (Step_CNT == kPaperStep && !Paper_Used) {
    // A clean paper goes back onto the roll.
    Play_Effect("Tool_Exit.mp3");
    Tool_Cursor->run(act::seq(act::move_to(0.5f, Paper_Spot->position()), act::hide()));
  } else if (Step_CNT == kPaperStep && Paper_Used) {
    // A used paper falls to the floor, to be picked up again.
    Tool_Cursor->run(act::move_to(0.5f, {Tool_Cursor->x(), 50.0f}));
  } else if (Step_CNT == kWalkIn) {
    // Slightly longer than the 0.25 s walk back to kStandAt.
    Touch_Duration(0.26f);
    Play_Effect("Tool_Exit.mp3");
    Char_Standing->run(act::move_to(0.25f, kStandAt));
  }
  Reset_Began();
}
