/*
 * Runs the bathroom as a chain of steps: three station visits, the towel, and the finish.
 * Tool_Entry_Exit moves Step_CNT on, and Scene_Touch_Began accepts a station or the towel only in
 * its own step. A visit pushes a close-up scene and continues in a callback once that scene is
 * gone, which schedules the next step. Towel moves arrive through Tool_Moved and wipe the drops
 * until Drops_Wiped reaches kDrops. Tags mark progress, with -1 for a station or drop still to do
 * and 1 for one that is done.
 */
#include "levels/morning/Bathroom_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/ui/progress_bar.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Entry i places Water_Drops[i]. The order also matters to Tap_Indication, which points at the
// first drop in the list that is still wet.
constexpr std::array<Vec2, Bathroom_View::kDrops> kDropAt{{
    {222, 713},
    {282, 756},
    {341, 731},
    {395, 712},
    {303, 492},
    {224, 484},
    {184, 415},
    {145, 353},
    {381, 483},
    {424, 412},
    {462, 353},
    {276, 426},
    {342, 428},
    {307, 367},
    {250, 247},
    {365, 267},
    {354, 183},
    {248, 160},
}};

// Steps 0 to 2 are the stations, 3 is the towel and 4 is the finish.
constexpr int kTowelStep = 3;
// Must be changed along with kDrops to keep the bar in step; the end of the drying is decided by
// Drops_Wiped, not by the bar.
constexpr float kPerDrop = 5.5555555556f;  // 100 / 18

}  // namespace

Bathroom_View::Bathroom_View() : Activity_Scene("Bathroom_View", BTHRMV_STN, BTHRMV_Hand) {
  Config.Background = "BTRM_BathroomBg.png";
  Config.Step_Count = 4;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  // One offset for each step, in the order toilet, basin, bath, towel.
  Config.Hint_Offsets = {{0, 100}, {0, 120}, {50, 10}, {0, 100}};
  Config.Tool_Flies_Back = true;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Level_Complete;
}

bool Bathroom_View::Build_Scene() {
  auto place = [this](const char* picture, Vec2 at) {
    Sprite* s = add(Sprite::make(picture));
    s->set_position(at);
    return s;
  };
  Bath_Station = place("BTRM_Bath.png", {25, 741});
  Toilet_Station = place("BTRM_Toilet.png", {507, 620});
  Basin_Station = place("BTRM_Washbasin.png", {266, 692});
  Cupboard = place("BTRM_Cupboard.png", {448, 1012});
  // Lies exactly over the cupboard. Touches are tested against Cupboard, while this sprite changes
  // its picture.
  Cupboard_Door = place("BTRM_Cupboard_Close.png", {448, 1012});

  // The head has holes for the eyes: the whites and pupils lie behind it, the eyelids on top.
  Char_Body = place("BTHRMV_Charcter_111.png", {302, 436});
  Char_Body->set_scale(Item_Scale);
  // Out of sight until Back_From_Bath shows the wet child.
  Char_Body->set_visible(false);
  Char_Head = Char_Body->add(Sprite::make("WSHBSNZ_Charcter_4.png"), 1);
  // The wet child's picture reaches 100 px below his feet (the lowest drops run there), so the
  // neck point is 100 px higher in it than the head's place in the room would say.
  Char_Head->set_position(310.61f, 839.52f);
  Char_Head->set_scale(0.8f);
  Char_Head->set_anchor({0.5f, 0.0f});
  Char_Eye_Whites = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_2.png"), -2);
  Char_Eye_Whites->set_position(418.99f, 239.46f);
  Char_Pupils = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_3.png"), -1);
  Char_Pupils->set_position(Eye_Boxes::Washing.Rest);
  Char_Eyelids = Char_Head->add(Sprite::make("WSHBSNZ_Charcter_5.png"), 1);
  Char_Eyelids->set_position(416.43f, 249.7f);
  Char_Eyelids->set_rotation(-2.0f);
  Char_Eyelids->set_scale(1.3f);

  for (int i = 0; i < kDrops; ++i) {
    Sprite* drop = place("BTHZV_Drop.png", kDropAt[i]);
    drop->set_scale(Item_Scale - 0.4f);
    drop->set_visible(false);
    Water_Drops[i] = drop;
  }
  // Hand and thumb wait off to the right; Towel_Slide brings them 1000 units left, to about x =
  // 517 and 481 plus the gap.
  Towel_Hand = place("BTRM_Hand.png", {Max_Gap_WIDTH + 1517, 90});
  Towel_Hand->set_scale(Item_Scale);
  Towel_Hand->set_visible(false);
  Towel_Thumb = place("BTRM_TowelThumb.png", {Max_Gap_WIDTH + 1481, 111});
  Towel_Thumb->set_scale(Item_Scale);
  Towel_Thumb->set_visible(false);
  schedule_update();
  return true;
}

