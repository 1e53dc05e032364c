/*
 * Plays a bedtime scene as a chain of steps: packing toys, swatting mosquitoes, laying and pulling
 * up a blanket, putting a child to bed, drawing a curtain and starting a radio. Tool_Entry_Exit
 * advances Step_CNT and brings in the props, then Tool_Indication turns touches on and shows the
 * hint. A touch reaches the step's handler through Scene_Touch_Began, or through Tool_Moved while
 * something is carried, and the handler that finishes a step schedules the next Tool_Entry_Exit.
 * Sprite tags are the shared record of progress: -1 means still waiting, and a positive tag stops
 * the same item from counting twice.
 */
#include "levels/bedtime/Sleeping_View.h"

#include <cstdio>
#include <vector>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Index i belongs to picture i + 1 here and in the two basket tables, so the three must keep the
// same order.
constexpr Vec2 kFloorToyAt[Sleeping_View::kToyCount] = {
    {274, 610}, {144, 578}, {246, 487}, {102, 450}, {362, 484}};
// In the basket's own coordinates: where a toy waits above the basket, and where it comes to rest.
constexpr Vec2 kBasketToyAt[Sleeping_View::kToyCount] = {
    {300, 400}, {300, 400}, {200, 400}, {400, 400}, {300, 400}};
// Toys fall straight down from their waiting places: the third goes from (200, 400) to (200, 220).
// The fifth stops at y 300, above the first two, which rest at y 200 in the same column.
constexpr Vec2 kBasketTargets[Sleeping_View::kToyCount] = {
    {300, 200}, {300, 200}, {200, 220}, {400, 220}, {300, 300}};
constexpr Vec2 kMosquitoAt[Sleeping_View::kMosquitoCount] = {{554, 586}, {554, 293}, {22, 398}};
// The carried toy hops into the basket before the one inside drops down.
constexpr Vec2 kIntoBasket{329.0f, 154.0f};
constexpr Vec2 kCurtainBurst{200.0f, 907.0f};

// One leg of a mosquito's flight: the picture faces left, so it is flipped to fly to the right.
struct Leg {
  int flip;  // -1 leave as it is, 0 off, 1 on (before the leg)
  Vec2 to;
  // A negative time marks a leg without a move, so only its flip is applied.
  float time;
};
const std::vector<Leg> kFlights[Sleeping_View::kMosquitoCount] = {
    {{-1, {161, 875}, 2.0f},
     {1, {560, 850}, 2.5f},
     {0, {111, 512}, 1.9f},
     {1, {388, 791}, 1.5f},
     {0, {}, -1.0f}},
    {{-1, {78, 320}, 2.5f},
     {1, {312, 489}, 3.0f},
     {0, {88, 483}, 2.5f},
     {1, {572, 812}, 2.0f},
     {0, {}, -1.0f}},
    {{1, {515, 624}, 3.0f}, {0, {41, 686}, 3.0f}, {1, {563, 229}, 2.5f}, {0, {74, 183}, 2.0f}},
};

}  // namespace

Sleeping_View::Sleeping_View() : Activity_Scene("Sleeping_View", SLPNGV_STN, SLPNGV_Hand) {
  Config.Direction = 2;
  Config.Background = "SLPNGV_SleepingBg.png";
  Config.Step_Count = kEnd;
  Config.First_Step_Delay = 1.0f;
  Config.Tool_Flies_Back = true;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Level_Complete;
}

bool Sleeping_View::init() {
  Toy_Index = 1;
  Toys_Packed = 0;
  Mosquitoes_Killed = 0;
  // Matches WKP_BlanketAnim_5.png, the picture Build_Scene gives the blanket; Blanket_Touched
  // counts down from here, so the two must change together.
  Blanket_Frame = 5;
  if (!Activity_Scene::init()) return false;
  Tool_Cursor->set_anchor({0.5f, 0.5f});
  // The notes come out of the radio, leaning to the left.
  auto notes = ParticleSystem::make("SLPNGV_Music_Notes_Particle.plist");
  // The same point as Bed_Radio in Build_Scene; if the radio moves, this has to move with it.
  notes->set_position(544, 467);
  notes->set_scale(-1.0f, 1.0f);
  notes->set_position_type(ParticlePositionType::Grouped);
  // Kept silent until Radio_Touched restarts it.
  notes->stop();
  Music_Particle = add(std::move(notes));
  schedule_update();
  return true;
}

