/*
 * Plays a bath as a chain of steps: curtain, shampoo, lather, soap, shower. Tool_Entry_Exit moves
 * Step_CNT on and slides the props, Scene_Touch_Began hands over the tool for the step, and
 * Tool_Moved passes each move to that step's action. Rubbing changes the opacity of Shampoo_Mask
 * and Soap_Mask and fills the progress bar, and a full bar leads through Rub_Done to the next
 * step. The tag of Shampoo_Mask carries the state of the hair between steps, so they depend on
 * running in order. At the end the scene pops itself.
 */
#include "levels/morning/Bathzoom_View.h"

#include <algorithm>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/layer.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Places on the child for Body_Drops, in Char_Layer's coordinates, so the drops breathe with the
// body.
constexpr std::array<Vec2, Bathzoom_View::kDrops> kBodyDropAt{{
    {481, 405},
    {310, 425},
    {374, 447},
    {351, 373},
    {290, 362},
    {218, 449},
    {174, 367},
    {364, 522},
    {434, 463},
    {284, 501},
    {258, 757},
    {446, 726},
    {396, 793},
    {336, 755},
}};

// The hand rubs to and fro over the hair, or across the body.
constexpr Vec2 kHairFrom{279, 748}, kHairTo{427, 748};
// Ends of the to-and-fro hint shown while the soap is held.
constexpr Vec2 kBodyFrom{250, 459}, kBodyTo{450, 467};
// Where the bottle tips over the head to pour.
constexpr Vec2 kPourAt{435, 690};
// Slightly under 100, because a bar filled by adding floats may stop just short of it.
constexpr float kBarFull = 99.99f;

// Adds in int and clamps before narrowing: 250 + 10 gives 255 and 5 - 10 gives 0, where a bare
// cast would wrap round to 4 and 251.
std::uint8_t Plus(std::uint8_t o, int by) { return static_cast<std::uint8_t>(std::clamp(o + by, 0, 255)); }

}  // namespace

Bathzoom_View::Bathzoom_View() : Activity_Scene("Bathzoom_View", BTHZV_STN, BTHZV_Hand) {
  Config.Background = "BTHZV_BathroomBg.png";
  Config.Step_Count = kDone;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  // One offset per step. The last is negative because the shower's arrow stands below the shower
  // head and points up.
  Config.Hint_Offsets = {{0, 100}, {0, 160}, {0, 0}, {0, 90}, {0, -125}};
  Config.Tool_Flies_Back = true;
  Config.Big_Burst_Z = 1;
  // Popping uncovers the scene that pushed this one.
  Config.End = Scene_End::Pop_Scene;
  Config.Next_Scene_Delay = 3.0f;
}

bool Bathzoom_View::init() {
  // The base init has to succeed first, since the emitters below are attached to Tool_Cursor.
  if (!Activity_Scene::init()) return false;
  // The soap's bubbles and the shower's water ride on the held tool.
  Tool_Cursor->set_anchor({0.5f, 0.5f});
  auto bubbles = ParticleSystem::make("WSHBSN_soapBubbles.plist");
  // Grouped particles move along with the emitter, so bubbles already out stay with the tool.
  bubbles->set_position_type(ParticlePositionType::Grouped);
  bubbles->set_position(65, 90);
  bubbles->set_scale(2.0f);
  // Kept still until the first rub that finds its mark; Tool_End stops it again.
  bubbles->stop();
  // Ownership passes to the cursor, and the plain pointer is kept for starting and stopping.
  Soap_Bubbles = Tool_Cursor->add(std::move(bubbles), 1);
  auto shower = ParticleSystem::make("Shower.plist");
  shower->set_position_type(ParticlePositionType::Grouped);
  shower->set_position(135, 70);
  shower->stop();
  Shower_Particle = Tool_Cursor->add(std::move(shower), 1);
  return true;
}

