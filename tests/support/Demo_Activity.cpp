/*
 * Runs a two-step rubbing scene on top of the activity base. The constructor only fills in
 * settings, Build_Scene places the sprites, and the step functions turn a step number into its
 * tool and the surface to rub. Touches go through the base first; Tool_Moved then raises the bar
 * on overlap and closes the step once it is full.
 */
#include "tests/support/Demo_Activity.h"

#include "kit/Hand_Indication.h"
#include "kit/Setting_Panel.h"

eng::Weak<Setting_Panel> DEMO_STN;
eng::Weak<Hand_Indication> DEMO_Hand;

Demo_Activity::Demo_Activity() : Activity_Scene("Demo_Activity", DEMO_STN, DEMO_Hand) {
  Config.Report_Screen_Name = true;
  Config.Background = "WSHBZV_WashbasinBg.png";
  Config.Step_Count = 2;
  Config.Hint_Offsets = {{0.0f, 100.0f}, {0.0f, 65.0f}};
  Config.Tool_Flies_Back = true;
  Config.End = Scene_End::Level_Complete;
}

// The Demo_Activity constructor has already run, so End replaces Level_Complete here while the
// background, step count and hint offsets stay as set there.
Demo_Activity_In_Level::Demo_Activity_In_Level() {
  Config.Screen_Name = "Demo_Activity_In_Level";
  Config.End = Scene_End::Next_Scene;
  Config.Next_Scene = "LevelScreen";
  Config.Next_Transition = eng::Transition::TileFadeTopRight;
  Config.Next_Transition_Time = 0.5f;
  Config.Big_Burst_Z = 3;
}

bool Demo_Activity::Build_Scene() {
  Hands = add(eng::Sprite::make("WSHBSN_Foam.png"));
  Hands->set_position(320.0f, 500.0f);
  Mouth = add(eng::Sprite::make("WSHBSN_Foam.png"));
  Mouth->set_position(320.0f, 800.0f);
  Soap = add(eng::Sprite::make("WSHBSN_Soap.png"), 1);
  Soap->set_position(150.0f, 200.0f);
  Soap->set_scale(Item_Scale);
  Brush = add(eng::Sprite::make("WSHBSN_BrushThumb.png"), 1);
  Brush->set_position(490.0f, 200.0f);
  Brush->set_scale(Item_Scale);
  return true;
}

eng::Sprite* Demo_Activity::Step_Tool(int step) {
  switch (step) {
    case 0:
      return Soap;
    case 1:
      return Brush;
    default:
      return nullptr;
  }
}

eng::Node* Demo_Activity::Step_Target(int step) { return Step_Tool(step); }

eng::Sprite* Demo_Activity::Step_Surface(int step) {
  switch (step) {
    case 0:
      return Hands;
    case 1:
      return Mouth;
    default:
      return nullptr;
  }
}

void Demo_Activity::Scene_Touch_Began(eng::Vec2 at) {
  Activity_Scene::Scene_Touch_Began(at);
  // The bar slides in with the first pick-up of a step.
  if (Tool_Active && Progress_Panel->name() == "CLOSE") Progress_Entry_Exit();
}

void Demo_Activity::Tool_Moved(eng::Vec2 /*at*/) {
  eng::Sprite* surface = Step_Surface(Step_CNT);
  // Moves made while the bar is running an action are not counted, nor are moves in a step without
  // a surface.
  if (!surface || Progress_Bar->is_running_action()) return;
  if (Tool_Cursor->bounding_box().intersects(surface->bounding_box())) Raise_Progress(kRub, 0.01f);
  // The limit sits just under 100, so a sum left slightly short by float rounding still ends the
  // step.
  if (Progress_Percent() >= 99.99f) {
    ++Steps_Done;
    Tool_Done_Particle(surface->position());
    Touch_Disable();
    Tool_End();
    Progress_Entry_Exit();
    Schedule_Tool_Entry_Exit(1.0f);
  }
}