// Adds the four face parts as children of the body, so they move, scale and hide with it. part_at
// is in the body's own coordinates, and part i uses picture i + 2, which makes i == 2 picture 4,
// the eyelids. They are returned so that the caller can stop the blinking later; only the
// sleeper's are kept.
Sprite* Sleeping_View::Rig(Sprite* body, const char* part_format, const std::array<Vec2, 4>& part_at) {
  // Eye whites and pupils behind the eye openings, eyelids and mouth on top.
  static constexpr int kPartZ[4] = {-2, -1, 1, 1};
  Sprite* eyelids = nullptr;
  for (int i = 0; i < 4; ++i) {
    Sprite* part = body->add(Sprite::make(Numbered(part_format, i + 2)), kPartZ[i]);
    part->set_position(part_at[i]);
    if (i == 2) eyelids = part;
  }
  eyelids->run(Blink_Loop());
  return eyelids;
}

bool Sleeping_View::Build_Scene() {
  auto place = [this](const std::string& picture, Vec2 at, float scale, int z = 0) {
    Sprite* s = add(Sprite::make(picture), z);
    s->set_position(at);
    s->set_scale(scale);
    return s;
  };
  // Lies at z 1, over the room's z 0 sprites, and stays transparent until Radio_Touched fades it
  // in.
  Night_Shade = place("SLPNGV_LightOffBg.png", {320, 568}, 1.0f, 1);
  Night_Shade->set_opacity(0);

  Char_InBed = place("WKP_Charcter_1_1.png", {263, 536}, Item_Scale);
  Char_InBed->set_visible(false);
  Sleeper_Eyelids = Rig(Char_InBed, "WKP_Charcter_1_%d.png",
                        {{{742.5f, 279.83f}, {730.83f, 278.16f}, {740.83f, 281.5f}, {667.5f, 259.83f}}});
  // Hidden until BlanketSet_Action lays it, but its position already serves as the target of the
  // hint in Tap_Indication.
  Bed_Blanket = place("WKP_BlanketAnim_5.png", {137, 434}, 1.0f);
  Bed_Blanket->set_visible(false);
  Bed_Curtain = place("SLPNGV_Curtain_1.png", {108, 934}, Item_Scale);
  Bed_Lamp = place("SLPNGV_Light.png", {521, 1033}, Item_Scale);
  Bed_Radio = place("SLPNGV_Radio_Off.png", {544, 467}, Item_Scale);
  for (int i = 0; i < kToyCount; ++i)
    Floor_Toys[i] = place(Numbered("SLPNGV_Toy_%d.png", i + 1), kFloorToyAt[i], Item_Scale);

  // Starts below the screen; the kToys step lifts it by 1000, to y 232, and the kMosquitoes step
  // takes it down by the same amount.
  Toy_Basket = place("SLPNGV_BasketBack.png", {327, -768}, Item_Scale);
  Toy_Basket->set_visible(false);
  // These are second copies of the floor toys, children of the basket so that they travel with it.
  // Each appears only once its floor twin has been packed.
  for (int i = 0; i < kToyCount; ++i) {
    Basket_Toys[i] = Toy_Basket->add(Sprite::make(Numbered("SLPNGV_Toy_%d.png", i + 1)));
    Basket_Toys[i]->set_position(kBasketToyAt[i]);
    Basket_Toys[i]->set_visible(false);
  }
  Basket_Front = Toy_Basket->add(Sprite::make("SLPNGV_BasketUp.png"));
  // Half of its own size as position, with a centred anchor, puts the picture's lower left corner
  // on the basket's origin.
  Basket_Front->set_position(Basket_Front->content_size().w * 0.5f, Basket_Front->content_size().h * 0.5f);

  // Scale 0 keeps them unseen until Start_Mosquitoes gives them their size.
  for (int i = 0; i < kMosquitoCount; ++i)
    Mosquitoes[i] = place("SLPNGV_Mosquito_2.png", kMosquitoAt[i], 0.0f, 2);

  Carrier_Hand = place("SLPNGV_Hand.png", {Max_Gap_WIDTH + 1480.0f, 130.0f}, Item_Scale);
  Carrier_Hand->set_visible(false);
  Blanket_Thumb = place("SLPNGV_BlanketThumb.png", {Max_Gap_WIDTH + 1385.0f, 150.0f}, Item_Scale);
  Blanket_Thumb->set_visible(false);

  Char_Standing = place("SLPV_Charcter_5_1.png", {-860, 245}, Item_Scale - 0.2f);
  Char_Standing->set_visible(false);
  Rig(Char_Standing, "WKP_Charcter_5_%d.png",
      {{{333.33f, 967.83f}, {331.67f, 957.83f}, {331.67f, 969.49f}, {338.33f, 867.83f}}});
  return true;
}