bool Bathzoom_View::Build_Scene() {
  auto place = [](Node* parent, const char* picture, Vec2 at, int z = 0) {
    Sprite* s = parent->add(Sprite::make(picture), z);
    s->set_position(at);
    s->set_scale(Item_Scale);
    return s;
  };

  Tub_Back = place(this, "BTHZV_TubBack.png", {303, 339});

  // The child and everything on it breathe together.
  Char_Layer = add(Layer::make());
  // Swells by 2 per cent while sinking 2 units, then returns, one second each way. Boxes of nodes
  // in this layer therefore have to go through Layer_Box before they are compared with layer
  // positions.
  Char_Layer->run(
      act::forever(act::seq(act::together(act::scale_to(1.0f, 1.02f), act::move_to(1.0f, {0, -2})),
                            act::together(act::scale_to(1.0f, 1.0f), act::move_to(1.0f, {0, 0})))));
  Char_Body = place(Char_Layer, "BTHZV_Charcter_1.png", {337, 552});
  // The head has holes for the eyes: the whites and pupils lie behind it, the eyelids on top.
  Char_Head = Char_Body->add(Sprite::make("WSHBSNZ_Charcter_4.png"), 1);
  Char_Head->set_position(386.56f, 446.82f);
  Char_Head->set_scale(0.8f);
  Char_Head->set_anchor({0.5f, 0.0f});
  Char_Head->set_rotation(3.0f);
  // Rocks around the 3 degree tilt set above. Shampoo pick-up stops this for good, as nothing here
  // starts it again.
  Char_Head->run(Rock_Loop(1.0f, 1.0f, 4.0f));
  Char_Eye_Whites = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_2.png"), -2);
  Char_Eye_Whites->set_position(418.99f, 239.46f);
  Char_Pupils = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_3.png"), -1);
  Char_Pupils->set_position(Eye_Boxes::Washing.Rest);
  Char_Eyelids = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_5.png"), 1);
  Char_Eyelids->set_position(416.43f, 249.7f);
  Char_Eyelids->set_rotation(-2.0f);
  Char_Eyelids->set_scale(1.3f);
  Char_Eyelids->run(Blink_Loop());

  Shampoo_Mask = place(Char_Layer, "BTHZV_ShampooMask.png", {346, 735});
  // Opacity measures the work done: 0 is no foam and 255 is fully covered.
  Shampoo_Mask->set_opacity(0);
  Soap_Mask = place(Char_Layer, "BTHZV_SoapMask.png", {340, 422});
  Soap_Mask->set_opacity(0);
  Shampoo_Drop = place(Char_Layer, "BTHZV_Drop.png", {389, 796});
  Shampoo_Drop->set_scale(Item_Scale - 0.6f);
  // Anchored at its top edge, so that the blob grows away from that point when it is poured.
  Shampoo_Drop->set_anchor({0.5f, 1.0f});
  Shampoo_Drop->set_rotation(20.0f);
  Shampoo_Drop->set_visible(false);
  // The -1 puts the hand behind the body until it is picked up for the lathering.
  Bath_Hand = place(Char_Layer, "BTHZV_Hand.png", {353, 751}, -1);
  for (int i = 0; i < kDrops; ++i) {
    Sprite* drop = place(Char_Layer, "BTHZV_Drop.png", kBodyDropAt[i]);
    drop->set_scale(Item_Scale - 0.35f);
    // Hidden by opacity rather than visibility; Drop_Show turns them opaque during the shower.
    drop->set_opacity(0);
    Body_Drops[i] = drop;
  }

  Tub_Front = place(this, "BTHZV_TubUp.png", {303, 339});
  // The shelf, the soap dish and the shampoo wait 1000 units right of their places.
  Tool_Shelf = place(this, "BTHZV_Panel.png", {Max_Gap_WIDTH + 1513, 105});
  Tool_Shelf->set_visible(false);
  // Added as back, bar, front, so the soap is drawn between the two halves of its dish.
  Soap_Stand_Back = place(this, "WSHBSN_SoapStand_1.png", {Max_Gap_WIDTH + 1507, 133});
  Soap_Bar = place(this, "WSHBSN_Soap.png", {Max_Gap_WIDTH + 1521, 129});
  Soap_Stand_Front = place(this, "WSHBSN_SoapStand_2.png", {Max_Gap_WIDTH + 1507, 133});
  Shampoo_Bottle = place(this, "BTHZV_Shampoo.png", {Max_Gap_WIDTH + 1521, 164});
  Shampoo_Bottle->set_visible(false);
  Shower_Head = place(this, "BTHZV_Shower.png", {350, 997});
  // The same anchor that Cursor_Anchor gives for the shower step, so the sprite and the held copy
  // hang from the same point.
  Shower_Head->set_anchor({0.5f, 0.15f});
  // Added last, so the drawn curtain covers the rest of the bathroom until it is opened.
  Bath_Curtain = place(this, "BTHZV_Curtain_1.png", {251, 529});
  Bath_Curtain->set_scale(1.0f);
  schedule_update();
  return true;
}

