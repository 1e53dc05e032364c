/*
 * Runs a find-the-differences game against a three-minute clock. Game_State steers it: -1 while
 * the scene is set up, 0 in play, 1 after a win and 2 when time has run out, and onTouchesBegan
 * reads a tap accordingly. The circles double as touch areas and as marks of found spots. Every
 * find schedules Lvl_Complt, the clock ends in Time_Over, and whichever takes Game_State out of 0
 * first shuts out the other. Leave then replaces the scene, while the globals FIRST_IDX and
 * FTD_LEVEL_INDEX carry the picture choice over.
 */
#include "minigames/FindTheDifferent.h"

#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/ui/label.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"
#include "minigames/Minigame_Support.h"

namespace act = eng::act;

namespace {

// Each pair marks one difference in the upper and the lower picture. The lower point is mostly the
// upper one moved down by 567, as in 929.81 to 362.81, but the ninth pair differs in x as well, so
// the lower point cannot simply be worked out from the upper.
constexpr std::array<FindTheDifferent::Spot, FindTheDifferent::kDifferences> kPicture_1 = {{
    {{570.03f, 929.81f}, {570.03f, 362.81f}},
    {{80.21f, 881.17f}, {80.21f, 314.17f}},
    {{242.35f, 807.78f}, {242.35f, 240.78f}},
    {{233.81f, 707.94f}, {233.81f, 140.94f}},
    {{318.29f, 830.82f}, {318.29f, 263.82f}},
    {{223.57f, 905.92f}, {223.57f, 338.92f}},
    {{416.43f, 717.33f}, {416.43f, 150.33f}},
    {{517.97f, 784.74f}, {517.97f, 217.74f}},
    {{449.71f, 874.34f}, {475.31f, 316.26f}},
    {{544.43f, 1024.53f}, {544.43f, 457.53f}},
}};

constexpr std::array<FindTheDifferent::Spot, FindTheDifferent::kDifferences> kPicture_2 = {{
    {{37.55f, 788.16f}, {37.55f, 221.16f}},
    {{315.73f, 1066.34f}, {315.73f, 499.34f}},
    {{315.73f, 904.21f}, {315.73f, 337.21f}},
    {{238.93f, 952.85f}, {261.12f, 391.36f}},
    {{504.32f, 1030.5f}, {504.32f, 463.5f}},
    {{593.07f, 818.88f}, {593.07f, 251.88f}},
    {{598.19f, 755.73f}, {598.19f, 188.73f}},
    {{530.77f, 732.69f}, {530.77f, 165.69f}},
    {{169.81f, 616.64f}, {168.11f, 51.73f}},
    {{360.11f, 685.76f}, {360.11f, 118.76f}},
}};

// Where the displays and the hint wait until they are placed.
constexpr eng::Vec2 kFar{100000.0f, 100000.0f};

std::unique_ptr<eng::Label> Count_Text(const std::string& text) {
  auto label = eng::Label::make(text, "MyriadPro-Regular.otf", 60);
  label->set_fill({255, 255, 51});
  label->set_outline(eng::kWhite, 1);
  return label;
}

eng::Sprite* Popup_Child(eng::Sprite* popup, const std::string& picture, eng::Vec2 at) {
  eng::Sprite* child = popup->add(eng::Sprite::make(picture));
  child->set_position(at);
  return child;
}

// Works on the box alone and ignores visibility, so the hidden circles and Button_Areas still take
// taps. The point must be in the space of the node's parent, as the box is.
bool Inside(const eng::Node* node, eng::Vec2 at) { return node->bounding_box().contains(at); }

}  // namespace

std::unique_ptr<eng::Scene> FindTheDifferent::createScene() {
  return Scene_Of<FindTheDifferent>("FindTheDifferent");
}

std::unique_ptr<FindTheDifferent> FindTheDifferent::create() { return Create_Of<FindTheDifferent>(); }

// Any number but 2 gives the first picture, so every input yields a valid table.
const std::array<FindTheDifferent::Spot, FindTheDifferent::kDifferences>& FindTheDifferent::Spots(
    int picture) {
  return picture == 2 ? kPicture_2 : kPicture_1;
}

