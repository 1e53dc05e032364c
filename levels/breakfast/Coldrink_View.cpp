/*
 * Walks through pouring a drink: the empty glass is dragged under the machine, the button is
 * tapped on and then off, and the full glass is dragged back to the table. Step_CNT decides which
 * touch counts. Each finished action turns touch off and schedules Tool_Entry_Exit, which moves to
 * the next step and schedules Tool_Indication, which shows the hint and turns touch on again.
 * Glass_Thumb and Glass_Spot trade roles between the two drags, one being the source and the other
 * the target, and their tags mark a target as used.
 */
#include "levels/breakfast/Coldrink_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr float kSpot = 40.0f;  // the drop squares
constexpr Vec2 kButton_Hint{75.0f, 215.0f};

// Centred on c, so two such squares overlap when their centres are less than 40 apart on both
// axes.
Rect Square_At(Vec2 c) { return {c.x - kSpot * 0.5f, c.y - kSpot * 0.5f, kSpot, kSpot}; }

}  // namespace

Coldrink_View::Coldrink_View() : Activity_Scene("Coldrink_View", CLDRNKV_STN, CLDRNKV_Hand) {
  Config.Background = "ZoomViewBg.png";
  Config.Step_Count = kDone;
  Config.Progress_X = 600.0f;
  Config.Big_Burst_Z = 6;
  Config.End = Scene_End::Pop_Scene;
}

bool Coldrink_View::init() {
  if (!Activity_Scene::init()) return false;
  Hand()->set_z(9);
  STN()->set_z(9);
  return true;
}

bool Coldrink_View::Build_Scene() {
  Drink_Machine = add(Sprite::make("CLDRNKV_Machine.png"));
  Drink_Machine->set_scale(Item_Scale);
  Drink_Machine->set_position(313.17f, 609.81f);
  // Parts are children of the machine: their positions are in its coordinates and scale with it. A
  // null picture makes an empty sprite for a frame animation to fill.
  auto part = [this](const char* picture, Vec2 at) {
    Sprite* s = Drink_Machine->add(picture ? Sprite::make(picture) : Sprite::make_empty());
    s->set_position(at);
    return s;
  };
  Machine_Button = part("CLDRNK_OffBtn.png", {417.28f, 539.84f});
  Machine_Glass = part("CLDRNKV_MGlassBack.png", {271.36f, 261.65f});
  Machine_Glass->set_visible(false);
  Machine_Fill = part(nullptr, {276.0f, 317.0f});
  Machine_Fill->set_scale(0.8f);
  Drink_Stream = part(nullptr, {284.16f, 340.16f});
  Machine_Glass_Front = part("CLDRNKV_MGlassFront.png", {271.36f, 261.65f});
  Machine_Glass_Front->set_visible(false);

  // Under the nozzle, behind the machine: where the empty glass is dropped and the full one
  // picked up.
  Glass_Spot = add(Sprite::make("CLDRNK_EmptyGlassUse.png"), -1);
  Glass_Spot->set_scale(Item_Scale);
  Glass_Spot->set_position(327.68f, 501.44f);
  Glass_Spot->set_visible(false);

  Glass_Thumb = add(Sprite::make("CLDRNK_EmptyGlassThumb.png"));
  Glass_Thumb->set_scale(Item_Scale);
  // Waits off to the right; the first Tool_Entry_Exit slides it 500 left to x = 500.
  Glass_Thumb->set_position(1000, 145);
  Glass_Thumb->set_visible(false);
  return true;
}

// ---- steps ------------------------------------------------------------------------------------------

void Coldrink_View::Tool_Entry_Exit() {
  // The switch is on the step just finished, while Step_CNT already names the one that begins.
  const int old = Step_CNT++;
  switch (old) {
    case -1:
      Play_Effect("Tool_Exit.mp3");
      Glass_Thumb->set_visible(true);
      Glass_Thumb->run(act::back_out(act::move_by(0.5f, {-500.0f, 0.0f})));
      // Longer than the 0.5 s slide, because the hint reads the glass's position when it starts.
      Schedule_Tool_Indication(0.6f);
      break;
    case kGlass_In:
    case kSwitch_On:
    case kSwitch_Off:
      Schedule_Tool_Indication(0.6f);
      break;
    case kGlass_Out:
      Schedule_View_Done(1.5f);
      break;
    default:
      break;
  }
}

