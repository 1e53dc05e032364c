#pragma once
// The activity scene: the base every scene with tools, steps and a hint hand is built on.
// It holds the common members (Scene_Bg, Tool_Cursor, Progress_Panel, Progress_Bar, Step_CNT,
// Tool_Active, Effect_ID, Touch_Point) and the step cycle:
//
//   Step_CNT -1 --(First_Step_Delay)--> Tool_Entry_Exit: Step_CNT 0, input off
//     --(Hint_Delay)--> Tool_Indication: input on, hint on the step's target
//     --> child touches the tool: Click_Common_Action (cursor under the finger, HUD buttons hidden)
//     --> touch moves: cursor follows, Tool_Moved (the scene tests its target, raises the bar)
//         let go early: Tool_End (+ fly back), Reset_Began, hint again after Retry_Hint_Delay
//         step done (scene's call): Tool_Done_Particle, Progress_Entry_Exit, Tool_Entry_Exit ...
//     --> after the last step, View_Done after View_Done_Delay: big burst, then next scene /
//         level-complete popup / done button / pop.
//
// ---------------------------------------------------------------------------------------------
// How a scene uses it (extension points)
// ---------------------------------------------------------------------------------------------
//  1. Derive, and bind the scene's HUD / hand handles in the constructor:
//
//       class WakeUp_View : public Activity_Scene {
//        public:
//         WakeUp_View() : Activity_Scene("WakeUp_View", WKPV_STN, WKPV_Hand) {
//           Config.Background = "WKP_WakeUpBg.png";
//           Config.Step_Count = 4;
//           Config.Enter_Effect_Delay = 0.0f;  Config.First_Step_Delay = 0.0f;
//           Config.Hint_Offsets = {{0, 200}, {-10, 140}, {0, 50}, {0, 0}};
//           Config.Big_Burst_Z = 3;
//           Config.End = Scene_End::Next_Scene;  Config.Next_Scene = "Bathroom_View";
//           Config.Next_Transition = eng::Transition::TileFadeTopRight;  Config.Next_Transition_Time = 0.5f;
//         }
//         static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<WakeUp_View>(); }
//         static std::unique_ptr<WakeUp_View> create() { return Create_Of<WakeUp_View>(); }
//        protected:
//         bool Build_Scene() override;                     // init step 5: the scene's sprites
//         eng::Node* Step_Target(int step) override;       // what the hint points at per step
//         void Scene_Touch_Began(eng::Vec2 at) override;   // the scene's hit tests, after the guard
//         ...
//       };
//
//     The handles are references to the globals (<PFX>_STN, <PFX>_Hand); init() stores the new
//     HUD and hand in them, and STN() / Hand() read them back. The scene never keeps its own
//     pointer to either.
//
//  2. Config (set in the constructor; all have the usual values):
//       Screen_Name / Report_Screen_Name  host screen name (the class name) / skip it
//       Direction                         HUD layout 1..4
//       Background                        Scene_Bg picture ("" = the scene builds Scene_Bg itself)
//       Step_Count                        number of steps
//       Progress_X                        shown x of the panel without the gap (620; 600 in a few)
//       Progress_Slide                    how the panel moves in when it opens (out: the opposite)
//       Enter_Effect_Delay, First_Step_Delay, Hint_Delay, Retry_Hint_Delay, View_Done_Delay
//       Hint_Offsets[step]                added to the target's position for the hint
//       Tool_Flies_Back                   Tool_End sends the cursor back to the shelf tool
//       Cursor_Offset                     added to Touch_Point while carrying
//       Big_Burst_Z                       z of the large burst in View_Done
//       End (Next_Scene / Level_Complete / Done_Button / Pop_Scene / Nothing),
//       Next_Scene (class name for Make_Scene), Next_Transition, Next_Transition_Time,
//       Next_Scene_Delay
//       Swap                              moves and delays of Commom_Tool_Done
//
//  3. Virtual hooks (default = the standard behaviour; override only what differs):
//       Build_Scene()                      sprites of the scene (after Scene_Bg, before the panel)
//       Enter_Effect()                     idle animations (nothing by default)
//       On_Step_Entry(step)                per-step entry animation inside Tool_Entry_Exit
//       Step_Tool(step)                    the shelf tool of a step (picked up, flown back to)
//       Step_Target(step)                  what the hint points at (default: Step_Tool)
//       Show_Hint(step, at)                the gesture (default TapEffect(at, 0.15, 0.5, -1, -180))
//       Tool_Texture(step)                 the cursor picture on pick-up (default: the tool's own)
//       Cursor_Anchor(step)                the cursor's anchor on pick-up (default bottom-centre)
//       Carry_Point(at)                    where the carried cursor goes for a touch at `at`
//                                          (default at + Config.Cursor_Offset)
//       Scene_Touch_Began(at)              hit tests after the guard (default: the step's tool ->
//                                          Click_Common_Action)
//       Tool_Moved(at)                     while carrying, after the cursor moved (test the target,
//                                          raise the bar, finish the step)
//       Tool_Flies_Back(step)              default Config.Tool_Flies_Back with a Step_Tool
//       On_Tool_Returned(step)             textures reset when the tool flies back
//       Fly_Back_Time(step)                how long the flight back takes (default 0.5 s; the tool
//                                          shows again when it lands)
//       On_Tool_Gone(tool), On_Next_Tool_Shown(next)   Commom_Tool_Done call-backs
//       On_Tool_Leaving(tool)              Commom_Tool_Done: the finished tool starts to leave
//       Make_Next_Scene()                  default Make_Scene(Config.Next_Scene)
//     The operations themselves (Tool_Entry_Exit, Tool_Indication, Tap_Indication,
//     Click_Common_Action, Tool_End, Reset_Began, View_Done, onTouchesBegan/Moved/Ended) are
//     virtual too, for scenes whose steps work in their own way; the pieces they are made of
//     (Touch_Blocked, Hide_Hint_Parts, Raise_Progress, ...) stay available to such overrides.
//
//  Touch_Enable / Touch_Disable / Touch_Duration switch the app-wide input (the HUD included).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/core/stage.h"
#include "engine/core/weak.h"
#include "engine/ui/progress_bar.h"
#include "kit/Scene_Factory.h"

