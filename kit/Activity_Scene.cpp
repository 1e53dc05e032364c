/*
 * Leads a scene through numbered steps in which a shelf tool is picked up, carried and put back or
 * finished. init builds the shared nodes and starts the first of several named one-shot timers,
 * which call the step methods in turn. Step_CNT tells the hooks which step is on, and Tool_Active
 * decides whether a touch carries the cursor or looks for a tool. Nothing here counts a step as
 * done: the derived scene calls Tool_Entry_Exit again to move on.
 */
#include "kit/Activity_Scene.h"

#include <algorithm>

#include "app/effects.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/ui/progress_bar.h"
#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"

namespace act = eng::act;

// Both handles are kept as references, so the variables behind them must outlive the scene.
Activity_Scene::Activity_Scene(std::string class_name, eng::Weak<Setting_Panel>& stn,
                               eng::Weak<Hand_Indication>& hand)
    : Scene_STN(stn), Scene_Hand(hand) {
  Config.Screen_Name = std::move(class_name);
}

Activity_Scene::~Activity_Scene() = default;

Setting_Panel* Activity_Scene::STN() const { return Scene_STN.get(); }
Hand_Indication* Activity_Scene::Hand() const { return Scene_Hand.get(); }

bool Activity_Scene::init() {
  // 2. The HUD reads Direction while it is built, so it is set first.
  Direction = Config.Direction;
  // Tool_Entry_Exit counts up before it acts, so -1 makes 0 the first step.
  Step_CNT = -1;

  // 3.
  if (Config.Report_Screen_Name) BridgeClass::Screen_Name(Config.Screen_Name);

  // 4. Hand, then HUD, both over the scene; only the globals keep them.
  std::unique_ptr<Hand_Indication> hand = Hand_Indication::create();
  if (!hand) return false;
  Scene_Hand = add(std::move(hand), 3);
  std::unique_ptr<Setting_Panel> hud = Setting_Panel::create();
  if (!hud) return false;
  Setting_Panel* hud_raw = add(std::move(hud), 3);
  Scene_STN = hud_raw;

  // 5.
  if (!Config.Background.empty()) {
    Scene_Bg = add(eng::Sprite::make(Config.Background));
    Scene_Bg->set_position(320.0f, 568.0f);
  }
  // Progress_Panel, Progress_Bar and Tool_Cursor are still null while Build_Scene runs; the hand,
  // the HUD and any configured background exist.
  if (!Build_Scene()) return false;

  // 6. The panel waits 1000 units right of where it shows.
  Progress_Panel = add(eng::Sprite::make("LD_Progress_Back.png"), 2);
  // With the default Progress_X of 620 the panel waits at Max_Gap_WIDTH + 1620, and the default
  // slide of -1000 brings it to Max_Gap_WIDTH + 620. The 1000 here is fixed, so a different
  // Progress_Slide changes where the panel stops.
  Progress_Panel->set_position(Max_Gap_WIDTH + Config.Progress_X + 1000.0f, 568.0f);
  Progress_Panel->set_scale(Item_Scale - 0.15f);
  Progress_Panel->set_rotation(90.0f);
  // The node's name doubles as the panel's state, which Progress_Entry_Exit reads and flips.
  Progress_Panel->set_name("CLOSE");
  Progress_Panel->set_visible(false);
  Progress_Bar = Progress_Panel->add(eng::ProgressBar::make("LD_Progress_Up.png"));
  const eng::Size bar = Progress_Bar->content_size();
  Progress_Bar->set_position(bar.w * 0.5f, bar.h * 0.5f);
  // Turned with the plate, the right end of the bar is at the bottom: it fills upwards.
  Progress_Bar->set_midpoint({1.0f, 0.0f});
  Progress_Bar->set_bar_change_rate({1.0f, 0.0f});
  Progress_Bar->set_percentage(0.0f);

  Tool_Cursor = add(eng::Sprite::make_empty(), 2);
  Tool_Cursor->set_scale(Item_Scale);
  Tool_Cursor->set_position(Config.Cursor_Park);

  // 7.
  eng::TouchHandlers touches;
  touches.began = [this](const eng::Touch& t) { return onTouchesBegan(t); };
  touches.moved = [this](const eng::Touch& t) { onTouchesMoved(t); };
  touches.ended = [this](const eng::Touch& t) { onTouchesEnded(t); };
  // A cancelled touch lets go of the tool like a lifted finger.
  touches.cancelled = [this](const eng::Touch& t) { onTouchesEnded(t); };
  listen_touches(std::move(touches));

  // 8. The scene keeps its proportions; the HUD undoes that to lay out on the stretched screen.
  set_scale(Max_ScaleX, Max_ScaleY);
  // The HUD is a child, so the two scales multiply to 1: a Max_ScaleX of 1.25 is undone by 0.8.
  hud_raw->set_scale(1.0f / Max_ScaleX, 1.0f / Max_ScaleY);

  // 9.
  schedule_once("Enter_Effect", Config.Enter_Effect_Delay, [this] { Enter_Effect(); });
  Schedule_Tool_Entry_Exit(Config.First_Step_Delay);
  return true;
}