// ---- steps ------------------------------------------------------------------------------------------

void Sleeping_View::Tool_Entry_Exit() {
  // The increment comes before the switch, so a handler that sets Step_CNT by hand must set the
  // number before the step it wants.
  ++Step_CNT;
  switch (Step_CNT) {
    case kToys:
      // Touches stay off while the basket rises for 0.75 s; Tool_Indication turns them on again at
      // 1.0 s.
      Touch_Disable();
      Play_Effect("Tool_Exit.mp3");
      Toy_Basket->set_visible(true);
      Toy_Basket->run(act::back_out(act::move_by(0.75f, {0.0f, 1000.0f})));
      Schedule_Tool_Indication(1.0f);
      break;
    case kMosquitoes:
      Play_Effect("Tool_Exit.mp3");
      Toy_Basket->run(act::seq(act::back_in(act::move_by(0.75f, {0.0f, -1000.0f})), act::hide()));
      // The 0.75 s of the basket's exit plus a pause of half a second, 1.25 s in all.
      schedule_once("Mosquitoes", 0.75f + 0.5f, [this] { Start_Mosquitoes(); });
      break;
    case kBlanket:
      Play_Effect("Tool_Exit.mp3");
      // Both move by the same amount in the same time, so the thumb keeps its offset of 95 to the
      // left of the hand.
      for (Sprite* s : {Carrier_Hand, Blanket_Thumb}) {
        s->set_visible(true);
        s->run(act::back_out(act::move_by(0.75f, {-1000.0f, 0.0f})));
      }
      Schedule_Tool_Indication(1.0f);
      break;
    case kChild:
      Play_Effect("Tool_Exit.mp3");
      Carrier_Hand->run(act::seq(act::back_in(act::move_by(0.75f, {1000.0f, 0.0f})), act::hide()));
      Char_Standing->run(act::seq(act::delay(0.75f), act::call([] { Play_Effect("Tool_Exit.mp3"); }),
                                  act::show(), act::move_by(0.75f, {1000.0f, 0.0f})));
      // The child waits 0.75 s for the hand to leave and then walks in for 0.75 s, arriving at 1.5
      // s, just before the hint.
      Schedule_Tool_Indication(1.6f);
      break;
    case kCurtain:
    case kBlanketUp:
    case kRadio:
      Schedule_Tool_Indication(0.5f);
      break;
    case kEnd:
      // The lullaby plays twice; then the radio falls quiet and the level is done.
      schedule_once("Radio_Off", 9.0f, [this] {
        Bed_Radio->stop_all_actions();
        Music_Particle->stop();
        Schedule_View_Done(2.0f);
      });
      break;
    default:
      break;
  }
}

// Gives the lowest-numbered toy not yet packed, or null when all are in the basket, so the hint
// moves on as toys are put away.
Sprite* Sleeping_View::First_Toy() const {
  for (Sprite* s : Floor_Toys)
    if (s->tag() == -1) return s;
  return nullptr;
}