namespace eng {
struct Touch;
}  // namespace eng

class Setting_Panel;
class Hand_Indication;

enum class Scene_End {
  Next_Scene,      // after Next_Scene_Delay, replace with Make_Next_Scene()
  Level_Complete,  // the HUD's Level_Complete_Call (popup after 2 s)
  Done_Button,     // the HUD's done button appears; the child presses it
  Pop_Scene,       // a pushed close-up: after Next_Scene_Delay, pop back to the hub
  Nothing,         // the scene ends itself
};

// Commom_Tool_Done's moves: the finished tool leaves, the next one comes into place.
struct Tool_Swap {
  bool Start_Sound = true;  // "Tool_Exit.mp3" as the swap begins
  eng::Vec2 Cursor_By{-1200.0f, 0.0f};
  float Cursor_Time = 0.5f;
  float Out_Wait = 0.2f;
  eng::Vec2 Out_By{1000.0f, 0.0f};
  float Out_Time = 0.75f;
  float In_Wait = 0.95f;
  eng::Vec2 In_By{-1000.0f, 0.0f};
  float In_Time = 0.75f;
  float Hint_After = 1.71f;
};

struct Activity_Config {
  std::string Screen_Name;
  bool Report_Screen_Name = true;
  int Direction = 1;
  std::string Background;
  int Step_Count = 0;
  float Progress_X = 620.0f;
  eng::Vec2 Progress_Slide{-1000.0f, 0.0f};
  float Enter_Effect_Delay = 0.0f;
  float First_Step_Delay = 1.0f;
  float Hint_Delay = 0.5f;
  float Retry_Hint_Delay = 0.51f;
  float View_Done_Delay = 1.0f;
  std::vector<eng::Vec2> Hint_Offsets;
  bool Tool_Flies_Back = false;
  eng::Vec2 Cursor_Offset{0.0f, 0.0f};
  eng::Vec2 Cursor_Park{100000000.0f, 100000000.0f};
  int Big_Burst_Z = 1;
  Scene_End End = Scene_End::Next_Scene;
  std::string Next_Scene;
  eng::Transition Next_Transition = eng::Transition::Fade;
  float Next_Transition_Time = 0.5f;
  float Next_Scene_Delay = 2.0f;
  Tool_Swap Swap;
};

class Activity_Scene : public eng::Layer {
 public:
  Activity_Scene(std::string class_name, eng::Weak<Setting_Panel>& stn, eng::Weak<Hand_Indication>& hand);
  ~Activity_Scene() override;

  // createScene() / create() of a derived class T (T's constructor takes no arguments); the
  // scene is named after the screen name T reports.
  template <class T>
  static std::unique_ptr<T> Create_Of() {
    return ::Create_Of<T>();
  }
  template <class T>
  static std::unique_ptr<eng::Scene> Scene_Of() {
    auto layer = T::create();
    if (!layer) return nullptr;
    auto scene = std::make_unique<eng::Scene>(layer->Config.Screen_Name);
    scene->add(std::move(layer));
    return scene;
  }

