/*
 * Plays a scene of four taps in a fixed order, with Step_CNT saying which node may be tapped.
 * Build_Scene stacks three poses of the child at once, and opacity or visibility decides which one
 * is seen. A tap counts only in its own step and while the node's tag is still -1; the handler
 * sets the tag to 1 once the node is done and schedules the next step. Enter_Effect starts the
 * loops that the first and third taps must stop again.
 */
#include "levels/morning/WakeUp_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/ui/particles.h"
#include "kit/Scene_Helpers.h"

using namespace eng;

namespace {

// z of the four character parts: eye whites and pupils behind the head's eye holes, eyelids
// and mouth on top.
constexpr std::array<int, 4> kPartZ{-2, -1, 1, 1};

}  // namespace

WakeUp_View::WakeUp_View() : Activity_Scene("WakeUp_View", WKPV_STN, WKPV_Hand) {
  Config.Background = "WKP_WakeUpBg.png";
  Config.Step_Count = 4;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 0.0f;
  Config.Hint_Offsets = {{0, 200}, {-10, 140}, {0, 50}, {0, 0}};
  Config.Big_Burst_Z = 3;
  Config.End = Scene_End::Next_Scene;
  Config.Next_Scene = "Bathroom_View";
  Config.Next_Transition = Transition::TileFadeTopRight;
  Config.Next_Transition_Time = 0.5f;
  Config.Next_Scene_Delay = 2.0f;
}

// Loads the four parts as pictures 2 to 5 (i + 2), since picture 1 is the body in each set used
// here. The parts are children of the body, so part_at is in the body's own coordinates and the
// parts move, turn and scale with it.
Sprite* WakeUp_View::Build_Pose(const std::string& body, const std::string& part_format, Vec2 at, float scale,
                                std::array<Sprite*, 4>& parts, const std::array<Vec2, 4>& part_at) {
  Sprite* pose = add(Sprite::make(body));
  pose->set_position(at);
  pose->set_scale(scale);
  for (int i = 0; i < 4; ++i) {
    Sprite* part = pose->add(Sprite::make(Numbered(part_format.c_str(), i + 2)), kPartZ[i]);
    part->set_position(part_at[i]);
    parts[i] = part;
  }
  return pose;
}

bool WakeUp_View::Build_Scene() {
  // The sleeping child lies in bed; its parts sit on the head at the far end of the picture.
  Sleeping_Child =
      Build_Pose("WKP_Charcter_1_1.png", "WKP_Charcter_1_%d.png", {263, 536}, Item_Scale, Sleeping_Parts,
                 {{{742.5f, 279.83f}, {730.83f, 278.16f}, {740.83f, 281.5f}, {667.5f, 259.83f}}});
  Child_Eyelids = Sleeping_Parts[2];

  // The awake and stretching poses stand upright, drawn like the standing child of the toilet
  // close-up: their face parts sit at the same places on the head.
  const std::array<Vec2, 4> standing_face{
      {{333.33f, 967.83f}, {331.67f, 957.83f}, {331.67f, 969.49f}, {338.33f, 867.83f}}};
  Awake_Child = Build_Pose("SLPV_Charcter_5_1.png", "WKP_Charcter_5_%d.png", {256, 521}, Item_Scale - 0.1f,
                           Awake_Parts, standing_face);
  // Opacity is set on the body and on each part, matching the wake-up tap, which fades them in one
  // by one.
  Awake_Child->set_opacity(0);
  for (Sprite* part : Awake_Parts) part->set_opacity(0);
  // The awake child's eyes are open: its eyelids show only when it blinks.
  Awake_Parts[2]->set_visible(false);

  Stretching_Child = Build_Pose("WKP_Charcter_4_1.png", "WKP_Charcter_4_%d.png", {301.23f, 530.45f},
                                Item_Scale, Stretching_Parts, standing_face);
  Stretching_Child->set_visible(false);
  Stretching_Child->run(Pulse_Loop(1.0f, Item_Scale + 0.01f, Item_Scale));

  Blanket = add(Sprite::make("WKP_BlanketAnim_1.png"));
  Blanket->set_position(137, 434);
  Blanket_Count = 1;

  Alarm_Clock = add(Sprite::make("WKP_Clock.png"));
  Alarm_Clock->set_position(536, 378);
  Alarm_Clock->set_scale(Item_Scale);
  // Anchored at the middle of its bottom edge, so the ringing shake stretches it from its foot.
  // position() is that foot too, which is why the burst adds 100 to y.
  Alarm_Clock->set_anchor({0.5f, 0.0f});
  Size clock = Alarm_Clock->content_size();
  Clock_Lamp = Alarm_Clock->add(Sprite::make("WKP_On.png"), -1);
  Clock_Lamp->set_position(clock.w * 0.5f, clock.h * 0.5f);
  Hour_Hand = Alarm_Clock->add(Sprite::make("WKP_Hours.png"));
  Hour_Hand->set_position(144, 167);
  Minute_Hand = Alarm_Clock->add(Sprite::make("WKP_Minutes.png"));
  Minute_Hand->set_position(154, 189);
  Second_Hand = Alarm_Clock->add(Sprite::make("WKP_Seconds.png"));
  Second_Hand->set_position(153, 172);
  // The hand turns about this point of its picture, not about the middle.
  Second_Hand->set_anchor({0.22f, 0.78f});

  auto zzz = ParticleSystem::make("sleeping_node.plist");
  zzz->set_position_type(ParticlePositionType::Grouped);
  zzz->set_position(386, 667);
  Sleep_Particle = add(std::move(zzz), 1);
  return true;
}