void Bathroom_View::Enter_Effect() {
  // The drops drip from the start, while still hidden, so they are already moving when shown.
  for (int i = 0; i < kDrops; ++i) {
    // Two different periods keep neighbouring drops from falling in step.
    const float t = (i % 2 == 0) ? 0.55f : 0.65f;
    // Falls 20 units and jumps back in no time, so each round starts from the same spot and the
    // drop does not wander from its place.
    Water_Drops[i]->run(act::forever(act::seq(act::move_by(t, {0, -20}), act::move_by(0.0f, {0, 20}))));
  }
}

// Moves by an offset, so the slide in by -1000 must be matched by one out by +1000.
void Bathroom_View::Towel_Slide(Vec2 by) {
  for (Sprite* s : {Towel_Hand, Towel_Thumb}) {
    s->set_visible(true);
    s->run(act::move_by(0.75f, by));
  }
}

// The counter goes up first, so the branches deal with the step just entered. The station steps
// only wait for their hint; the towel step brings the towel in; the step after it sends the towel
// away and schedules the end.
void Bathroom_View::Tool_Entry_Exit() {
  ++Step_CNT;
  if (Step_CNT < kTowelStep) {
    Touch_Disable();
    Schedule_Tool_Indication(0.5f);
  } else if (Step_CNT == kTowelStep) {
    Touch_Disable();
    run(act::seq(act::delay(0.3f), act::call([] { Play_Effect("Tool_Exit.mp3"); })));
    Towel_Slide({-1000, 0});
    // Slightly longer than the 0.75 second slide, so the hint finds the towel in its final place.
    Schedule_Tool_Indication(0.8f);
  } else if (Step_CNT == kTowelStep + 1) {
    Touch_Enable();
    Progress_Entry_Exit();
    Play_Effect("Tool_Exit.mp3");
    Towel_Slide({1000, 0});
    Schedule_View_Done(2.0f);
  }
}

// Gives the node the hint should point at, or null when the step has none, as in the finishing
// step.
Node* Bathroom_View::Step_Target(int step) {
  switch (step) {
    case 0:
      return Toilet_Station;
    case 1:
      return Basin_Station;
    case 2:
      return Bath_Station;
    case kTowelStep:
      return Towel_Thumb;
    default:
      return nullptr;
  }
}

// Only the towel is carried; the stations are just tapped.
Sprite* Bathroom_View::Step_Tool(int step) { return step == kTowelStep ? Towel_Thumb : nullptr; }