// Turns touches on for the current step and points at what to touch first. A missing hand must not
// end the method early, because Touch_Enable has to run even when there is no hint to show.
// kMosquitoes has no case: Start_Mosquitoes turns touches on itself.
void Sleeping_View::Tool_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  auto arrow = [hand](Vec2 at, float rotation = 180.0f) {
    if (hand) hand->Arrow1Indi(at, 0.0f, 0.5f, rotation, -1, false);
  };
  switch (Step_CNT) {
    case kToys:
      Touch_Enable();
      if (Sprite* toy = First_Toy()) arrow(toy->position() + Vec2{0, 100});
      break;
    case kBlanket:
      Touch_Enable();
      arrow(Blanket_Thumb->position() + Vec2{0, 100});
      break;
    case kCurtain:
      // From below the curtain, pointing up at its hem.
      Touch_Enable();
      arrow(Bed_Curtain->position() + Vec2{120, -150}, 0.0f);
      break;
    case kBlanketUp:
      Touch_Enable();
      if (hand) hand->TapEffect(Bed_Blanket->position() + Vec2{0, 75}, 0.15f, 0.5f, -1, -180);
      break;
    case kRadio:
      Touch_Enable();
      arrow(Bed_Radio->position() + Vec2{0, 100});
      break;
    case kChild:
      Touch_Enable();
      if (hand) hand->OneWayMove(Char_Standing->position(), Char_InBed->position(), -180, 0.0f, 0.5f, -1);
      break;
    default:
      break;
  }
}

// Points at the place where the carried item belongs. Nothing but the hint happens here, so a
// missing hand simply ends it.
void Sleeping_View::Tap_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (!hand) return;
  if (Step_CNT == kToys) {
    hand->Arrow1Indi(Toy_Basket->position() + Vec2{0, 180}, 0.0f, 0.5f, 180.0f, -1, false);
  } else if (Step_CNT == kBlanket) {
    // The blanket on the bed is not shown yet: the arrow points at where it will lie.
    hand->Arrow1Indi(Bed_Blanket->position() + Vec2{-50, 50}, 0.0f, 0.5f, 180.0f, -1, false);
  }
}

// ---- touches ----------------------------------------------------------------------------------------

Sprite* Sleeping_View::Step_Tool(int step) {
  // Toy_Index counts from 1 and is set by the last toy touched; the range check guards the array
  // access.
  if (step == kToys) return (Toy_Index >= 1 && Toy_Index <= kToyCount) ? Floor_Toys[Toy_Index - 1] : nullptr;
  if (step == kBlanket) return Blanket_Thumb;
  return nullptr;
}

// A toy is held by its bottom centre, so the picture stands wholly above the carried point. The
// blanket is held by its middle, the point BlanketSet_Action measures from.
Vec2 Sleeping_View::Cursor_Anchor(int step) { return step == kBlanket ? Vec2{0.5f, 0.5f} : Vec2{0.5f, 0.0f}; }

Vec2 Sleeping_View::Carry_Point(Vec2 at) {
  // A toy is held a little above the finger, where the child can see it.
  return Step_CNT == kToys ? at + Vec2{0, 30} : at;
}