// ---- step cycle ---------------------------------------------------------------------------------

void Activity_Scene::Tool_Entry_Exit() {
  ++Step_CNT;
  if (Step_CNT < Config.Step_Count) {
    // Input goes off for the whole app until Tool_Indication finds a hint point. A step without a
    // target has to call Touch_Enable itself.
    Touch_Disable();
    On_Step_Entry(Step_CNT);
    Schedule_Tool_Indication(Config.Hint_Delay);
  } else if (Step_CNT == Config.Step_Count) {
    // With a Step_Count of 4, steps 0 to 3 play and the fifth call lands here; further calls do
    // nothing. A count of 0 ends the scene on the first call.
    Schedule_View_Done(Config.View_Done_Delay);
  }
}

void Activity_Scene::Tool_Indication() {
  Hide_Hint_Parts();
  eng::Vec2 at;
  if (!Hint_Point(Step_CNT, at)) return;
  Touch_Enable();
  Show_Hint(Step_CNT, at);
}

void Activity_Scene::Show_Hint(int /*step*/, eng::Vec2 at) {
  if (Hand_Indication* hand = Hand()) hand->TapEffect(at, 0.15f, 0.5f, -1, -180);
}

bool Activity_Scene::Hint_Point(int step, eng::Vec2& at) {
  if (step < 0 || step >= Config.Step_Count) return false;
  eng::Node* target = Step_Target(step);
  if (!target) return false;
  eng::Vec2 offset;
  // Hint_Offsets may be shorter than Step_Count; steps past its end keep the default offset.
  if (step < static_cast<int>(Config.Hint_Offsets.size()))
    offset = Config.Hint_Offsets[static_cast<std::size_t>(step)];
  at = Layer_Position(target) + offset;
  return true;
}

void Activity_Scene::View_Done() {
  Setting_Panel* hud = STN();
  if (hud) hud->Icon_Hide();
  Particle(this, {320.0f, 568.0f}, 0.2f, true, Config.Big_Burst_Z);
  switch (Config.End) {
    case Scene_End::Level_Complete:
      if (hud) hud->Level_Complete_Call();
      break;
    case Scene_End::Done_Button:
      if (hud) hud->Enable_Done_Btn();
      break;
    case Scene_End::Next_Scene:
      schedule_once("Next_Scene", Config.Next_Scene_Delay, [this] {
        // The stage is given a function rather than a finished scene. It captures this, so the
        // current scene must still exist when the stage calls it.
        eng::Engine::get().stage().replace([this] { return Make_Next_Scene(); }, Config.Next_Transition,
                                           Config.Next_Transition_Time);
      });
      break;
    case Scene_End::Pop_Scene:
      schedule_once("Next_Scene", Config.Next_Scene_Delay, [] { eng::Engine::get().stage().pop(); });
      break;
    case Scene_End::Nothing:
      break;
  }
}

std::unique_ptr<eng::Scene> Activity_Scene::Make_Next_Scene() {
  if (Config.Next_Scene.empty()) return nullptr;
  return Make_Scene(Config.Next_Scene);
}

void Activity_Scene::Schedule_Tool_Entry_Exit(float t) {
  schedule_once("Tool_Entry_Exit", t, [this] { Tool_Entry_Exit(); });
}
void Activity_Scene::Schedule_Tool_Indication(float t) {
  schedule_once("Tool_Indication", t, [this] { Tool_Indication(); });
}
void Activity_Scene::Schedule_View_Done(float t) {
  schedule_once("View_Done", t, [this] { View_Done(); });
}

// ---- input switch ---------------------------------------------------------------------------------

void Activity_Scene::Touch_Enable() { eng::Engine::get().input().set_enabled(true); }

void Activity_Scene::Touch_Disable() { eng::Engine::get().input().set_enabled(false); }

void Activity_Scene::Touch_Duration(float t) {
  // Dropping the pending timer lets the latest call decide: 2 s asked for at time 0 and 3 s at
  // time 1 turn input on at 4, not at 2.
  unschedule("Touch_Enable");
  Touch_Disable();
  schedule_once("Touch_Enable", t, [this] { Touch_Enable(); });
}