void Coldrink_View::Tool_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (Step_CNT < kGlass_In || Step_CNT > kGlass_Out) return;
  Touch_Enable();
  if (!hand) return;
  switch (Step_CNT) {
    case kGlass_In:
      hand->OneWayMove(Glass_Thumb->position(), Glass_Spot->position() + Vec2{0.0f, 10.0f}, -180, 0.0f, 0.5f,
                       -1);
      break;
    case kSwitch_On:
    case kSwitch_Off:
      // The button's own position is in machine coordinates, so the hint is measured from
      // Glass_Spot instead: (327.68 + 75, 501.44 + 215) = (402.68, 716.44).
      hand->TapEffect(Glass_Spot->position() + kButton_Hint, 0.15f, 0.5f, -1, -180);
      break;
    case kGlass_Out:
      hand->OneWayMove(Glass_Spot->position() + Vec2{0.0f, 75.0f}, Glass_Thumb->position(), -180, 0.0f, 0.5f,
                       -1);
      break;
    default:
      break;
  }
}

void Coldrink_View::Tap_Indication() {
  Hide_Hint_Parts();
  // While the glass is carried, an arrow bounces over where it goes.
  const Sprite* target = Step_CNT == kGlass_In ? Glass_Spot : Step_CNT == kGlass_Out ? Glass_Thumb : nullptr;
  if (Hand_Indication* hand = Hand(); hand && target)
    hand->Arrow1Indi(target->position() + Vec2{0.0f, 100.0f}, 0.2f, Item_Scale, 180.0f, -1, false);
}

// ---- touches ----------------------------------------------------------------------------------------

void Coldrink_View::Scene_Touch_Began(Vec2 at) {
  // Machine_Button's box is in the machine's coordinates, so the touch has to be converted before
  // it is tested.
  const Vec2 in_machine = Drink_Machine->to_node(to_world(at));
  if (Step_CNT == kGlass_In && Glass_Thumb->visible() && Hit(Glass_Thumb, at)) {
    Click_Common_Action(Glass_Thumb, "CLDRNK_EmptyGlassUse.png", Touch_Point);
  } else if ((Step_CNT == kSwitch_On || Step_CNT == kSwitch_Off) &&
             Machine_Button->bounding_box().contains(in_machine)) {
    Button_Pressed();
  } else if (Step_CNT == kGlass_Out && Machine_Glass->visible() && Hit(Glass_Spot, at)) {
    // Glass_Spot serves as the touch area even while hidden, so it is the visibility of
    // Machine_Glass that tells whether a glass stands there.
    Click_Common_Action(Glass_Spot, "CLDRNK_FullGlassUse.png", Touch_Point);
  }
}

void Coldrink_View::Button_Pressed() {
  Tap_Sound();
  Touch_Disable();
  BridgeClass::Vibrate(30);
  // The tag counts the presses: -1 is not pressed yet, 1 is pouring, 2 is switched off.
  if (Machine_Button->tag() == -1) {
    Machine_Button->set_tag(1);
    Machine_Button->set_picture("CLDRNK_OnBtn.png");
    // The drink runs down from the nozzle; a second later it keeps pouring and the glass fills.
    Frame_Animation_WO_SOUND(Drink_Stream, 0.0f, 1, 9, "CLDRNK_DropAnim_", 1, 0.1f);
    run(act::seq(act::delay(1.0f), act::call([this] {
                   Effect_ID = Play_Effect("Coldrink.mp3");
                   // Ends the opening run before the looping one starts, so that two animations
                   // don't set pictures on the same sprite.
                   Drink_Stream->stop_all_actions();
                   Frame_Animation_WO_SOUND(Drink_Stream, 0.0f, 8, 9, "CLDRNK_DropAnim_", -1, 0.1f);
                   Frame_Animation_WO_SOUND(Machine_Fill, 0.0f, 1, 6, "CLDRNKV_FillAnim_", 1, 0.5f);
                 })));
    // Touch stays off for these 3 s and the 0.6 s before the next hint, so the button can't be
    // switched off before the glass has begun to fill.
    Schedule_Tool_Entry_Exit(3.0f);
  } else if (Machine_Button->tag() == 1) {
    Machine_Button->set_tag(2);
    Machine_Button->set_picture("CLDRNK_OffBtn.png");
    // The stream stops; what is in the glass keeps rising to the top.
    Drink_Stream->stop_all_actions();
    Drink_Stream->set_visible(false);
    Tool_Done_Particle(Glass_Spot->position());
    Schedule_Tool_Entry_Exit(0.5f);
  }
}

