/*
 * Keeps the ride going with two clocks: update moves the road and the cars each frame and looks
 * for a crash, while the repeating Car_Generate adds cars and advances the bar. Dragging moves the
 * bus through Bus_Drag_Action and Switch_Lane. A crash or a full bar calls Stop_Ride, which halts
 * both clocks, and 1.5 s later the matching end screen opens. Cars are kept in no list: each
 * carries its running number as tag, and Car looks it up. Game_Over, Game_Complete and PopupOpen
 * hold back late calls.
 */
#include "levels/bus/BusDriving_View.h"

#include <cstdio>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/ui/label.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// The name the timer is scheduled under, and by which Stop_Ride cancels it.
constexpr const char* kCar_Timer = "Car_Generate";
// A tile that has scrolled this far down moves up above the others.
constexpr float kTile_Wrap = -2550.0f;
constexpr float kPanel_X = 53.0f;
constexpr float kPanel_Y = 489.0f;

}  // namespace

BusDriving_View::BusDriving_View() : Activity_Scene("BusDriving_View", BDV_STN, BDV_Hand) {
  Config.Report_Screen_Name = false;
  Config.Direction = 1;
  Config.Background = "";
  Config.Step_Count = 0;
  Config.Enter_Effect_Delay = 0.5f;
  Config.First_Step_Delay = 2.0f;
  // The bar hangs on the left edge and slides in from the left.
  Config.Progress_Slide = {1000.0f, 0.0f};
  Config.Cursor_Park = {100000000.0f, 100000000.0f};
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Level_Complete;
}

bool BusDriving_View::init() {
  Game_Over = false;
  Game_Complete = false;
  // -1 before the ride, 0 once it runs, 2 when an end screen is up.
  Popup_State = -1;
  Car_Count = 0;
  // Picked before Activity_Scene::init, because Build_Scene places the bus in this lane.
  Lane_Index = Engine::get().random().uniform_int(1, 2);
  if (!Activity_Scene::init()) return false;

  // The bar of this ride: upright, at the left edge, filling upwards, with the bus climbing it.
  Progress_Panel->set_picture("BS_Progress_Back.png");
  Progress_Panel->set_z(0);
  // Parked 1000 to the left of its place, the distance that Config.Progress_Slide brings it in.
  Progress_Panel->set_position(kPanel_X - Max_Gap_WIDTH - 1000.0f, kPanel_Y);
  Progress_Panel->set_scale(Item_Scale);
  Progress_Panel->set_rotation(0.0f);
  Progress_Bar->set_picture("BS_Progress_Up.png");
  const Size bar = Progress_Bar->content_size();
  Progress_Bar->set_position(bar.w * 0.5f, bar.h * 0.5f);
  Progress_Bar->set_midpoint({0.0f, 0.0f});
  // With no change in x the bar keeps its full width, and the percentage acts on its height alone,
  // from the midpoint at the bottom.
  Progress_Bar->set_bar_change_rate({0.0f, 1.0f});
  Progress_Bar->set_percentage(0.0f);
  Bus_Icon = Progress_Panel->add(Sprite::make("BS_Progress_bus.png"));
  Bus_Icon->set_position(48.0f, 89.16f);

  Tool_Cursor->set_anchor({0.5f, 0.0f});

  auto crash = ParticleSystem::make("Car_Acident_particls.plist");
  crash->stop();
  Crash_Particle = add(std::move(crash), 2);

  auto shade = [this] {
    Sprite* s = add(Sprite::make("Black_Screen.png"), 1);
    s->set_position(320, 568);
    s->set_scale(1.0f, 1.5f);
    s->set_opacity(0);
    return s;
  };
  Fail_Shade = shade();
  Fail_Popup = add(Sprite::make("FTDV_PopupPanel.png"), 1);
  Fail_Popup->set_position(320, 568);
  Fail_Popup->set_scale(0.0f);
  Fail_Title = Fail_Popup->add(Sprite::make("FTDV_LevelFailed.png"));
  Fail_Title->set_position(477, 523);
  Fail_Menu_Button = Fail_Popup->add(Sprite::make("FTDV_BT_Menu.png"));
  Fail_Menu_Button->set_position(350, 225);
  Fail_Retry_Button = Fail_Popup->add(Sprite::make("FTDV_BT_Retry.png"));
  Fail_Retry_Button->set_position(600, 225);

  Finish_Shade = shade();
  auto label = Label::make("FINISH", "IMPACT.TTF", 100.0f);
  label->set_fill(kWhite);
  label->set_bold(true);
  label->set_position(320, 568);
  label->set_scale(0.0f);
  Finish_Label = add(std::move(label), 1);

  // The road already rolls while the bar slides in; the cars wait for Tool_Entry_Exit.
  schedule_update();
  return true;
}