// Gives a node's box in this scene's coordinates. A direct child's box already is; for a deeper
// node the box is taken through the parent's world transform and back, which also takes in the
// breathing of Char_Layer.
Rect Bathzoom_View::Layer_Box(const Node* node) const {
  if (!node->parent() || node->parent() == this) return node->bounding_box();
  return (from_world() * node->parent()->to_world()).apply(node->bounding_box());
}

// ---- steps ------------------------------------------------------------------------------------------

void Bathzoom_View::Slide(Sprite* sprite, bool in) {
  // Both ways are relative moves of 1000 units, so each slide in needs one slide out before the
  // next. Going out hides the sprite only once it has arrived.
  if (in) {
    sprite->set_visible(true);
    sprite->run(act::move_by(0.75f, {-1000, 0}));
  } else {
    sprite->run(act::seq(act::move_by(0.75f, {1000, 0}), act::hide()));
  }
}

// Enters the next step: raises the counter, then brings in the props the step needs and takes away
// those of the step before. Hint delays after a slide are at least as long as its 0.75 seconds, so
// the hint finds the tool at rest.
void Bathzoom_View::Tool_Entry_Exit() {
  ++Step_CNT;
  auto tool_sound_soon = [this] {
    run(act::seq(act::delay(0.3f), act::call([] { Play_Effect("Tool_Exit.mp3"); })));
  };
  // Every step starts with input off; its hint switches it back on.
  if (Step_CNT < kDone) Touch_Disable();
  switch (Step_CNT) {
    case kCurtain:
      Schedule_Tool_Indication(0.5f);
      break;
    case kShampoo:
      tool_sound_soon();
      Slide(Tool_Shelf, true);
      Slide(Shampoo_Bottle, true);
      Schedule_Tool_Indication(0.8f);
      break;
    case kLather:
      Play_Effect("Tool_Exit.mp3");
      // The lathering is done with the child's own hand, so the shelf leaves with the bottle and
      // returns for the soap.
      Slide(Tool_Shelf, false);
      Slide(Shampoo_Bottle, false);
      Schedule_Tool_Indication(0.75f);
      break;
    case kSoap:
      tool_sound_soon();
      Slide(Tool_Shelf, true);
      // Pairs with the call First_Pick_Up made for the hand. The soap and the shower follow the
      // same pattern: one call at the pick-up, one on entering the following step.
      Progress_Entry_Exit();
      for (Sprite* s : {Soap_Stand_Back, Soap_Bar, Soap_Stand_Front}) Slide(s, true);
      Schedule_Tool_Indication(0.8f);
      break;
    case kShower:
      Progress_Entry_Exit();
      Play_Effect("Tool_Exit.mp3");
      for (Sprite* s : {Tool_Shelf, Soap_Stand_Back, Soap_Bar, Soap_Stand_Front}) Slide(s, false);
      Schedule_Tool_Indication(0.75f);
      break;
    case kDone:
      Touch_Enable();
      Progress_Entry_Exit();
      Schedule_View_Done(1.5f);
      break;
    default:
      break;
  }
}

// The sprite the player picks up in a step, or null for the curtain, which is only tapped.
Sprite* Bathzoom_View::Step_Tool(int step) {
  switch (step) {
    case kShampoo:
      return Shampoo_Bottle;
    case kLather:
      return Bath_Hand;
    case kSoap:
      return Soap_Bar;
    case kShower:
      return Shower_Head;
    default:
      return nullptr;
  }
}

// Usually the tool itself. For the lather it is the hair, because the hand lies behind the body
// and the pick-up is tested against the hair.
Node* Bathzoom_View::Step_Target(int step) {
  switch (step) {
    case kCurtain:
      return Bath_Curtain;
    case kLather:
      return Shampoo_Mask;
    default:
      return Step_Tool(step);
  }
}

void Bathzoom_View::Show_Hint(int step, Vec2 at) {
  Hand_Indication* hand = Hand();
  if (!hand) return;
  if (step == kLather) {
    // The lather hint already shows the rubbing path, as the pick-up and the rubbing happen in the
    // same place.
    hand->TowWayMove(kHairFrom, kHairTo, -180, 0.0f, 0.5f, -1);
  } else {
    // Under the shower the arrow points up at it; everywhere else it points down.
    hand->Arrow1Indi(at, 0.0f, 0.5f, step == kShower ? 0.0f : 180.0f, -1, false);
  }
}