void Bathroom_View::Show_Hint(int /*step*/, Vec2 at) {
  if (Hand_Indication* hand = Hand()) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

// With the towel in hand, points 75 units above the first drop not yet wiped, and shows nothing if
// none is left.
void Bathroom_View::Tap_Indication() {
  Hide_Hint_Parts();
  if (Step_CNT != kTowelStep) return;
  for (Sprite* drop : Water_Drops) {
    if (drop->tag() == -1) {
      if (Hand_Indication* hand = Hand())
        hand->Arrow1Indi(drop->position() + Vec2{0, 75}, 0.0f, 0.5f, 180.0f, -1, false);
      return;
    }
  }
}

void Bathroom_View::Scene_Touch_Began(Vec2 at) {
  // Tested first and in any step, so a tap on the cupboard does not reach a station behind it.
  if (Cupboard->visible() && Hit(Cupboard, at)) {
    BridgeClass::Vibrate(25);
    Play_Effect("door_close.mp3");
    Touch_Duration(0.5f);
    // Tag -1 means closed: the first tap sets 1 and shows the open picture, the next sets -1 and
    // shows the closed one.
    const bool open = Cupboard->tag() == -1;
    Cupboard->set_tag(open ? 1 : -1);
    Cupboard_Door->set_picture(open ? "BTRM_Cupboard_Open.png" : "BTRM_Cupboard_Close.png");
    return;
  }
  // The step picks the station and the tag stops a second tap from pushing the same close-up
  // twice, since Step_CNT does not change until after the return.
  if (Step_CNT == 0 && Toilet_Station->tag() == -1 && Hit(Toilet_Station, at)) {
    Station_Visit(Toilet_Station, "Toiletzoom_View", [this] { Back_From_Station(); });
    return;
  }
  if (Step_CNT == 1 && Basin_Station->tag() == -1 && Hit(Basin_Station, at)) {
    Station_Visit(Basin_Station, "Washzoom_View", [this] { Back_From_Station(); });
    return;
  }
  if (Step_CNT == 2 && Bath_Station->tag() == -1 && Hit(Bath_Station, at)) {
    Station_Visit(Bath_Station, "Bathzoom_View", [this] { Back_From_Bath(); });
    return;
  }
  if (Step_CNT == kTowelStep && Towel_Thumb->visible() && Hit(Towel_Thumb, at)) {
    Click_Common_Action(Towel_Thumb, "BTRM_TowelUse.png", Touch_Point);
    // The progress bar is brought in at the first pick-up only; picking the towel up again must
    // not call Progress_Entry_Exit once more.
    if (Towel_Thumb->tag() == -1) {
      Progress_Entry_Exit();
      Towel_Thumb->set_tag(1);
    }
  }
}

void Bathroom_View::Station_Visit(Sprite* station, const std::string& close_up,
                                  std::function<void()> after_return) {
  Tap_Sound();
  BridgeClass::Vibrate(25);
  station->set_tag(1);
  // The icons come back in Back_From_Station or Back_From_Bath.
  if (Setting_Panel* hud = STN()) hud->Icon_Hide();
  // The hub waits beneath the close-up: this sequence stands still while it is covered and
  // finishes its delay after the close-up pops itself.
  run(act::seq(act::delay(0.0f), act::call([close_up] {
                 // The name is captured by value: the callers pass a literal, so the temporary
                 // string behind the reference is gone by the time this action runs.
                 Engine::get().stage().push(Scene_Named(close_up), Transition::Fade, 0.5f);
               }),
               act::delay(1.0f), act::call(std::move(after_return))));
}

void Bathroom_View::Back_From_Station() {
  Direction = 1;
  if (Setting_Panel* hud = STN()) hud->Icon_Show();
  Schedule_Tool_Entry_Exit(1.0f);
}

// Does what Back_From_Station does and also reveals the wet child and the drops, which makes the
// room ready for the towel.
void Bathroom_View::Back_From_Bath() {
  Direction = 1;
  if (Setting_Panel* hud = STN()) hud->Icon_Show();
  for (Sprite* drop : Water_Drops) drop->set_visible(true);
  Char_Eyelids->run(Blink_Loop());
  Char_Body->set_visible(true);
  Char_Body->run(Pulse_Loop(0.5f, Item_Scale + 0.005f, Item_Scale));
  Schedule_Tool_Entry_Exit(1.0f);
}

void Bathroom_View::Click_Common_Action(Sprite* tool, const std::string& texture, Vec2 at) {
  // The base call comes first, so that the anchor set below is the one that stays.
  Activity_Scene::Click_Common_Action(tool, texture, at);
  // The towel is held by its middle.
  if (Step_CNT == kTowelStep) Tool_Cursor->set_anchor({0.5f, 0.5f});
}

void Bathroom_View::Tool_Moved(Vec2 /*at*/) {
  if (Step_CNT == kTowelStep) Towel_Action();
}

void Bathroom_View::Towel_Action() {
  // Moves are ignored while the bar is still filling. This paces the wiping and means the next sum
  // starts from a settled percentage.
  if (Progress_Bar->is_running_action()) return;
  const Vec2 c = Tool_Cursor->bounding_box().center();
  // A 60 by 60 box about the middle of the towel does the wiping, not the whole picture: a centre
  // of (300, 400) covers x 270 to 330 and y 370 to 430.
  const Rect towel{c.x - 30.0f, c.y - 30.0f, 60.0f, 60.0f};
  for (Sprite* drop : Water_Drops) {
    if (drop->tag() != -1 || drop->opacity() == 0 || !drop->bounding_box().intersects(towel)) continue;
    Char_Head->set_picture("WSHBSNZ_Charcter_44.png");
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    // Ends the endless dripping before the drop is made transparent.
    drop->stop_all_actions();
    drop->set_opacity(0);
    drop->set_tag(1);
    Progress_Bar->run(act::progress_to(0.05f, Progress_Bar->percentage() + kPerDrop));
    ++Drops_Wiped;
    // One rubbing sound at a time: the background's delay is the gate.
    if (!Scene_Bg->is_running_action()) {
      Engine::get().audio().stop_effect(Effect_ID);
      Effect_ID = Play_Effect("CleaningSponge.mp3");
      Scene_Bg->run(act::delay(0.75f));
    }
    // Leaves the loop after one drop, so overlapping several takes several moves.
    break;
  }
  if (Drops_Wiped == kDrops) {
    Appriciation();
    Tool_Done_Particle(Char_Body->position());
    Touch_Disable();
    Tool_End();
    // The face is happy after 1 second and normal after 2. The finishing step starts at 1 second
    // and then waits 2 more, so both changes fit in before the scene ends.
    run(act::seq(act::delay(1.0f), act::call([this] {
                   Char_Head->set_picture("WSHBSNZ_Charcter_43.png");
                   Play_Effect("Baby_Happy_2.mp3");
                 }),
                 act::delay(1.0f), act::call([this] {
                   Char_Head->set_picture("WSHBSNZ_Charcter_4.png");
                   Char_Head->run(Rock_Loop(0.5f, -1.0f, 1.0f));
                 })));
    Schedule_Tool_Entry_Exit(1.0f);
  }
}

// The leading :: below is needed: without it the name would find this member instead of the free
// function.
void Bathroom_View::Eye_Rotation(const Touch& touch) {
  ::Eye_Rotation(Char_Pupils, touch, Eye_Boxes::Washing);
}

void Bathroom_View::onTouchesMoved(const Touch& touch) {
  Activity_Scene::onTouchesMoved(touch);
  Eye_Rotation(touch);
}

void Bathroom_View::onTouchesEnded(const Touch& touch) {
  // The pupils go back to rest whether or not a tool was held.
  Eye_Rest(Char_Pupils, Eye_Boxes::Washing);
  Activity_Scene::onTouchesEnded(touch);
}
