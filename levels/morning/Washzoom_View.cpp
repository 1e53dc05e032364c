/*
 * Turns drags of a held tool into foam, and full foam into the end of a step. Scene_Touch_Began
 * hands the touched tool to the cursor, Tool_Moved passes each move to the action of the current
 * step, and that action tests the cursor's box against the hands or the mouth. A finished action
 * lets the tool go with Tool_End and schedules the next step; only the tap step works by plain
 * taps. Mouth_Foam also marks the mouth for the glass and the hint arrow, even while transparent.
 */
#include "levels/morning/Washzoom_View.h"

#include <algorithm>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr Vec2 kLeftHandAt{229.0f, 542.0f};
constexpr Vec2 kRightHandAt{420.0f, 538.0f};
// Where the glass rests against the mouth while the child drinks.
constexpr Vec2 kGlassAtMouth{338.0f, 490.0f};
// 85 rubs of 1.1764705882 add up to just under 100, and float rounding can shift the sum, so the
// bar counts as full slightly earlier. 84 rubs give only about 98.8.
constexpr float kBarFull = 99.99f;

}  // namespace

Washzoom_View::Washzoom_View() : Activity_Scene("Washzoom_View", WSHZV_STN, WSHZV_Hand) {
  Config.Background = "WSHBZV_WashbasinBg.png";
  Config.Step_Count = kDone;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  Config.Hint_Delay = 0.5f;
  Config.Hint_Offsets = {{0, 100}, {10, 70}, {0, 65}, {0, 110}};
  Config.Tool_Flies_Back = true;
  Config.View_Done_Delay = 2.0f;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Pop_Scene;
  Config.Next_Scene_Delay = 2.0f;
}

bool Washzoom_View::init() {
  Tap_Count = 0;
  if (!Activity_Scene::init()) return false;
  // The bubbles ride on the held soap (and later the brush head), so they belong to the cursor.
  Tool_Cursor->set_anchor({0.5f, 0.5f});
  auto bubbles = ParticleSystem::make("WSHBSN_soapBubbles.plist");
  bubbles->set_position_type(ParticlePositionType::Grouped);
  bubbles->set_position(129, 65);
  bubbles->set_scale(2.0f);
  // Held back until the first rub, when Start_Bubbles starts them.
  bubbles->stop();
  Soap_Bubbles = Tool_Cursor->add(std::move(bubbles), 1);
  return true;
}

bool Washzoom_View::Build_Scene() {
  auto place = [this](const char* picture, Vec2 at, int z = 0) {
    Sprite* s = add(Sprite::make(picture), z);
    s->set_position(at);
    s->set_scale(Item_Scale);
    return s;
  };

  Char_Body = place("WSHBSNZ_Charcter_111.png", {330, 416});
  Char_Body->run(Pulse_Loop(0.5f, Item_Scale + 0.005f, Item_Scale));
  // The head has holes for the eyes: the whites and pupils lie behind it, the eyelids on top.
  Char_Head = Char_Body->add(Sprite::make("WSHBSNZ_Charcter_4.png"), 1);
  Char_Head->set_position(418.13f, 1112.42f);
  // Anchored at the middle of its lower edge, so the head rocks from the neck.
  Char_Head->set_anchor({0.5f, 0.0f});
  Char_Head->run(Rock_Loop(1.0f, -1.0f, 1.0f));
  Char_Eye_Whites = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_2.png"), -2);
  Char_Eye_Whites->set_position(418.99f, 239.46f);
  Char_Pupils = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_3.png"), -1);
  Char_Pupils->set_position(Eye_Boxes::Washing.Rest);
  Char_Eyelids = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_5.png"), 1);
  Char_Eyelids->set_position(416.43f, 249.7f);
  Char_Eyelids->set_rotation(-2.0f);
  Char_Eyelids->set_scale(1.3f);
  Char_Eyelids->run(Blink_Loop());

  Char_Hand_Left = place("WSHBSNZ_Charcter_6.png", kLeftHandAt, 1);
  // The two hands use mirrored anchors on their top edge (0.78 and 0.22), so each swings from its
  // upper end.
  Char_Hand_Left->set_anchor({0.78f, 1.0f});
  Char_Hand_Right = place("WSHBSNZ_Charcter_7.png", kRightHandAt, 1);
  Char_Hand_Right->set_anchor({0.22f, 1.0f});

  Basin_Back = place("WSHBSNZ_Washbasin_1.png", {320, 20});
  Hand_Foam = place("WSHBSN_Foam.png", {331.09f, 294.08f}, 1);
  Hand_Foam->set_opacity(0);
  Mouth_Foam = place("WSHBSN_Foam.png", {336, 624});
  // Once the picture is turned by 90 degrees its x scale acts along the height, so the reduction
  // makes the foam less tall, not less wide.
  Mouth_Foam->set_scale(Item_Scale - 0.3f, Item_Scale);
  Mouth_Foam->set_rotation(90.0f);
  Mouth_Foam->set_opacity(0);

  auto water = ParticleSystem::make("WaterPipe.plist");
  water->set_position_type(ParticlePositionType::Grouped);
  water->set_position(325, 325);
  water->stop();
  Water_Particle = add(std::move(water), 1);

  Basin_Front = place("WSHBSNZ_Washbasin_3.png", {320, 20}, 1);
  Basin_Faucet = place("WSHBSNZ_Washbasin_2.png", {300, 227}, 1);
  Tap_Handle = place("WSHBSNZ_Washbasin_Off.png", {299, 226}, 1);
  Rinse_Glass = place("WSHBSN_GlassAnim_1.png", {64, 170}, 1);
  Tooth_Brush = place("WSHBSN_BrushThumb.png", {253, 93}, 1);
  // The paste is a child of the brush on the basin, not of the cursor, so its wear stays with that
  // brush between pick-ups.
  Brush_Paste = Tooth_Brush->add(Sprite::make("WSHBSN_Paste.png"));
  Brush_Paste->set_position(45, 70);
  // The stand's back, the soap and the stand's front all have z 1, so the order of these calls
  // puts the soap between the two.
  Soap_Stand_Back = place("WSHBSN_SoapStand_1.png", {507, 133}, 1);
  Soap_Bar = place("WSHBSN_Soap.png", {521, 129}, 1);
  Soap_Stand_Front = place("WSHBSN_SoapStand_2.png", {507, 133}, 1);
  schedule_update();
  return true;
}