bool BusDriving_View::Build_Scene() {
  for (int k = 0; k < kRoadTiles; ++k) {
    Sprite* tile = add(Sprite::make("BDV_BG.png"));
    tile->set_position(320.0f, 568.0f + kTileHeight * static_cast<float>(k));
    Road_Tiles[k] = tile;
  }
  Driving_Bus = add(Sprite::make("BDV_Bus.png"), 1);
  Driving_Bus->set_position(Lane_Positions[Lane_Index]);
  Driving_Bus->set_scale(Item_Scale);
  return true;
}

// ---- the ride ---------------------------------------------------------------------------------------

void BusDriving_View::Enter_Effect() { Progress_Entry_Exit(); }

void BusDriving_View::Tool_Entry_Exit() {
  ++Popup_State;
  // Only the first call, which takes Popup_State from -1 to 0, starts the sound and the car timer;
  // a later call must not start them twice.
  if (Popup_State != 0) return;
  Engine_Sound_ID = Play_Effect("busrunning_SFX.mp3", true);
  schedule_every(kCar_Timer, kCarEvery, kForever, 1.0f, [this](float) { Car_Generate(); });
  Schedule_Tool_Indication(0.51f);
}

// No hint is ever shown in the ride; it only clears the hand.
void BusDriving_View::Tool_Indication() { Hide_Hint_Parts(); }

// The result is null both when no child has the tag and when the child is no Sprite, so callers
// have to test it.
Sprite* BusDriving_View::Car(int tag) const { return dynamic_cast<Sprite*>(child_by_tag(tag)); }

// Covers the top 30 units of the bus, from 10 left of its middle up to the middle. A car beside
// the rear part therefore does not count as hit when the bus changes lanes.
Rect BusDriving_View::Bus_Hit_Box() const {
  const Rect box = Driving_Bus->bounding_box();
  return {box.center().x - 10.0f, box.max_y() - 30.0f, 10.0f, 30.0f};
}

// Used by both endings. The full bar calls it from inside Car_Generate, so the timer is cancelled
// during its own callback.
void BusDriving_View::Stop_Ride() {
  Engine::get().audio().stop_effect(Engine_Sound_ID);
  unschedule_update();
  unschedule(kCar_Timer);
}

void BusDriving_View::update(float /*dt*/) {
  if (PopupOpen || Game_Over) return;
  for (int k = 0; k < kRoadTiles; ++k) {
    Sprite* tile = Road_Tiles[k];
    float y = tile->y();
    // A wrapped tile goes above the one before it in the ring; for tile 0 that is (0 + 3) % 4 = 3.
    // From y 568, tile 0 reaches -2552 after 260 frames, when tile 3 is at 2548. It is then set to
    // 2548 + 1700 - 12 = 4236, and tile 3 moves to 2536, again 1700 below.
    if (y <= kTile_Wrap) y = Road_Tiles[(k + kRoadTiles - 1) % kRoadTiles]->y() + kTileHeight;
    tile->set_position(320.0f, y - kFrameSpeed);
  }
  const Rect bus = Bus_Hit_Box();
  for (int i = 1; i <= Car_Count; ++i) {
    Sprite* car = Car(i);
    // Tags of cars that have removed themselves stay in the range, so gaps are normal.
    if (!car) continue;
    car->set_position(car->x(), car->y() - kFrameSpeed);
    // A car that already hit the bus (opacity 254) never counts twice.
    if (car->opacity() != 255 || !bus.intersects(car->bounding_box())) continue;
    car->set_opacity(254);
    car->stop_all_actions();
    Stop_Ride();
    Play_Effect("CarCrash_SFX.mp3");
    Play_Effect("ohono.mp3");
    Game_Over = true;
    Crash_Particle->set_position(Driving_Bus->position() + Vec2{0, 150});
    Crash_Particle->restart();
    // The wait lets the crash effect play before the popup covers it. Touches find no buttons
    // until then, because Popup_State is not yet 2.
    schedule_once("GameOver_Popup", 1.5f, [this] { GameOver_Popup(); });
    return;
  }
}

// One tick of the car timer; a tick during an open popup is skipped and adds nothing to the bar.
// At 5 % a car, the 20th brings the bar to 100 and the 21st reads it as full and ends the ride.
void BusDriving_View::Car_Generate() {
  if (PopupOpen || Game_Over || Game_Complete) return;
  // Read before this car's own 5 % shows: the car after the one that filled the bar ends the ride.
  const bool full = Progress_Bar->percentage() >= 100.0f;
  ++Car_Count;
  Progress_Bar->run(act::progress_to(0.1f, Progress_Bar->percentage() + kBarPerCar));
  Bus_Icon->run(act::move_by(0.1f, {0, 30}));

  Random& random = Engine::get().random();
  char picture[32];
  // The lowest two bits give 0 to 3, so the pictures run from 1 to 4; below, one bit picks lane 1
  // or 2 and never the unused entry 0.
  std::snprintf(picture, sizeof picture, "BDV_Car_%u.png", (random.next_u32() & 3u) + 1u);
  const int lane = static_cast<int>(random.next_u32() & 1u) + 1;
  Sprite* car = add(Sprite::make(picture));
  car->set_scale(Item_Scale);
  car->set_position(Lane_Positions[lane].x, Max_Gap_HEIGHT + 1200.0f);
  car->set_tag(Car_Count);
  // The action gives the car a movement of its own besides the steps in update, and removes it
  // after 10 s.
  car->run(act::seq(act::move_by(10.0f, {0, -1550.0f - Max_Gap_HEIGHT}), act::remove_self()));

  if (!full) return;
  Game_Complete = true;
  Stop_Ride();
  schedule_once("GameComplete_Popup", 1.5f, [this] { GameComplete_Popup(); });
  // The car just added is within the range too, so the road is empty behind the banner.
  for (int i = 1; i <= Car_Count; ++i) {
    if (Sprite* c = Car(i)) {
      c->stop_all_actions();
      c->set_visible(false);
    }
  }
}