// Each branch checks the step, the tag and the hit, so an item already dealt with, or one from
// another step, does not answer. Where toys overlap, the lower-numbered one is taken.
void Sleeping_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT == kToys) {
    for (int i = 0; i < kToyCount; ++i) {
      Sprite* toy = Floor_Toys[i];
      if (toy->tag() != -1 || !toy->visible() || !Hit(toy, at)) continue;
      // Set before Click_Common_Action because Step_Tool and Dustbin_Action find the carried toy
      // through it.
      Toy_Index = i + 1;
      Click_Common_Action(toy, Numbered("SLPNGV_Toy_%d.png", Toy_Index), Touch_Point);
      return;
    }
  }
  if (Step_CNT == kMosquitoes) {
    for (Sprite* m : Mosquitoes) {
      if (m->tag() == -1 && Hit(m, at)) {
        Mosquito_Touched(m);
        return;
      }
    }
  }
  if (Step_CNT == kBlanket && Blanket_Thumb->visible() && Blanket_Thumb->tag() == -1 &&
      Hit(Blanket_Thumb, at)) {
    Click_Common_Action(Blanket_Thumb, "SLPNGV_BlanketThumb.png", Touch_Point);
    return;
  }
  if (Step_CNT == kChild && Char_Standing->visible() && Char_Standing->tag() == -1 &&
      Hit(Char_Standing, at)) {
    // The child is dragged itself, not through the cursor.
    Tap_Sound();
    // This drag does not go through Click_Common_Action, so the flag and the hiding of the HUD
    // buttons are handled here.
    Tool_Active = true;
    if (Setting_Panel* hud = STN()) hud->Hide_All_Btn();
    Char_Standing->set_position(Touch_Point);
    return;
  }
  if (Step_CNT == kCurtain && Bed_Curtain->tag() == -1 && Hit(Bed_Curtain, at)) {
    Curtain_Touched();
    return;
  }
  // Tag 1 is given by BlanketSet_Action, so the blanket can be pulled up only after it has been
  // laid; tag 2 ends the tapping.
  if (Step_CNT == kBlanketUp && Bed_Blanket->tag() == 1 && Hit(Bed_Blanket, at)) {
    Blanket_Touched();
    return;
  }
  if (Step_CNT == kRadio && Bed_Radio->tag() == -1 && Hit(Bed_Radio, at)) Radio_Touched();
}

void Sleeping_View::Mosquito_Touched(Sprite* mosquito) {
  Tap_Sound();
  Touch_Duration(1.0f);
  Play_Effect("Kill_Insect.mp3");
  BridgeClass::Vibrate(35);
  ++Mosquitoes_Killed;
  // The endless flight and wing frames must stop first, or the flight's moves would compete with
  // the fall.
  mosquito->stop_all_actions();
  mosquito->set_tag(1);
  mosquito->run(act::together(act::move_to(1.0f, {mosquito->x(), -200.0f}), act::rotate_by(1.0f, 360.0f),
                              act::fade_out(1.0f)));
  // The 1.5 s let the last fall, which takes 1.0 s, finish before the next step.
  if (Mosquitoes_Killed == kMosquitoCount) Schedule_Tool_Entry_Exit(1.5f);
}

void Sleeping_View::Curtain_Touched() {
  Tap_Sound();
  Play_Effect("curtain_effect_sound.mp3");
  Touch_Disable();
  Bed_Curtain->set_tag(1);
  BridgeClass::Vibrate(35);
  Frame_Animation_WO_SOUND(Bed_Curtain, 0.0f, 2, 6, "SLPNGV_Curtain_", 1, 0.15f);
  // The burst comes 1 s after the tap and the next step 1 s after that. Touches stay off until
  // that step's hint turns them on.
  schedule_once("Curtain_Done", 1.0f, [this] {
    Tool_Done_Particle(kCurtainBurst);
    Schedule_Tool_Entry_Exit(1.0f);
  });
}

void Sleeping_View::Blanket_Touched() {
  Tap_Sound();
  Touch_Duration(0.5f);
  BridgeClass::Vibrate(35);
  // Each tap shows the next lower picture, 5 to 4, 3, 2 and 1, so four taps finish the step; the
  // first three only bring the hint back.
  --Blanket_Frame;
  Bed_Blanket->set_picture(Numbered("WKP_BlanketAnim_%d.png", Blanket_Frame));
  if (Blanket_Frame != 1) {
    Schedule_Tool_Indication(0.5f);
    return;
  }
  Bed_Blanket->set_tag(2);
  Tool_Done_Particle(Bed_Blanket->position());
  Schedule_Tool_Entry_Exit(1.0f);
}