void Washzoom_View::Enter_Effect() { Play_Effect("Baby_Happy_4.mp3"); }

// ---- steps ------------------------------------------------------------------------------------------

void Washzoom_View::Tool_Entry_Exit() {
  // The base call comes first because the test below needs the new step number.
  Activity_Scene::Tool_Entry_Exit();
  if (Step_CNT == kDone) {
    Char_Head->set_picture("WSHBSNZ_Charcter_43.png");
    Char_Head->stop_all_actions();
    Char_Head->run(Rock_Loop(0.5f, -1.0f, 1.0f));
  }
}

void Washzoom_View::On_Step_Entry(int step) {
  switch (step) {
    case kTap:
    case kGlass:
      // The bar of the soap (or brush) step slides out.
      Progress_Entry_Exit();
      break;
    case kBrush:
      // The hands part again; they keep rocking gently.
      Char_Head->set_picture("WSHBSNZ_Charcter_42.png");
      Char_Hand_Left->set_position(kLeftHandAt);
      Char_Hand_Left->set_picture("WSHBSNZ_Charcter_6.png");
      Char_Hand_Right->set_position(kRightHandAt);
      Char_Hand_Right->set_picture("WSHBSNZ_Charcter_7.png");
      break;
    default:
      break;
  }
}

// The tap is turned in place and not carried, so it is no tool here; Step_Target adds it as a
// target.
Sprite* Washzoom_View::Step_Tool(int step) {
  switch (step) {
    case kSoap:
      return Soap_Bar;
    case kBrush:
      return Tooth_Brush;
    case kGlass:
      return Rinse_Glass;
    default:
      return nullptr;
  }
}

Node* Washzoom_View::Step_Target(int step) { return step == kTap ? Tap_Handle : Step_Tool(step); }

void Washzoom_View::Show_Hint(int step, Vec2 at) {
  // The bubbles move to where the brush head will be.
  if (step == kBrush) Soap_Bubbles->set_position(50, 200);
  if (Hand_Indication* hand = Hand()) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

// Points the arrow at the place where the held tool is needed, 70 above the foam on the hands or
// the mouth. The rub actions and Glass_Action hide it again on contact.
void Washzoom_View::Tap_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (!hand) return;
  if (Step_CNT == kSoap && Hand_Foam->tag() == -1) {
    hand->Arrow1Indi(Hand_Foam->position() + Vec2{0, 70}, 0.0f, 0.5f, 180.0f, -1, false);
  } else if (Step_CNT == kBrush || Step_CNT == kGlass) {
    hand->Arrow1Indi(Mouth_Foam->position() + Vec2{0, 70}, 0.0f, 0.5f, 180.0f, -1, false);
  }
}

// ---- touches ----------------------------------------------------------------------------------------

Vec2 Washzoom_View::Cursor_Anchor(int step) { return step == kBrush ? Vec2{0.5f, 0.5f} : Vec2{0.5f, 0.0f}; }

Vec2 Washzoom_View::Carry_Point(Vec2 at) {
  // The soap is held a little above the finger, so the child sees it on the hands.
  return Step_CNT == kSoap ? at + Vec2{0, 25} : at;
}