void BusDriving_View::Switch_Lane(int lane) {
  Lane_Index = lane;
  Driving_Bus->set_position(Lane_Positions[Lane_Index]);
  // Later drags are measured from the new lane.
  Lane_Reference = Lane_Positions[Lane_Index];
  // Busy until the next step, so the other moves of this step do not swing the bus back.
  Driving_Bus->run(act::delay(0.0f));
}

void BusDriving_View::Bus_Drag_Action() {
  if (PopupOpen || Driving_Bus->is_running_action() || Game_Over || Game_Complete) return;
  // Positive when the finger is left of the lane. In lane 2 with the finger at x 200, d is 425 -
  // 200 = 225 and the bus goes to lane 1; d is then taken again as 224 - 200 = 24, so the test for
  // a move to the right fails. In lane 1 a finger at 240 gives -16 and the bus goes to lane 2.
  float d = Lane_Reference.x - Touch_Point.x;
  if (d >= kLaneSwitch && Lane_Index >= 2) {
    Switch_Lane(Lane_Index - 1);
    d = Lane_Reference.x - Touch_Point.x;
  }
  if (d <= -kLaneSwitch && Lane_Index <= 1) Switch_Lane(Lane_Index + 1);
}

// ---- the end screens ----------------------------------------------------------------------------------

void BusDriving_View::GameOver_Popup() {
  Engine::get().audio().stop_effect(Engine_Sound_ID);
  // From here on onTouchesBegan accepts the menu and retry buttons.
  Popup_State = 2;
  Game_Over = true;
  Touch_Duration(0.5f);
  Play_Effect("PanelIn.mp3");
  Fail_Shade->run(act::seq(act::back_out(act::fade_to(0.2f, 200)), act::delay(0.3f)));
  Fail_Popup->run(act::back_out(act::scale_to(0.5f, Item_Scale)));
}

void BusDriving_View::GameComplete_Popup() {
  Popup_State = 2;
  Game_Complete = true;
  Touch_Duration(0.5f);
  // The same call that brought the bar in at the start now takes it out.
  Progress_Entry_Exit();
  Play_Effect("PanelIn.mp3");
  Finish_Shade->run(act::seq(act::back_out(act::fade_to(0.2f, 200)), act::delay(0.3f)));
  Finish_Label->run(act::back_out(act::scale_to(1.0f, 1.0f)));
  Schedule_View_Done(2.5f);
}

// ---- touches ----------------------------------------------------------------------------------------

bool BusDriving_View::onTouchesBegan(const Touch& touch) {
  Touch_Point = Layer_Point(touch);
  // The buttons are children of the popup, so their boxes are compared in its coordinates.
  const Vec2 on_popup = Fail_Popup->to_node(touch.location);
  if (PopupOpen) return true;
  // This also covers a won ride, where Game_Over stays false, so the hidden fail buttons cannot be
  // hit.
  if (!Game_Over) {
    Tap_Sound();
    Lane_Reference = Lane_Positions[Lane_Index];
    return true;
  }
  if (Popup_State != 2) return true;
  const bool menu = Fail_Menu_Button->bounding_box().contains(on_popup);
  const bool retry = !menu && Fail_Retry_Button->bounding_box().contains(on_popup);
  if (!menu && !retry) return true;
  Fail_Shade->set_opacity(0);
  Fail_Popup->set_scale(0.0f);
  Tap_Sound();
  Touch_Duration(0.5f);
  Stage& stage = Engine::get().stage();
  if (menu) {
    stage.replace(Scene_Named("LevelScreen"), Transition::TileFadeTopRight, 1.0f);
  } else {
    // Retry builds a new scene instead of resetting this one, so counters, cars and timers all
    // start afresh.
    stage.replace([] { return BusDriving_View::createScene(); }, Transition::CrossFade, 1.0f);
  }
  return true;
}

void BusDriving_View::onTouchesMoved(const Touch& touch) {
  Touch_Point = Layer_Point(touch);
  Bus_Drag_Action();
}

void BusDriving_View::onTouchesEnded(const Touch& touch) { Touch_Point = Layer_Point(touch); }