void Sleeping_View::Radio_Touched() {
  Tap_Sound();
  // The child falls asleep: the eyes stay closed.
  Sleeper_Eyelids->stop_all_actions();
  // The blink may have been stopped at a moment when the lids were hidden, so they are shown
  // explicitly.
  Sleeper_Eyelids->set_visible(true);
  Touch_Duration(0.5f);
  BridgeClass::Vibrate(35);
  Bed_Radio->set_tag(1);
  Bed_Radio->set_picture("SLPNGV_Radio_On.png");
  auto lullaby = [this] { Effect_ID = Play_Effect("DvdSound.mp3"); };
  // Two rounds of 4.5 s make the 9 s after which the kEnd step quiets the radio; change the two
  // together.
  run(act::seq(act::call(lullaby), act::delay(4.5f), act::call(lullaby), act::delay(4.5f)));
  Music_Particle->restart();
  Bed_Radio->run(
      act::forever(act::seq(act::scale_to(0.5f, Item_Scale - 0.05f), act::scale_to(0.5f, Item_Scale))));
  Night_Shade->run(act::seq(act::delay(1.0f), act::fade_to(1.0f, 255)));
  // No delay, so that the 9 s timer of the kEnd step starts together with the lullaby.
  Schedule_Tool_Entry_Exit(0.0f);
}

void Sleeping_View::Start_Mosquitoes() {
  Touch_Enable();
  for (int i = 0; i < kMosquitoCount; ++i) {
    Sprite* m = Mosquitoes[i];
    m->set_scale(Item_Scale - 0.2f);
    Frame_Animation_WO_SOUND(m, 0.0f, 1, 2, "SLPNGV_Mosquito_", -1, 0.05f);
    std::vector<ActionPtr> loop;
    for (const Leg& leg : kFlights[i]) {
      // The flip is queued before the move, so the mosquito has turned by the time the leg starts.
      // Flip -1 and a negative time each leave their action out.
      if (leg.flip >= 0) loop.push_back(act::flip_x(leg.flip == 1));
      if (leg.time >= 0.0f) loop.push_back(act::move_to(leg.time, leg.to));
    }
    m->run(act::forever(act::sequence(std::move(loop))));
  }
}

// Called while something is carried; it tests at each move whether the item has arrived, so the
// item is placed without waiting for the finger to lift.
void Sleeping_View::Tool_Moved(Vec2 at) {
  switch (Step_CNT) {
    case kToys:
      Dustbin_Action();
      break;
    case kBlanket:
      BlanketSet_Action();
      break;
    case kChild:
      Char_Standing->set_position(at);
      Charcter_Set_Action();
      break;
    default:
      break;
  }
}

// ---- carrying ---------------------------------------------------------------------------------------

void Sleeping_View::Dustbin_Action() {
  if (Toy_Index < 1 || Toy_Index > kToyCount) return;
  Sprite* in_basket = Basket_Toys[Toy_Index - 1];
  Sprite* on_floor = Floor_Toys[Toy_Index - 1];
  // The toy is held above the finger: it goes in when it reaches the basket's opening, or when
  // the finger itself is on the basket's mouth (the opening up to the rim).
  const Rect mouth{Basket_Opening.min_x(), Basket_Opening.min_y(), Basket_Opening.size.w, 110.0f};
  const bool at_mouth = Tool_Cursor->bounding_box().intersects(Basket_Opening) || mouth.contains(Touch_Point);
  // The tag keeps further moves from packing the same toy again.
  if (in_basket->tag() != -1 || !at_mouth) return;
  BridgeClass::Vibrate(25);
  in_basket->set_tag(1);
  on_floor->set_tag(1);
  Tool_Cursor->run(
      act::seq(act::together(act::rotate_to(0.3f, 0.0f), act::move_to(0.3f, kIntoBasket)), act::hide()));
  // The praise belongs to the toy packed third, however fast the next one comes.
  const int number = Toys_Packed + 1;
  // The 0.3 s delay matches the cursor's hop, so the copy in the basket appears just as the
  // carried picture hides. It then drops for another 0.3 s.
  in_basket->run(
      act::seq(act::delay(0.3f), act::show(), act::call([] { Play_Effect("Trash_Object.mp3"); }),
               act::together(act::rotate_by(0.3f, 360.0f), act::move_to(0.3f, kBasketTargets[Toy_Index - 1])),
               act::call([this, number] {
                 if (number == 3) Appriciation();
                 Particle(this, Toy_Basket->position(), 0.1f, false, 2);
               })));
  Reset_Began();
  ++Toys_Packed;
  if (Toys_Packed == kToyCount) {
    Appriciation();
    Touch_Disable();
    Schedule_Tool_Entry_Exit(1.5f);
  } else {
    // The hop and the drop take 0.6 s together, so the next hint comes after the toy has landed.
    Schedule_Tool_Indication(0.8f);
  }
}