// ---- tools ------------------------------------------------------------------------------------------

void Activity_Scene::Hide_Hint_Parts() {
  Hand_Indication* hand = Hand();
  if (!hand) return;
  hand->HideHand();
  hand->HideRound1();
  hand->HideRound2();
  hand->HideArrow1();
}

void Activity_Scene::Tap_Sound() {
  Hide_Hint_Parts();
  Play_Effect("Tap_Button.mp3");
}

void Activity_Scene::Tap_Indication() { Hide_Hint_Parts(); }

void Activity_Scene::Progress_Entry_Exit() {
  // The name flips as the slide starts, not when it ends, so each call does the reverse of the one
  // before. The bar is emptied only on opening and keeps its level while the panel slides out.
  if (Progress_Panel->name() == "CLOSE") {
    Progress_Bar->set_percentage(0.0f);
    Progress_Panel->set_name("OPEN");
    Play_Effect("PanelIn.mp3");
    Progress_Panel->set_visible(true);
    Progress_Panel->run(act::back_out(act::move_by(0.5f, Config.Progress_Slide)));
  } else {
    Progress_Panel->set_name("CLOSE");
    Play_Effect("PanelOut.mp3");
    Progress_Panel->run(act::seq(act::back_in(act::move_by(0.5f, -Config.Progress_Slide)), act::hide()));
  }
}

// Reads the tool's current picture, so a picture swapped on the shelf carries over to the cursor.
// Without a tool the result is empty.
std::string Activity_Scene::Tool_Texture(int step) {
  eng::Sprite* tool = Step_Tool(step);
  return tool ? tool->picture() : std::string();
}

// Moves the tool from shelf to finger by hiding the shelf sprite and dressing the cursor in its
// picture. The same cursor is reused from step to step, so rotation, opacity, scale and flip are
// set afresh to clear what an earlier step left.
void Activity_Scene::Click_Common_Action(eng::Sprite* tool, const std::string& texture, eng::Vec2 at) {
  Tap_Sound();
  Tool_Active = true;
  if (tool) tool->set_visible(false);
  Tool_Cursor->set_rotation(0.0f);
  Tool_Cursor->set_opacity(255);
  Tool_Cursor->set_picture(texture);
  Tool_Cursor->set_visible(true);
  Tool_Cursor->set_scale(Item_Scale);
  Tool_Cursor->set_anchor(Cursor_Anchor(Step_CNT));
  Tool_Cursor->set_position(at);
  Tool_Cursor->set_flip_x(false);
  Tap_Indication();
  if (Setting_Panel* hud = STN()) hud->Hide_All_Btn();
}

// Starts the whole swap at once and orders it by delays alone. With the default times the old tool
// waits 0.2 s and is out at 0.95 s, just as the next one starts; that one lands at 1.7 s and the
// hint follows at 1.71 s. A change to one time needs the others adjusted to match.
void Activity_Scene::Commom_Tool_Done(eng::Sprite* tool, eng::Sprite* next_tool) {
  const Tool_Swap& s = Config.Swap;
  if (s.Start_Sound) Play_Effect("Tool_Exit.mp3");
  Tool_Cursor->run(act::back_in(act::move_by(s.Cursor_Time, s.Cursor_By)));
  if (tool) {
    tool->run(act::seq(act::delay(s.Out_Wait), act::call([this, tool] { On_Tool_Leaving(tool); }),
                       act::back_in(act::move_by(s.Out_Time, s.Out_By)), act::hide(),
                       act::call([this, tool] { On_Tool_Gone(tool); })));
  }
  if (next_tool) {
    // The move is relative, so next_tool must already stand off its place by the opposite of
    // In_By: 1000 to the right by default.
    next_tool->run(act::seq(act::delay(s.In_Wait), act::show(),
                            act::call([this, next_tool] { On_Next_Tool_Shown(next_tool); }),
                            act::back_out(act::move_by(s.In_Time, s.In_By))));
  }
  Schedule_Tool_Indication(s.Hint_After);
}

void Activity_Scene::On_Next_Tool_Shown(eng::Sprite* /*next_tool*/) { Play_Effect("Tool_Exit.mp3"); }

bool Activity_Scene::Tool_Flies_Back(int step) {
  return Config.Tool_Flies_Back && Step_Tool(step) != nullptr;
}