// The leading 0 is fixed, so minutes must lie between 0 and 9. Seconds below 10 get a 0 as well: 2
// and 5 give 02:05.
std::string FindTheDifferent::Clock_Text(int minutes, int seconds) {
  char text[32];
  if (seconds >= 10)
    std::snprintf(text, sizeof text, "0%d:%d", minutes, seconds);
  else
    std::snprintf(text, sizeof text, "0%d:0%d", minutes, seconds);
  return text;
}

bool FindTheDifferent::init() {
  Direction = 1;
  if (!minigame::Add_Hand_And_Hud(this, FTDV_STN, FTDV_Hand, 13, 14)) return false;
  Game_State = -1;
  // The first game of a run picks either picture; after that they take turns.
  if (FIRST_IDX == 1) {
    // Moving FIRST_IDX away from 1 keeps later scenes out of this branch. Of the popup buttons
    // only Next changes the picture index; Retry loads the scene again with the same one.
    FIRST_IDX = 100;
    FTD_LEVEL_INDEX = eng::Engine::get().random().uniform_int(1, 2);
  }
  if (FTD_LEVEL_INDEX != 1 && FTD_LEVEL_INDEX != 2) FTD_LEVEL_INDEX = 1;

  Scene_Bg = add(eng::Sprite::make(Numbered("Find_The_Diff_Bg_%d.png", FTD_LEVEL_INDEX)));
  Scene_Bg->set_position(320, 568);

  Hint_Button = add(eng::Sprite::make("FTDV_Hint.png"));
  Hint_Button->set_scale(Item_Scale);
  Hint_Button->set_position(kFar);

  Score_Display = add(eng::Sprite::make("FTDV_Timer.png"));
  Score_Display->set_scale(Item_Scale);
  Score_Display->set_position(kFar);
  Found_Label = Score_Display->add(Count_Text("0"), 1);
  Found_Label->set_position(70, 40);
  Total_Label = Score_Display->add(Count_Text("/10"), 1);
  Total_Label->set_position(140, 40);

  // The HUD's corner buttons lie over the picture; taps there are for the HUD, not wrong taps.
  // Placed over the buttons once the layer is fitted to the screen.
  const char* const corner[2] = {"BT_SETTING.png", "BT_Previous.png"};
  for (int i = 0; i < 2; ++i) {
    eng::Sprite* area = add(eng::Sprite::make(corner[i]));
    area->set_scale(Item_Scale);
    area->set_visible(false);
    area->set_position(50.0f + 100.0f * static_cast<float>(i) - Max_Gap_WIDTH, Max_Gap_HEIGHT + 940);
    Button_Areas[static_cast<std::size_t>(i)] = area;
  }

  Time_Display = add(eng::Sprite::make("FTDV_Timer.png"));
  Time_Display->set_scale(Item_Scale);
  Time_Display->set_position(kFar);
  Time_Label = Time_Display->add(eng::Label::make("03:00", "digital-7 (italic).ttf", 65));
  Time_Label->set_fill(eng::kWhite);
  Time_Label->set_outline(eng::kWhite, 1);
  Time_Label->set_position(112, 52);

  // Each difference gets a circle in both pictures, hidden until it is found. kFar keeps them out
  // of reach until Enter_Effects sets them on their spots.
  for (int k = 0; k < kDifferences; ++k) {
    for (auto* circles : {&Top_Circles, &Bottom_Circles}) {
      eng::Sprite* circle = add(eng::Sprite::make("FTDV_Circle.png"));
      circle->set_scale(Item_Scale);
      circle->set_visible(false);
      circle->set_position(kFar);
      (*circles)[static_cast<std::size_t>(k)] = circle;
    }
  }

  // The shade and the popups are added after the picture and the circles, so they are drawn over
  // them. Opacity 0 and scale 0 hide them until Open_Popup.
  Popup_Shade = add(eng::Sprite::make("Black_Screen.png"));
  Popup_Shade->set_position(320, 568);
  Popup_Shade->set_scale(1.0f, 1.5f);
  Popup_Shade->set_opacity(0);

  Fail_Popup = add(eng::Sprite::make("FTDV_PopupPanel.png"));
  Fail_Popup->set_position(320, 568);
  Fail_Popup->set_scale(0.0f);
  Popup_Child(Fail_Popup, "FTDV_LevelFailed.png", {477, 523});
  Fail_Menu = Popup_Child(Fail_Popup, "FTDV_BT_Menu.png", {350, 225});
  Fail_Retry = Popup_Child(Fail_Popup, "FTDV_BT_Retry.png", {600, 225});

  Complete_Popup = add(eng::Sprite::make("FTDV_PopupPanel.png"));
  Complete_Popup->set_position(320, 568);
  Complete_Popup->set_scale(0.0f);
  Popup_Child(Complete_Popup, "FTDV_LevelComplete.png", {477, 523});
  Complete_Menu = Popup_Child(Complete_Popup, "FTDV_BT_Menu.png", {260, 225});
  Complete_Retry = Popup_Child(Complete_Popup, "FTDV_BT_Retry.png", {475, 225});
  Complete_Next = Popup_Child(Complete_Popup, "FTDV_BT_Next.png", {690, 225});

  Wrong_Mark = add(eng::Sprite::make("FTDV_Wrong.png"));
  Wrong_Mark->set_scale(static_cast<float>(static_cast<double>(Item_Scale) - 0.4));
  Wrong_Mark->set_opacity(0);

  Hint_Particle = add(eng::ParticleSystem::make("Explotion.plist"), 1);
  Hint_Particle->set_position_type(eng::ParticlePositionType::Grouped);
  Hint_Particle->stop();
  Hint_Particle->set_position(kFar);

  Found_Count = 0;
  Score_Count = 0;
  Found_Label->set_text("0");
  // 2 minutes and 60 seconds stand for 03:00. The first tick makes it 59 and shows 02:59; without
  // wrong taps the 180th reaches 00:00.
  Minutes_Left = 2;
  Seconds_Left = 60;
  schedule_every("TimerCall", 1.0f, eng::kForever, 1.0f, [this](float dt) { TimerCall(dt); });
  schedule_once("Enter_Effects", 0.0f, [this] { Enter_Effects(); });
  schedule_once("Tool_Entry_Exit", 0.0f, [this] { Tool_Entry_Exit(); });

  eng::TouchHandlers touches;
  touches.began = [this](const eng::Touch& t) { return onTouchesBegan(t); };
  touches.moved = [this](const eng::Touch& t) { onTouchesMoved(t); };
  touches.ended = [this](const eng::Touch& t) { onTouchesEnded(t); };
  listen_touches(std::move(touches));

  minigame::Fit_To_Screen(this, FTDV_STN.get());
  // Must follow Fit_To_Screen, since to_node turns world points into layer points by the layer's
  // final place and scale.
  Cover_Hud_Corner();
  return true;
}