// A tool can be let go and picked up again within its step. The tag of the soap and the brush
// marks the first pick-up, so that the bar slides in once and the hands join once; calling
// Progress_Entry_Exit again would send the bar out. The glass has no bar, and its tag is set in
// Glass_Action instead.
void Washzoom_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT == kSoap && Soap_Bar->visible() && Hit(Soap_Bar, at)) {
    Click_Common_Action(Soap_Bar, "WSHBSN_Soap.png", Touch_Point);
    if (Soap_Bar->tag() == -1) {
      Progress_Entry_Exit();
      Soap_Bar->set_tag(1);
      // The hands come together in front of the body to be soaped.
      Char_Hand_Left->set_position(324.27f, 541.54f);
      Char_Hand_Left->set_picture("WSHBSNZ_Charcter_61.png");
      Char_Hand_Right->set_position(317.44f, 538.98f);
      Char_Hand_Right->set_picture("WSHBSNZ_Charcter_71.png");
      Char_Hand_Left->run(Rock_Loop(1.0f, -1.0f, 0.0f));
      Char_Hand_Right->run(Rock_Loop(1.0f, 1.0f, 0.0f));
    }
    return;
  }
  if (Step_CNT == kTap && Tap_Handle->tag() == -1 && Hit(Tap_Handle, at)) {
    Tap_Handle_Touched();
    return;
  }
  if (Step_CNT == kBrush && Tooth_Brush->visible() && Hit(Tooth_Brush, at)) {
    // Mouth_Foam is placed on the scene, not on the head, so the head must stand still and upright
    // for the foam to stay on the mouth.
    Char_Head->stop_all_actions();
    Char_Head->set_rotation(0.0f);
    Char_Head->set_picture("WSHBSNZ_Charcter_4.png");
    Click_Common_Action(Tooth_Brush, "WSHBSN_BrushUse.png", Touch_Point);
    if (Tooth_Brush->tag() == -1) {
      Progress_Entry_Exit();
      Tooth_Brush->set_tag(1);
    }
    return;
  }
  if (Step_CNT == kGlass && Rinse_Glass->visible() && Hit(Rinse_Glass, at)) {
    Char_Head->set_picture("WSHBSNZ_Charcter_4.png");
    Click_Common_Action(Rinse_Glass, "WSHBSN_GlassAnim_1.png", Touch_Point);
  }
}

// The first tap leaves the tag at -1, so the handle can be touched again; the second one sets it
// and ends the step. Touches are switched off each time, and the hint comes at 2.1 s, just after
// the 2 s foam fade.
void Washzoom_View::Tap_Handle_Touched() {
  Tap_Sound();
  BridgeClass::Vibrate(35);
  Touch_Disable();
  ++Tap_Count;
  if (Tap_Count == 1) {
    // Water on: it rinses the foam off the hands while it runs.
    Play_Effect("Toilet_water.mp3");
    Tap_Handle->set_picture("WSHBSNZ_Washbasin_On.png");
    Water_Particle->restart();
    Hand_Foam->run(act::fade_to(2.0f, 0));
    Schedule_Tool_Indication(2.1f);
  } else {
    Tap_Handle->set_tag(1);
    Water_Particle->stop();
    Tap_Handle->set_picture("WSHBSNZ_Washbasin_Off.png");
    Particle(this, Tap_Handle->position() + Vec2{40, 50}, 0.1f, false, 2);
    Schedule_Tool_Entry_Exit(1.0f);
  }
}

void Washzoom_View::Tool_Moved(Vec2 /*at*/) {
  switch (Step_CNT) {
    case kSoap:
      Soap_Action();
      break;
    case kBrush:
      Brush_Action();
      break;
    case kGlass:
      Glass_Action();
      break;
    default:
      break;
  }
}

void Washzoom_View::onTouchesMoved(const Touch& touch) {
  Activity_Scene::onTouchesMoved(touch);
  Eye_Rotation(touch);
}

void Washzoom_View::onTouchesEnded(const Touch& touch) {
  Eye_Rest(Char_Pupils, Eye_Boxes::Washing);
  Activity_Scene::onTouchesEnded(touch);
}

// The leading :: picks the free function of the same name; without it the lookup would stop at
// this member.
void Washzoom_View::Eye_Rotation(const Touch& touch) {
  ::Eye_Rotation(Char_Pupils, touch, Eye_Boxes::Washing);
}

// ---- rubbing ------------------------------------------------------------------------------------------

void Washzoom_View::Start_Bubbles() {
  // Called on each rubbing move, so bubbles that already run are left alone.
  if (!Soap_Bubbles->active()) Soap_Bubbles->start();
}