void Activity_Scene::Tool_End() {
  Tool_Cursor->stop_all_actions();
  const int step = Step_CNT;
  if (Tool_Flies_Back(step)) {
    // An override of Tool_Flies_Back may agree to a step that has no tool, so the pointer is
    // tested again.
    if (eng::Sprite* tool = Step_Tool(step)) {
      Play_Effect("Tool_Exit.mp3");
      const float t = Fly_Back_Time(step);
      Tool_Cursor->run(act::seq(act::move_to(t, Layer_Position(tool)), act::hide()));
      // The shelf tool was hidden on pick-up and reappears after the same t the cursor needs to
      // reach it, so one replaces the other on landing.
      tool->run(act::seq(act::delay(t), act::show()));
      On_Tool_Returned(step);
    }
  }
  Reset_Began();
}

// Ends the carrying whether or not a tool flies back. The cursor is neither moved nor hidden here;
// Tool_End's flight or Commom_Tool_Done does that.
void Activity_Scene::Reset_Began() {
  Hide_Hint_Parts();
  // Whatever runs on the background stops with each release, so an animation that should go on
  // belongs on another node.
  if (Scene_Bg) Scene_Bg->stop_all_actions();
  eng::Engine::get().audio().stop_effect(Effect_ID);
  if (Setting_Panel* hud = STN()) hud->Show_All_Btn();
  Tool_Active = false;
}

void Activity_Scene::Tool_Done_Particle(eng::Vec2 at) {
  Appriciation();
  Particle(this, at, 0.1f, false, 2);
}

void Activity_Scene::update(float /*dt*/) {}

// ---- touches ----------------------------------------------------------------------------------------

eng::Vec2 Activity_Scene::Layer_Point(const eng::Touch& touch) const { return to_node(touch.location); }

eng::Vec2 Activity_Scene::Layer_Position(const eng::Node* node) const {
  // Positions are relative to the parent, so a direct child needs no conversion while a deeper
  // node goes through world space.
  if (!node->parent() || node->parent() == this) return node->position();
  return to_node(node->parent()->to_world(node->position()));
}

bool Activity_Scene::Hit(const eng::Node* node, eng::Vec2 at) {
  return node && node->bounding_box().contains(at);
}

bool Activity_Scene::Touch_Blocked() const {
  // The flight back counts as a running action, so the tool cannot be picked up again before it
  // lands.
  return PopupOpen || Tool_Active || Tool_Cursor->is_running_action() || Progress_Bar->is_running_action() ||
         Progress_Panel->is_running_action();
}

float Activity_Scene::Raise_Progress(float by, float over) {
  const float target = std::clamp(Progress_Bar->percentage() + by, 0.0f, 100.0f);
  if (over <= 0.0f) {
    Progress_Bar->set_percentage(target);
  } else {
    Progress_Bar->run(act::progress_to(over, target));
  }
  // With a positive over this is where the bar will end, not where it is: from 40, raising by 20
  // over 0.5 s returns 60 at once. A test for a full bar should use this value; 95 raised by 10
  // gives 100.
  return target;
}

float Activity_Scene::Progress_Percent() const { return Progress_Bar->percentage(); }

void Activity_Scene::Scene_Touch_Began(eng::Vec2 at) {
  eng::Sprite* tool = Step_Tool(Step_CNT);
  // A hidden sprite still has a box, so visibility is tested as well as the hit.
  if (tool && tool->visible() && Hit(tool, at)) Click_Common_Action(tool, Tool_Texture(Step_CNT), at);
}

bool Activity_Scene::onTouchesBegan(const eng::Touch& touch) {
  // A second finger is not claimed while a tool is held, so lifting it cannot drop the tool.
  if (Tool_Active) return false;
  Touch_Point = Layer_Point(touch);
  // A blocked touch is still claimed, but its moves and its end do nothing while Tool_Active is
  // false.
  if (Touch_Blocked()) return true;
  Scene_Touch_Began(Touch_Point);
  return true;
}

void Activity_Scene::onTouchesMoved(const eng::Touch& touch) {
  Touch_Point = Layer_Point(touch);
  if (!Tool_Active) return;
  // The cursor moves first, so Tool_Moved can test it at its new place; the hook itself gets the
  // finger's point, without the carry offset.
  Tool_Cursor->set_position(Carry_Point(Touch_Point));
  Tool_Moved(Touch_Point);
}

void Activity_Scene::onTouchesEnded(const eng::Touch& touch) {
  Touch_Point = Layer_Point(touch);
  // If the scene finished the step in Tool_Moved and cleared Tool_Active, lifting the finger must
  // not send the tool back or bring up a hint.
  if (!Tool_Active) return;
  Tool_End();
  // Step_CNT has not changed, so the hint returns for the same step.
  Schedule_Tool_Indication(Config.Retry_Hint_Delay);
}