void FindTheDifferent::Cover_Hud_Corner() {
  Setting_Panel* hud = FTDV_STN.get();
  if (!hud) return;
  // The HUD lays its corner out on the stretched screen, the picture keeps its proportions: on a
  // screen of another shape the two differ, so the areas follow the buttons, at their size.
  const eng::Sprite* const buttons[2] = {hud->Settings_Btn, hud->Level_Btn};
  for (int i = 0; i < 2; ++i) {
    eng::Sprite* area = Button_Areas[static_cast<std::size_t>(i)];
    // A button's position is relative to its own parent, so it goes to world space first and then
    // into this layer, where the areas live.
    area->set_position(to_node(buttons[i]->parent()->to_world(buttons[i]->position())));
    area->set_scale(Item_Scale / Max_ScaleX, Item_Scale / Max_ScaleY);
  }
}

void FindTheDifferent::Enter_Effects() {
  Hint_Button->set_position(52 - Max_Gap_WIDTH, 503);
  Score_Display->set_position(400, 560);
  Time_Display->set_position(245, 560);
  const auto& spots = Spots(FTD_LEVEL_INDEX);
  for (int k = 0; k < kDifferences; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    Top_Circles[i]->set_position(spots[i].top);
    Bottom_Circles[i]->set_position(spots[i].bottom);
  }
}

// Until this has run Game_State is -1, which matches no branch in onTouchesBegan, so early taps do
// nothing.
void FindTheDifferent::Tool_Entry_Exit() {
  if (Game_State == -1) Game_State = 0;
}