void Coldrink_View::Show_Machine_Glass(bool shown) {
  Machine_Glass->set_visible(shown);
  Machine_Glass_Front->set_visible(shown);
  Machine_Fill->set_visible(shown);
}

void Coldrink_View::Click_Common_Action(Sprite* tool, const std::string& texture, Vec2 at) {
  // The full glass leaves the machine.
  if (Step_CNT == kGlass_Out) Show_Machine_Glass(false);
  Activity_Scene::Click_Common_Action(tool, texture, at);
}

void Coldrink_View::Tool_Moved(Vec2 /*at*/) {
  // Glass_Action only schedules the step change, so both tests see the same step and one move
  // can't finish both drags.
  if (Step_CNT == kGlass_In) Glass_Action();
  if (Step_CNT == kGlass_Out) GlassRmv_Action();
}

bool Coldrink_View::Over(const Sprite* target) const {
  // The glass hangs above the finger: it counts when it covers its place, or when the finger is
  // there (where the hint hand's slide ends).
  const Rect place = Square_At(target->bounding_box().center());
  // For a place centred at x = 500, spanning 480 to 520, a finger at 465 covers 445 to 485 and
  // counts, while one at 450 reaches just 470 and does not. The y ranges must overlap as well.
  return target->tag() == -1 && (Square_At(Tool_Cursor->bounding_box().center()).intersects(place) ||
                                 Square_At(Touch_Point).intersects(place));
}

void Coldrink_View::Glass_Action() {
  if (!Over(Glass_Spot)) return;
  BridgeClass::Vibrate(35);
  Touch_Disable();
  // Over turns false from here on, so further moves can't drop the glass twice.
  Glass_Spot->set_tag(1);
  Machine_Glass->set_visible(true);
  Machine_Glass_Front->set_visible(true);
  Glass_Thumb->set_visible(false);
  Tool_Cursor->set_visible(false);
  Particle(this, Glass_Spot->position(), 0.1f, false, 5);
  Reset_Began();
  Schedule_Tool_Entry_Exit(0.55f);
}

void Coldrink_View::GlassRmv_Action() {
  if (!Over(Glass_Thumb)) return;
  BridgeClass::Vibrate(35);
  Touch_Disable();
  // The thumb's tag is still -1 until now, since the first drop marked Glass_Spot. Though hidden,
  // it kept its place on the table and so could serve as the target.
  Glass_Thumb->set_tag(1);
  Glass_Thumb->set_picture("CLDRNK_FullGlassThumb.png");
  Glass_Thumb->set_position(500, 175);
  Glass_Thumb->set_visible(true);
  Tool_Cursor->set_visible(false);
  Tool_Done_Particle(Glass_Thumb->position());
  Reset_Began();
  Schedule_Tool_Entry_Exit(0.55f);
}

void Coldrink_View::Tool_End() {
  Tool_Cursor->stop_all_actions();
  // The source of the current drag, where a glass that missed its target flies back to; null on
  // the button steps.
  Sprite* held = Step_CNT == kGlass_In ? Glass_Thumb : Step_CNT == kGlass_Out ? Glass_Spot : nullptr;
  // The glass in the machine returns after the same 0.5 s the cursor needs to fly back.
  if (Step_CNT == kGlass_Out)
    run(act::seq(act::delay(0.5f), act::call([this] { Show_Machine_Glass(true); })));
  if (held) {
    Play_Effect("Tool_Exit.mp3");
    Tool_Cursor->run(act::seq(act::move_to(0.5f, held->position()), act::hide()));
    held->run(act::seq(act::delay(0.5f), act::show()));
  }
  Reset_Began();
}

// Pops this scene, giving control back to the one beneath it.
void Coldrink_View::View_Done() { Burst_And_Pop(*this); }