  // The template's init order; returns false if the layer cannot be built.
  virtual bool init();

  // ---- the step cycle ----
  virtual void Enter_Effect() {}
  virtual void Tool_Entry_Exit();
  virtual void Tool_Indication();
  virtual void View_Done();

  // ---- input (app-wide switch) ----
  void Touch_Enable();
  void Touch_Disable();
  void Touch_Duration(float t);

  // ---- tools ----
  void Tap_Sound();
  virtual void Tap_Indication();
  void Progress_Entry_Exit();
  virtual void Click_Common_Action(eng::Sprite* tool, const std::string& texture, eng::Vec2 at);
  void Commom_Tool_Done(eng::Sprite* tool, eng::Sprite* next_tool);
  virtual void Tool_End();
  virtual void Reset_Began();
  void Tool_Done_Particle(eng::Vec2 at);

  void update(float dt) override;

  // ---- touches (one-by-one listener registered in init) ----
  virtual bool onTouchesBegan(const eng::Touch& touch);
  virtual void onTouchesMoved(const eng::Touch& touch);
  virtual void onTouchesEnded(const eng::Touch& touch);

  // ---- pieces for overrides ----
  // The standard guard: a popup is open, a tool is held, or the cursor / bar / panel moves.
  bool Touch_Blocked() const;
  // HideHand, HideRound1, HideRound2, HideArrow1 on the hand.
  void Hide_Hint_Parts();
  // The hint point of a step: its target's position plus the step's offset (false: no hint).
  bool Hint_Point(int step, eng::Vec2& at);
  // Whether `at` (layer space) lies on `node`'s box, `node` being a child of this layer.
  static bool Hit(const eng::Node* node, eng::Vec2 at);
  // Raises the bar by `by` percent over `over` seconds (0 = at once); returns the target value.
  float Raise_Progress(float by, float over = 0.0f);
  float Progress_Percent() const;
  // Touch location in this layer's space.
  eng::Vec2 Layer_Point(const eng::Touch& touch) const;
  // A node's position in this layer's space (it may sit deeper in the tree).
  eng::Vec2 Layer_Position(const eng::Node* node) const;
  // One-shot timers for the step machine (a key that is still pending is not scheduled twice).
  void Schedule_Tool_Entry_Exit(float t);
  void Schedule_Tool_Indication(float t);
  void Schedule_View_Done(float t);

  // The scene's HUD and hand, read through the bound globals (null once gone).
  Setting_Panel* STN() const;
  Hand_Indication* Hand() const;

  const char* kind() const override { return "Activity_Scene"; }

  // ---- members ----
  Activity_Config Config;
  eng::Sprite* Scene_Bg = nullptr;
  eng::Sprite* Tool_Cursor = nullptr;
  eng::Sprite* Progress_Panel = nullptr;
  eng::ProgressBar* Progress_Bar = nullptr;
  int Step_CNT = -1;
  bool Tool_Active = false;
  unsigned int Effect_ID = 0;
  eng::Vec2 Touch_Point{0.0f, 0.0f};

 protected:
  // ---- hooks ----
  virtual bool Build_Scene() { return true; }
  virtual void On_Step_Entry(int /*step*/) {}
  virtual eng::Sprite* Step_Tool(int /*step*/) { return nullptr; }
  virtual eng::Node* Step_Target(int step) { return Step_Tool(step); }
  virtual void Show_Hint(int step, eng::Vec2 at);
  virtual std::string Tool_Texture(int step);
  virtual eng::Vec2 Cursor_Anchor(int /*step*/) { return {0.5f, 0.0f}; }
  virtual eng::Vec2 Carry_Point(eng::Vec2 at) { return at + Config.Cursor_Offset; }
  virtual void Scene_Touch_Began(eng::Vec2 at);
  virtual void Tool_Moved(eng::Vec2 /*at*/) {}
  virtual bool Tool_Flies_Back(int step);
  virtual void On_Tool_Returned(int /*step*/) {}
  virtual float Fly_Back_Time(int /*step*/) { return 0.5f; }
  virtual void On_Tool_Leaving(eng::Sprite* /*tool*/) {}
  virtual void On_Tool_Gone(eng::Sprite* /*tool*/) {}
  virtual void On_Next_Tool_Shown(eng::Sprite* next_tool);
  virtual std::unique_ptr<eng::Scene> Make_Next_Scene();

 private:
  eng::Weak<Setting_Panel>& Scene_STN;
  eng::Weak<Hand_Indication>& Scene_Hand;
};