// Counts the seconds down within a minute; at 0 it shows the full minute and borrows the next.
// With Minutes_Left at 2 that tick shows 02:00 and leaves 1 minute and 60 seconds. With
// Minutes_Left at 0 there is nothing to borrow, so the clock stops.
void FindTheDifferent::TimerCall(float /*dt*/) {
  Time_Display->set_visible(true);
  Time_Label->set_visible(true);
  Seconds_Left -= 1;
  const int b = Seconds_Left;
  if (b >= 1) {
    Time_Label->set_text(Clock_Text(Minutes_Left, b));
    return;
  }
  if (Minutes_Left >= 1) {
    // The minute is over: 02:00, then 01:59 on the next tick.
    Time_Label->set_text(Clock_Text(Minutes_Left, 0));
    Seconds_Left = 60;
    Minutes_Left -= 1;
    return;
  }
  unschedule("TimerCall");
  Time_Label->set_text("00:00");
  schedule_once("Time_Over", 0.1f, [this] { Time_Over(); });
}

void FindTheDifferent::Score_Action() {
  ++Score_Count;
  Found_Label->set_text(std::to_string(Score_Count));
}

// Input is off for the same half second the popup takes to grow, so its buttons take taps only at
// full size.
void FindTheDifferent::Open_Popup(eng::Sprite* popup) {
  Touch_Duration(0.5f);
  Play_Effect("PanelIn.mp3");
  Popup_Shade->run(act::seq(act::back_out(act::fade_to(0.2f, 200)), act::delay(0.3f)));
  popup->run(act::back_out(act::scale_to(0.5f, Item_Scale)));
}

// Runs half a second after every find and does nothing before the tenth. The state check keeps it
// from opening this popup over the failed one.
void FindTheDifferent::Lvl_Complt() {
  if (Found_Count != kDifferences || Game_State != 0) return;
  Game_State = 1;
  unschedule("TimerCall");
  Open_Popup(Complete_Popup);
}

void FindTheDifferent::Time_Over() {
  // The tenth spot found in the last moment wins over the clock.
  if (Game_State != 0 || Found_Count == kDifferences) return;
  Game_State = 2;
  Open_Popup(Fail_Popup);
}

// Points at the first spot not yet found, in table order, so repeated hints show the same place
// until it is found. A hint costs neither time nor score. With all ten found Hint_Target stays 0
// and there is no flash.
void FindTheDifferent::APPLY_ITEM_FUNCTION_CALL() {
  Play_Effect("win_05.mp3");
  Hint_Target = 0;
  for (int k = 0; k < kDifferences; ++k) {
    if (Top_Circles[static_cast<std::size_t>(k)]->tag() != 1) {
      Hint_Target = k + 1;
      break;
    }
  }
  if (Hint_Target == 0) return;
  if (Hint_Particle->active()) return;
  const eng::Vec2 at = Top_Circles[static_cast<std::size_t>(Hint_Target - 1)]->position();
  // Half a second on, a short flash at the spot. It is stopped half a second after it starts:
  // stopped in the same moment it would not show at all.
  Hint_Particle->run(act::seq(act::delay(0.5f), act::place(at), act::call([this] {
                                Hint_Particle->restart();
                                // A second tap before the first flash begins queues another one.
                                // Its start cancels the stop still pending from the first, which
                                // would otherwise cut it short.
                                unschedule("Tool_End");
                                schedule_once("Tool_End", 0.5f, [this] { Tool_End(); });
                              })));
}

void FindTheDifferent::Tool_End() { Hint_Particle->stop(); }