// Shows where to use the tool now in hand: an arrow over the hair for the shampoo, a rubbing path
// for the soap and the shower. The lather needs none here, since Show_Hint has already drawn its
// path.
void Bathzoom_View::Tap_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (!hand) return;
  switch (Step_CNT) {
    case kShampoo:
      hand->Arrow1Indi(Layer_Position(Shampoo_Mask) + Vec2{0, 70}, 0.0f, 0.5f, 180.0f, -1, false);
      break;
    case kSoap:
      hand->TowWayMove(kBodyFrom, kBodyTo, -180, 0.0f, 0.5f, -1);
      break;
    case kShower:
      hand->TowWayMove(kHairFrom, kHairTo, -180, 0.0f, 0.5f, -1);
      break;
    default:
      break;
  }
}

// ---- touches ----------------------------------------------------------------------------------------

Vec2 Bathzoom_View::Cursor_Anchor(int step) {
  // The point of the picture that sits on the finger: the bottom middle for the soap, near the
  // bottom for the shower, the centre otherwise.
  switch (step) {
    case kSoap:
      return {0.5f, 0.0f};
    case kShower:
      return {0.5f, 0.15f};
    default:
      return {0.5f, 0.5f};
  }
}

Vec2 Bathzoom_View::Carry_Point(Vec2 at) {
  // Holds the shower at or above kShowerLowest: a finger below that height still moves it
  // sideways, but y stays at the limit.
  if (Step_CNT == kShower) at.y = std::max(at.y, kShowerLowest);
  return at;
}

void Bathzoom_View::Scene_Touch_Began(Vec2 at) {
  // The tag blocks a second tap while the curtain is drawing, because the step changes only later.
  if (Step_CNT == kCurtain && Bath_Curtain->tag() == -1 && Hit(Bath_Curtain, at)) {
    Curtain_Touched();
    return;
  }
  if (Step_CNT == kShampoo && Shampoo_Bottle->visible() && Hit(Shampoo_Bottle, at)) {
    // The head is stopped and put back to 3 degrees, so it holds still while the bottle pours at a
    // fixed point.
    Char_Head->stop_all_actions();
    Char_Head->set_rotation(3.0f);
    Click_Common_Action(Shampoo_Bottle, "BTHZV_ShampooUse_1.png", Touch_Point);
    return;
  }
  // The touch is tested against the hair, through Layer_Box because the mask lives in the
  // breathing layer.
  if (Step_CNT == kLather && Layer_Box(Shampoo_Mask).contains(at)) {
    Char_Head->set_picture("WSHBSNZ_Charcter_44.png");
    // The child's own hand leaves its place behind the body and follows the finger.
    Click_Common_Action(Bath_Hand, "BTHZV_Hand.png", Touch_Point);
    First_Pick_Up(Bath_Hand);
    return;
  }
  if (Step_CNT == kSoap && Soap_Bar->visible() && Hit(Soap_Bar, at)) {
    Click_Common_Action(Soap_Bar, "WSHBSN_Soap.png", Touch_Point);
    First_Pick_Up(Soap_Bar);
    return;
  }
  if (Step_CNT == kShower && Hit(Shower_Head, at)) {
    Click_Common_Action(Shower_Head, "BTHZV_Shower.png", Touch_Point);
    First_Pick_Up(Shower_Head);
  }
}

void Bathzoom_View::Curtain_Touched() {
  Tap_Sound();
  Play_Effect("curtain_effect_sound.mp3");
  BridgeClass::Vibrate(35);
  Bath_Curtain->set_tag(1);
  // The curtain draws aside and keeps its last picture.
  Frame_Animation_WO_SOUND(Bath_Curtain, 0.0f, 1, 6, "BTHZV_Curtain_", 1, 0.1f);
  // Moved 175 units left of the curtain's own position.
  const Vec2 burst = Bath_Curtain->position() + Vec2{-175, 0};
  // One second for the curtain to draw, then the burst, then another second before the next step:
  // about 2 seconds after the tap.
  run(act::seq(act::delay(1.0f), act::call([this, burst] {
                 Tool_Done_Particle(burst);
                 run(act::seq(act::delay(1.0f), act::call([] { Play_Effect("Baby_Happy_5.mp3"); })));
                 Schedule_Tool_Entry_Exit(1.0f);
               })));
}

