/*
 * Runs a one-step scene in which a tap on the gate leads on to the classroom. Build_Scene places
 * the pictures and Enter_Effect sets the clouds moving. Tool_Entry_Exit takes Step_CNT from -1 to
 * 0 to bring up the arrow, and from 0 to 1 to finish. A tap counts only during step 0; it
 * schedules that second call, after which View_Done swaps the scene.
 */
#include "levels/school/School_View.h"

#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Clouds drift from off the left edge to past the right one, high over the roof.
constexpr float kCloudLeft = -300.0f;
constexpr float kCloudRight = 1500.0f;

}  // namespace

School_View::School_View() : Activity_Scene("School_View", SCHLV_STN, SCHLV_Hand) {
  Config.Direction = 2;
  Config.Background = "SCHLV_SchoolBg.png";
  Config.Step_Count = 1;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  Config.Hint_Delay = 0.5f;
  Config.Hint_Offsets = {{0.0f, 100.0f}};
  Config.End = Scene_End::Next_Scene;
  Config.Next_Scene = "ClassRoom_View";
  Config.Next_Transition = Transition::Fade;
  Config.Next_Transition_Time = 0.5f;
  Config.Next_Scene_Delay = 1.0f;
}

// The clouds are added before School_Front at the same depth, so they are drawn behind the
// building. Cloud_Sprites must be full before Enter_Effect, which uses its entries unchecked.
bool School_View::Build_Scene() {
  Random& random = Engine::get().random();
  static constexpr int kCloudPicture[4] = {1, 2, 1, 2};
  for (std::size_t i = 0; i < Cloud_Sprites.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "MS_Cloud_%d.png", kCloudPicture[i]);
    Sprite* cloud = add(Sprite::make(name));
    const int x = random.uniform_int(-300, 800);
    const int y = random.uniform_int(880, 1136);
    cloud->set_position(static_cast<float>(x), static_cast<float>(y));
    cloud->set_opacity(200);
    cloud->set_scale(Item_Scale);
    Cloud_Sprites[i] = cloud;
  }

  School_Front = add(Sprite::make("SCHLV_SchoolBgUp.png"));
  School_Front->set_position(320.0f, 568.0f);

  // The gate lies beneath both pictures of the school and shows through the doorway.
  School_Gate = add(Sprite::make("SCHLV_Gate.png"), -1);
  School_Gate->set_position(320.0f, 525.0f);
  School_Gate->set_scale(1.0f);
  return true;
}

void School_View::Enter_Effect() {
  Touch_Disable();
  Random& random = Engine::get().random();
  for (Sprite* cloud : Cloud_Sprites) {
    // Each cloud keeps its own pace and its own height for the laps after the first.
    const float lap = static_cast<float>(random.uniform_int(30, 50));
    const float again_y = static_cast<float>(random.uniform_int(880, 980));
    const Vec2 back{kCloudLeft, again_y};
    // The first lap lasts as long as the later ones but may start well to the right, and is then
    // slower. With a lap of 30 seconds, a cloud from x 800 covers 700 units, about 23 a second,
    // and afterwards 1800 units, 60 a second.
    cloud->run(act::seq(act::move_to(lap, {kCloudRight, cloud->y()}), act::place(back),
                        act::forever(act::seq(act::move_to(lap, {kCloudRight, again_y}), act::place(back)))));
  }
}

void School_View::Tool_Entry_Exit() {
  const int old = Step_CNT++;
  if (old == -1) {
    Touch_Disable();
    Schedule_Tool_Indication(Config.Hint_Delay);
  } else if (old == 0) {
    Touch_Disable();
    Schedule_View_Done(0.1f);
  }
}

Node* School_View::Step_Target(int step) { return step == 0 ? School_Gate : nullptr; }

void School_View::Show_Hint(int /*step*/, Vec2 at) {
  if (Hand_Indication* hand = Hand()) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

// The gate's tag is -1 until the first accepted tap sets it to 1. Without that mark a second tap,
// in the half second before the step moves on, would schedule the ending again.
void School_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT != 0 || School_Gate->tag() != -1 || !School_Gate->visible() || !Hit(School_Gate, at)) return;
  Tap_Sound();
  BridgeClass::Vibrate(35);
  School_Gate->set_tag(1);
  Particle(this, School_Gate->position(), 0.1f, false, 2);
  Schedule_Tool_Entry_Exit(0.5f);
}

void School_View::View_Done() {
  if (Setting_Panel* hud = STN()) hud->Icon_Hide();
  schedule_once("Next_Scene", Config.Next_Scene_Delay, [this] {
    Engine::get().stage().replace([this] { return Make_Next_Scene(); }, Config.Next_Transition,
                                  Config.Next_Transition_Time);
  });
}