void Sleeping_View::BlanketSet_Action() {
  const Vec2 c = Tool_Cursor->bounding_box().center();
  // A square of 40 around the cursor's centre lets the blanket count as placed a little off the
  // bed: with a bed edge at x 100, a centre at x 85 spans 65 to 105 and still overlaps.
  const Rect square{c.x - 20.0f, c.y - 20.0f, 40.0f, 40.0f};
  if (Bed_Blanket->tag() != -1 || !square.intersects(Bed_Area)) return;
  Reset_Began();
  Touch_Disable();
  BridgeClass::Vibrate(35);
  Bed_Blanket->stop_all_actions();
  Bed_Blanket->set_visible(true);
  Bed_Blanket->set_tag(1);
  Blanket_Thumb->set_tag(1);
  Appriciation();
  Particle(this, Bed_Blanket->position(), 0.0f, false, 15);
  Tool_Cursor->set_visible(false);
  // Tool_Entry_Exit adds one before it chooses, so the step that follows is number 13.
  Step_CNT = 12;
  Schedule_Tool_Entry_Exit(1.0f);
}

// Compares squares of 50 around both centres, so they overlap when the centres are less than 50
// apart in x and in y: 40 and 45 will do, 60 and 10 will not. Char_InBed is still hidden then and
// serves only as the target.
void Sleeping_View::Charcter_Set_Action() {
  auto square = [](const Sprite* s) {
    const Vec2 c = s->bounding_box().center();
    return Rect{c.x - 25.0f, c.y - 25.0f, 50.0f, 50.0f};
  };
  // Into bed when brought to where the hint shows, or anywhere over the mattress.
  const bool on_bed = square(Char_Standing).intersects(square(Char_InBed)) ||
                      Bed_Area.contains(Char_Standing->bounding_box().center());
  if (Char_InBed->tag() != -1 || !on_bed) return;
  BridgeClass::Vibrate(30);
  Reset_Began();
  Touch_Disable();
  // The standing child and the one in bed are separate sprites; they are swapped here, and hiding
  // the first also stops it from being picked up again.
  Char_Standing->set_visible(false);
  Char_InBed->stop_all_actions();
  Char_InBed->set_visible(true);
  Char_InBed->set_tag(1);
  Char_InBed->run(
      act::forever(act::seq(act::scale_to(1.0f, Item_Scale + 0.01f), act::scale_to(1.0f, Item_Scale))));
  Tool_Done_Particle(Char_InBed->position());
  // Resumes at the step numbered one after kBlanket, since Tool_Entry_Exit increments first; the
  // blanket step itself is not run again.
  Step_CNT = kBlanket;
  Schedule_Tool_Entry_Exit(1.0f);
}

// The child is moved directly and not as the tool cursor, so its release is handled here; the
// other steps use the base class.
void Sleeping_View::Tool_End() {
  if (Step_CNT != kChild) {
    Activity_Scene::Tool_End();
    return;
  }
  // Let go on the way: the child walks back to where it came in.
  Tool_Cursor->stop_all_actions();
  // Just longer than the 0.25 s walk back.
  Touch_Duration(0.26f);
  Play_Effect("Tool_Exit.mp3");
  Char_Standing->run(act::move_to(0.25f, Standing_Place));
  Reset_Began();
}