void WakeUp_View::Enter_Effect() {
  Touch_Disable();
  Sleeping_Child->run(Pulse_Loop(1.0f, Item_Scale + 0.01f, Item_Scale));
  // The alarm rings from the hour hand, so stopping the hands silences it.
  Hour_Hand->run(act::forever(act::seq(act::call([] { Play_Effect("AlarmSound.mp3"); }), act::delay(0.4f))));
  Second_Hand->run(act::forever(act::rotate_by(50.0f, 360.0f)));
  // Each shake lasts 0.2 s, so the clock shakes twice for each 0.4 s alarm sound.
  Alarm_Clock->run(act::forever(act::seq(act::scale_to(0.1f, Item_Scale + 0.03f, Item_Scale - 0.03f),
                                         act::scale_to(0.1f, Item_Scale))));
}

void WakeUp_View::On_Step_Entry(int step) {
  // The pulse waits for this step, when the child has faded in, and uses the smaller scale that
  // Build_Scene gave this pose.
  if (step == 3) Awake_Child->run(Pulse_Loop(1.0f, Item_Scale - 0.09f, Item_Scale - 0.1f));
}

Node* WakeUp_View::Step_Target(int step) {
  switch (step) {
    case 0:
      return Alarm_Clock;
    case 1:
      return Blanket;
    case 2:
      return Sleeping_Child;
    case 3:
      return Awake_Child;
    default:
      return nullptr;
  }
}

void WakeUp_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT == 0 && Alarm_Clock->tag() == -1 && Hit(Alarm_Clock, at)) {
    Tap_Sound();
    Sleep_Particle->stop();
    BridgeClass::Vibrate(35);
    Alarm_Clock->stop_all_actions();
    // The shake may be stopped halfway, so the scale is put back by hand.
    Alarm_Clock->set_scale(Item_Scale);
    // Step_CNT stays 0 until the change scheduled for 2 s later; the tag keeps a second tap out
    // meanwhile.
    Alarm_Clock->set_tag(1);
    Clock_Lamp->set_picture("WKP_Off.png");
    Hour_Hand->stop_all_actions();
    Second_Hand->stop_all_actions();
    const Vec2 burst = Alarm_Clock->position() + Vec2{0, 100};
    run(act::seq(act::delay(0.5f), act::call([this, burst] { Tool_Done_Particle(burst); })));
    Schedule_Tool_Entry_Exit(2.0f);
    return;
  }
  if (Step_CNT == 1 && Blanket->tag() == -1 && Hit(Blanket, at)) {
    Tap_Sound();
    Touch_Duration(0.5f);
    BridgeClass::Vibrate(35);
    ++Blanket_Count;
    Blanket->set_picture(Numbered("WKP_BlanketAnim_%d.png", Blanket_Count));
    // The count starts at 1 for the picture already shown, so five taps take it from 2 up to 6;
    // the first four only ask for the hint again.
    if (Blanket_Count >= 6) {
      Child_Eyelids->run(Blink_Loop());
      Blanket->set_tag(1);
      Tool_Done_Particle(Blanket->position());
      Schedule_Tool_Entry_Exit(1.0f);
    } else {
      Schedule_Tool_Indication(0.5f);
    }
    return;
  }
  if (Step_CNT == 2 && Sleeping_Child->tag() == -1 && Hit(Sleeping_Child, at)) {
    Tap_Sound();
    Touch_Disable();
    BridgeClass::Vibrate(35);
    Child_Eyelids->stop_all_actions();
    Child_Eyelids->set_visible(false);
    Sleeping_Child->stop_all_actions();
    Sleeping_Child->set_tag(1);
    Sleeping_Child->run(act::together(act::fade_to(1.0f, 0), act::rotate_to(1.0f, -90.0f)));
    // The two poses cross-fade within the same second. The happy sound follows at 1.0 s and the
    // next step at 1.5 s, when the awake child is fully visible.
    Awake_Child->run(act::fade_to(1.0f, 255));
    for (Sprite* part : Sleeping_Parts) part->run(act::fade_to(1.0f, 0));
    for (Sprite* part : Awake_Parts) part->run(act::fade_to(1.0f, 255));
    Awake_Parts[2]->run(Blink_Loop());
    run(act::seq(act::delay(1.0f), act::call([] { Play_Effect("Baby_Happy_2.mp3"); })));
    Schedule_Tool_Entry_Exit(1.5f);
    return;
  }
  if (Step_CNT == 3 && Awake_Child->tag() == -1 && Hit(Awake_Child, at)) {
    Tap_Sound();
    BridgeClass::Vibrate(35);
    Awake_Child->set_tag(1);
    // The two sequences share one timeline: the stretching pose shows from 0 to 3.0 s while the
    // awake one is hidden, then they swap. The jump runs from 3.5 to 4.0 s and ends 100 lower, and
    // the step changes at 4.5 s. Change the 3 s delay in both or the child is doubled or missing.
    Awake_Child->run(act::seq(act::hide(), act::delay(3.0f), act::show(), act::delay(0.5f),
                              act::call([] { Play_Effect("Tool_Exit.mp3"); }),
                              act::jump_by(0.5f, {0, -100}, 50.0f, 1)));
    Stretching_Child->run(act::seq(act::show(), act::delay(3.0f), act::hide()));
    Schedule_Tool_Entry_Exit(4.5f);
  }
}