// Brings in the progress bar the first time a tool is taken. Later pick-ups of the same tool
// return at once, which keeps Progress_Entry_Exit calls paired with those in Tool_Entry_Exit. The
// shampoo bottle does not come through here, because its step fills no bar.
void Bathzoom_View::First_Pick_Up(Sprite* tool) {
  if (tool->tag() != -1) return;
  Progress_Entry_Exit();
  tool->set_tag(1);
  run(act::seq(act::delay(0.5f), act::call([] { Play_Effect("CH_Sad2.mp3"); })));
}

void Bathzoom_View::Tool_Moved(Vec2 /*at*/) {
  switch (Step_CNT) {
    case kShampoo:
      Shampoo_Action();
      break;
    case kLather:
      Mask_Action();
      break;
    case kSoap:
      Soap_Action();
      break;
    case kShower:
      ShampooShower_Action();
      break;
    default:
      break;
  }
}

void Bathzoom_View::onTouchesMoved(const Touch& touch) {
  Activity_Scene::onTouchesMoved(touch);
  Eye_Rotation(touch);
}

// Replaces the base handling instead of extending it. Without a held tool only the eyes return to
// rest; with one, the tool goes back and the hint is scheduled again for another try.
void Bathzoom_View::onTouchesEnded(const Touch& touch) {
  Eye_Rest(Char_Pupils, Eye_Boxes::Washing);
  Touch_Point = Layer_Point(touch);
  if (!Tool_Active) return;
  Tool_End();
  // The hand is back at once, so its rubbing hint comes back sooner.
  Schedule_Tool_Indication(Step_CNT == kLather ? 0.1f : Config.Retry_Hint_Delay);
}

// The :: below picks the free function; the bare name would find this member.
void Bathzoom_View::Eye_Rotation(const Touch& touch) {
  ::Eye_Rotation(Char_Pupils, touch, Eye_Boxes::Washing);
}

// ---- the tools at work ------------------------------------------------------------------------------

bool Bathzoom_View::Cursor_On_Hair() const {
  // The whole box of the held picture counts, so touching the hair with its edge is enough.
  return Tool_Cursor->bounding_box().intersects(Layer_Box(Shampoo_Mask));
}

// Common ending of the lather, soap and shower steps. The tool goes back at once, the face turns
// happy after 1 second and normal after 2, and next_after sets when the next step begins, which
// may be before the face has changed back.
void Bathzoom_View::Rub_Done(float next_after) {
  Appriciation();
  Touch_Disable();
  Tool_End();
  run(act::seq(act::delay(1.0f), act::call([this] {
                 Char_Head->set_picture("WSHBSNZ_Charcter_43.png");
                 Play_Effect("Baby_Happy_2.mp3");
               }),
               act::delay(1.0f), act::call([this] { Char_Head->set_picture("WSHBSNZ_Charcter_4.png"); })));
  Schedule_Tool_Entry_Exit(next_after);
}

void Bathzoom_View::Shampoo_Action() {
  // Runs once: the tag is changed on the first contact with the hair, so later moves return here.
  if (Shampoo_Mask->tag() != -1 || !Cursor_On_Hair()) return;
  Shampoo_Mask->set_tag(kHairPoured);
  if (Hand_Indication* hand = Hand()) hand->HideArrow1();
  // The bottle pours on its own from here: further moves only turn the eyes.
  Reset_Began();
  BridgeClass::Vibrate(25);
  // The bottle takes 0.25 seconds to reach the head and waits as long again, so the drop appears
  // at 0.5 and is full size at 0.75 seconds.
  Tool_Cursor->run(act::seq(act::move_to(0.25f, kPourAt), act::delay(0.25f), act::call([this] {
                              Play_Effect("drop_11.mp3");
                              Tool_Cursor->set_picture("BTHZV_ShampooUse_2.png");
                              Shampoo_Drop->set_visible(true);
                              Shampoo_Drop->run(act::together(act::scale_to(0.25f, Item_Scale - 0.2f),
                                                              act::move_to(0.25f, {370, 768})));
                            })));
  // Starts at the same time as the pouring above and waits 1 second, which leaves the drop time to
  // finish before the bottle is taken away.
  run(act::seq(act::delay(1.0f), act::call([this] {
                 Touch_Disable();
                 Particle(this, Layer_Position(Shampoo_Mask), 1.0f, false, 2);
                 Tool_End();
                 Schedule_Tool_Entry_Exit(1.0f);
               })));
}