bool FindTheDifferent::onTouchesBegan(const eng::Touch& touch) {
  Touch_Point = to_node(touch.location);
  // The popup buttons are children of the popups, so they are tested in the popup's own space and
  // not in the layer's.
  const eng::Vec2 on_fail = Fail_Popup->to_node(touch.location);
  const eng::Vec2 on_complete = Complete_Popup->to_node(touch.location);
  if (PopupOpen) return true;

  if (Game_State == 0) {
    for (int k = 0; k < kDifferences; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      eng::Sprite* top = Top_Circles[i];
      eng::Sprite* bottom = Bottom_Circles[i];
      if (!Inside(top, Touch_Point) && !Inside(bottom, Touch_Point)) continue;
      // A tap on a spot already found ends here, with no score and no penalty.
      if (top->visible() || bottom->visible()) return true;
      Score_Action();
      ++Found_Count;
      Tap_Sound();
      Touch_Duration(0.5f);
      top->set_tag(1);
      top->set_visible(true);
      bottom->set_visible(true);
      Appriciation();
      Particle(this, bottom->position(), 0.1f, false, 15);
      schedule_once("Lvl_Complt", 0.5f, [this] { Lvl_Complt(); });
      return true;
    }
    if (Inside(Hint_Button, Touch_Point)) {
      Hint_Button->run(
          act::seq(act::scale_to(0.1f, static_cast<float>(static_cast<double>(Item_Scale) - 0.05)),
                   act::scale_to(0.1f, Item_Scale)));
      APPLY_ITEM_FUNCTION_CALL();
      return true;
    }
    if (Inside(Score_Display, Touch_Point) || Inside(Time_Display, Touch_Point) ||
        Inside(Button_Areas[0], Touch_Point) || Inside(Button_Areas[1], Touch_Point))
      return true;

    // A wrong tap: a cross where the finger was, and five seconds off the clock.
    Wrong_Mark->stop_all_actions();
    Wrong_Mark->set_position(Touch_Point);
    Wrong_Mark->set_opacity(255);
    Wrong_Mark->run(act::seq(act::delay(0.1f), act::fade_to(0.4f, 0)));
    // The penalty stays within the running minute. 42 seconds become 37 at once; with 4 left the
    // label waits, and the next tick turns 1 into 0 and ends the minute.
    if (Seconds_Left > 5) {
      Seconds_Left -= 5;
      Time_Label->set_text(Clock_Text(Minutes_Left, Seconds_Left));
    } else {
      // The next tick ends the minute.
      Seconds_Left = 1;
    }
    Play_Effect("Wrong_tap.wav");
    return true;
  }

  if (Game_State == 2) {
    if (Inside(Fail_Menu, on_fail)) {
      Leave(Fail_Popup, true, 1.0f);
    } else if (Inside(Fail_Retry, on_fail)) {
      Leave(Fail_Popup, false, 0.0f);
    }
    return true;
  }

  if (Game_State == 1) {
    if (Inside(Complete_Menu, on_complete)) {
      Leave(Complete_Popup, true, 1.0f);
    } else if (Inside(Complete_Retry, on_complete)) {
      Leave(Complete_Popup, false, 0.0f);
    } else if (Inside(Complete_Next, on_complete)) {
      FTD_LEVEL_INDEX = FTD_LEVEL_INDEX == 1 ? 2 : 1;
      Leave(Complete_Popup, false, 0.0f);
    }
  }
  return true;
}

// The growing action is stopped before the scale is set, or it could go on and bring the popup
// back. The menu is reached with a one-second fade, while the callers that reload the game pass 0.
void FindTheDifferent::Leave(eng::Sprite* popup, bool to_menu, float fade) {
  Popup_Shade->set_opacity(0);
  popup->stop_all_actions();
  popup->set_scale(0.0f);
  Tap_Sound();
  Touch_Duration(0.5f);
  eng::Engine::get().stage().replace(Scene_Named(to_menu ? "Minigame_LevelScreen" : "FindTheDifferent"),
                                     eng::Transition::Fade, fade);
}

void FindTheDifferent::onTouchesMoved(const eng::Touch& touch) { Touch_Point = to_node(touch.location); }

void FindTheDifferent::onTouchesEnded(const eng::Touch& touch) { Touch_Point = to_node(touch.location); }

void FindTheDifferent::Tap_Sound() {
  minigame::Hide_Hint(FTDV_Hand.get());
  Play_Effect("Tap_Button.mp3");
}

void FindTheDifferent::Touch_Enable() { minigame::Set_Input(true); }
void FindTheDifferent::Touch_Disable() { minigame::Set_Input(false); }

// The latest call decides when input returns, because the earlier timer is dropped first. When the
// win popup opens half a second after the tenth find, input thus stays off for a further half
// second.
void FindTheDifferent::Touch_Duration(float t) {
  unschedule("Touch_Enable");
  Touch_Disable();
  schedule_once("Touch_Enable", t, [this] { Touch_Enable(); });
}