void Washzoom_View::Soap_Action() {
  if (Progress_Bar->is_running_action()) return;
  const Vec2 c = Tool_Cursor->bounding_box().center();
  // Only the 50 by 50 middle of the cursor rubs: with its centre at (331, 294) that is x 306 to
  // 356 and y 269 to 319.
  const Rect soap{c.x - 25.0f, c.y - 25.0f, 50.0f, 50.0f};
  if (Hand_Foam->tag() == -1 && Hand_Foam->opacity() != 255 && soap.intersects(Hand_Foam->bounding_box())) {
    Char_Head->set_picture("WSHBSNZ_Charcter_44.png");
    Start_Bubbles();
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    Rub_Overlay(*this, Hand_Foam, kFoamPerRub, kBarPerRub);
    Rub_Sound(*this, "CleaningSponge.mp3", 0.75f);
  }
  if (Progress_Percent() >= kBarFull) {
    Appriciation();
    Touch_Disable();
    Tool_End();
    // This runs on past the end of the step: the tap step starts at 1 s and the face changes back
    // at 2 s. The tap step leaves the head picture alone, so the two do not collide; the entry of
    // the brush step sets it.
    run(act::seq(act::delay(1.0f), act::call([this] {
                   Char_Head->set_picture("WSHBSNZ_Charcter_43.png");
                   Play_Effect("Baby_Happy_2.mp3");
                 }),
                 act::delay(1.0f), act::call([this] { Char_Head->set_picture("WSHBSNZ_Charcter_4.png"); })));
    Schedule_Tool_Entry_Exit(1.0f);
  }
}

void Washzoom_View::Brush_Action() {
  if (Progress_Bar->is_running_action()) return;
  // The brush head is the top-left corner of the held brush.
  const Rect box = Tool_Cursor->bounding_box();
  const Rect head{box.min_x(), box.max_y() - 50.0f, 50.0f, 50.0f};
  if (Mouth_Foam->tag() == -1 && Mouth_Foam->opacity() != 255 &&
      head.intersects(Mouth_Foam->bounding_box())) {
    Start_Bubbles();
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    // The paste on the brush is used up as the foam grows.
    Brush_Paste->set_opacity(static_cast<std::uint8_t>(std::max(0, Brush_Paste->opacity() - kFoamPerRub)));
    Rub_Overlay(*this, Mouth_Foam, kFoamPerRub, kBarPerRub);
    Rub_Sound(*this, "Mask.mp3", 0.2f);
  }
  if (Progress_Percent() >= kBarFull) {
    // The fade takes 2 s although the glass step is due after 1 s; Glass_Action uses only the
    // foam's box, not its opacity.
    Mouth_Foam->run(act::fade_to(2.0f, 0));
    Appriciation();
    Touch_Disable();
    Tool_End();
    Schedule_Tool_Entry_Exit(1.0f);
  }
}

void Washzoom_View::Glass_Action() {
  // Drinking happens once: the tag, set below at the first contact, turns later moves away.
  if (Rinse_Glass->tag() != -1 || !Tool_Cursor->bounding_box().intersects(Mouth_Foam->bounding_box())) return;
  Tool_Cursor->set_position(kGlassAtMouth);
  Rinse_Glass->set_tag(1);
  if (Hand_Indication* hand = Hand()) hand->HideArrow1();
  // The glass stays at the mouth on its own: further moves only turn the eyes.
  Reset_Began();
  BridgeClass::Vibrate(25);
  Frame_Animation_WO_SOUND(Tool_Cursor, 0.0f, 1, 7, "WSHBSN_GlassAnim_", 1, 0.5f);
  // Ten sips of 0.3 s and a pause of 0.25 s: the glass is let go 3.25 s after it touched the
  // mouth. By then its tag is 1, so On_Tool_Returned gives it the empty picture.
  run(act::seq(act::repeat(act::seq(act::call([] { Play_Effect("drinkGlass.mp3"); }), act::delay(0.3f)), 10),
               act::delay(0.25f), act::call([this] {
                 Touch_Disable();
                 Tool_End();
                 Appriciation();
                 Particle(this, Mouth_Foam->position(), 0.1f, false, 2);
                 run(act::seq(act::delay(1.0f), act::call([] { Play_Effect("Baby_Happy_5.mp3"); })));
                 Schedule_Tool_Entry_Exit(1.0f);
               })));
}

// ---- letting go ------------------------------------------------------------------------------------

void Washzoom_View::Tool_End() {
  Soap_Bubbles->stop();
  Activity_Scene::Tool_End();
}

void Washzoom_View::On_Tool_Returned(int step) {
  if (step == kBrush || step == kGlass) Char_Head->set_picture("WSHBSNZ_Charcter_42.png");
  // A glass let go on the way comes back full; after drinking it comes back empty.
  if (step == kGlass)
    Rinse_Glass->set_picture(Rinse_Glass->tag() == -1 ? "WSHBSN_GlassAnim_1.png" : "WSHBSN_GlassAnim_7.png");
}