void Bathzoom_View::Mask_Action() {
  // Ignores moves while the bar is still running, so the speed of the finger does not set the
  // speed of the filling.
  if (Progress_Bar->is_running_action()) return;
  // Foam grows only on hair that has been poured on and is not yet fully covered.
  if (Shampoo_Mask->tag() == kHairPoured && Shampoo_Mask->opacity() != 255 && Cursor_On_Hair()) {
    if (!Soap_Bubbles->active()) Soap_Bubbles->start();
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    // The blob of shampoo melts into the lather.
    Shampoo_Drop->set_opacity(Plus(Shampoo_Drop->opacity(), -kFoamPerRub));
    // kHairLathered is handed over as the hair's next tag, the one ShampooShower_Action requires.
    Rub_Overlay(*this, Shampoo_Mask, kFoamPerRub, kBarPerRub, kHairLathered);
    Rub_Sound(*this, "Mask.mp3", 0.2f);
  }
  // Stands outside the contact test, so a full bar ends the step on the next move made while the
  // bar is at rest, wherever the hand is.
  if (Progress_Percent() >= kBarFull) Rub_Done(1.0f);
}

// Works like Mask_Action on the body's foam, but passes no tag, as no later step asks for the
// state of the body.
void Bathzoom_View::Soap_Action() {
  if (Progress_Bar->is_running_action()) return;
  if (Soap_Mask->opacity() != 255 && Tool_Cursor->bounding_box().intersects(Layer_Box(Soap_Mask))) {
    if (!Soap_Bubbles->active()) Soap_Bubbles->start();
    Char_Head->set_picture("WSHBSNZ_Charcter_44.png");
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    Rub_Overlay(*this, Soap_Mask, kFoamPerRub, kBarPerRub);
    Rub_Sound(*this, "Mask.mp3", 0.2f);
  }
  if (Progress_Percent() >= kBarFull) Rub_Done(1.0f);
}

void Bathzoom_View::ShampooShower_Action() {
  if (Progress_Bar->is_running_action()) return;
  // Water acts only on lathered hair that still has foam; the tag rules out hair in any other
  // state.
  if (Shampoo_Mask->tag() == kHairLathered && Shampoo_Mask->opacity() != 0 && Cursor_On_Hair()) {
    if (!Shower_Particle->active()) Shower_Particle->start();
    Char_Head->set_picture("WSHBSNZ_Charcter_44.png");
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    // Lather and foam wash away together.
    Soap_Mask->set_opacity(Plus(Soap_Mask->opacity(), -kFoamPerRub));
    // The negative amount takes foam away while the bar still fills, and kHairRinsed is the
    // closing tag.
    Rub_Overlay(*this, Shampoo_Mask, -kFoamPerRub, kBarPerRub, kHairRinsed);
    Rub_Sound(*this, "ShowerSFX.mp3", 0.5f);
  }
  // Read after the rub. A full bar ends the step; between 20 and 60 per cent the drops come out,
  // so at 25 they appear and at 10 they do not yet.
  const float pct = Progress_Percent();
  if (pct >= kBarFull) {
    Rub_Done(1.5f);
  } else if (pct >= 20.0f && pct <= 60.0f) {
    Drop_Show();
  }
}

void Bathzoom_View::Drop_Show() {
  // The cursor's tag marks that the drops are out.
  if (Tool_Cursor->tag() != -1) return;
  // Set before the loops start, so further moves inside the 20 to 60 band do not add a second
  // dripping action to the same drops.
  Tool_Cursor->set_tag(1);
  for (int i = 0; i < kDrops; ++i) {
    Sprite* drop = Body_Drops[i];
    drop->set_opacity(255);
    // Alternating periods keep the drops from falling all together.
    const float t = (i % 2 == 0) ? 0.55f : 0.65f;
    // The jump back takes no time and cancels the 20 unit fall, so the drops stay around their
    // places.
    drop->run(act::forever(act::seq(act::move_by(t, {0, -20}), act::move_by(0.0f, {0, 20}))));
  }
}

// ---- letting go ------------------------------------------------------------------------------------

float Bathzoom_View::Fly_Back_Time(int step) {
  // The hand is simply back behind the body.
  return step == kLather ? 0.0f : 0.5f;
}

// Stops both emitters whichever tool was held, before the base class puts the tool away. Since
// they ride on Tool_Cursor, one left running would go on with the next tool.
void Bathzoom_View::Tool_End() {
  Soap_Bubbles->stop();
  Shower_Particle->stop();
  Activity_Scene::Tool_End();
}
