#include "kit/Setting_Panel.h"

#include <cctype>
#include <cstdlib>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "app/settings_keys.h"
#include "bridge/BridgeClass.h"
#include "bridge/InternetStatus.h"
#include "bridge/Vendaro.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"

namespace act = eng::act;

namespace {

eng::Audio& Audio() { return eng::Engine::get().audio(); }
eng::Settings& Store() { return eng::Engine::get().settings(); }

bool Hit(const eng::Node* node, eng::Vec2 at) { return node->bounding_box().contains(at); }
bool Idle(const eng::Node* node) { return !node->is_running_action(); }

// A level id as the level order stores it ("3"); anything that is not a number counts as 1.
int Level_Id(const std::string& text) {
  const char* p = text.c_str();
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (end == p) return 1;
  return static_cast<int>(v);
}

// Pressed size of a button bounce, the same arithmetic everywhere.
float Minus(float s, double d) { return static_cast<float>(static_cast<double>(s) - d); }
float Plus(float s, double d) { return static_cast<float>(static_cast<double>(s) + d); }

// The HUD lays out in the stretched screen space; its corner buttons take the scene's
// compensation on themselves so that they stay round on any screen shape.
eng::ActionPtr Corner_Scale_To(float t, float s) { return act::scale_to(t, s * Max_ScaleX, s * Max_ScaleY); }
void Set_Corner_Scale(eng::Sprite* b, float s) { b->set_scale(s * Max_ScaleX, s * Max_ScaleY); }

eng::ActionPtr Pulse() {
  return act::forever(
      act::seq(Corner_Scale_To(0.3f, Minus(Item_Scale, 0.1)), Corner_Scale_To(0.3f, Item_Scale)));
}

}  // namespace

std::unique_ptr<Setting_Panel> Setting_Panel::create() {
  auto hud = std::make_unique<Setting_Panel>();
  if (!hud->init()) return nullptr;
  return hud;
}

bool Setting_Panel::init() {
  // 1. A new HUD starts with no popup and the top banner.
  Complete_Shown = false;
  BridgeClass::Hide_Banner_Ad();
  BridgeClass::Show_Top_Banner_Ad();
  PopupOpen = false;
  Popup_Holder = nullptr;
  Audio().stop_all_effects();

  // 2. Layout from Direction (an unknown value falls back to the standard top-left row).
  // The HUD lays out its children in the plain stretched space, whose side edges are always at 0
  // and 640; the scene's side gap is counted in its compensated units, so it is turned into
  // stretched units here rather than added.
  // Across, the buttons keep the distances they have in the scene (50 units from the edge, 100
  // apart), so on a wide screen they line up with the scene's own edge buttons (the title's
  // privacy and more-games column).
  const float gH = Max_Gap_HEIGHT;
  const float sx = Max_ScaleX;
  const float left = 50.0f * sx, right = 640.0f - 50.0f * sx;
  switch (Direction) {
    case 2:
      Btn_Origin = {right, gH + 940.0f};
      Btn_Step = {-100.0f * sx, 0.0f};
      Next_Pos = {right, gH + 840.0f};
      Icon_Pos = {85.0f, 900.0f};
      break;
    case 3:
      Btn_Origin = {left, gH + 940.0f};
      Btn_Step = {0.0f, -100.0f};
      Next_Pos = {480.0f - 30.0f * sx, gH + 940.0f};
      Icon_Pos = {565.0f, 900.0f};
      break;
    case 4:
      Btn_Origin = {right, gH + 940.0f};
      Btn_Step = {0.0f, -100.0f};
      Next_Pos = {640.0f - 150.0f * sx, gH + 940.0f};
      Icon_Pos = {85.0f, 900.0f};
      break;
    default:
      if (Direction != 1) eng::log("Setting_Panel", "unknown HUD layout %d, using 1", Direction);
      Btn_Origin = {left, gH + 940.0f};
      Btn_Step = {100.0f * sx, 0.0f};
      Next_Pos = {480.0f - 30.0f * sx, gH + 940.0f};
      Icon_Pos = {565.0f, 900.0f};
      break;
  }
  // The corner sits on whole units.
  Btn_Origin = {static_cast<float>(static_cast<int>(Btn_Origin.x)),
                static_cast<float>(static_cast<int>(Btn_Origin.y))};

  // The popups draw over the corner buttons; the bursts over the popups.
  Popup_Layer = add(eng::Layer::make(), 1);
  Key_Timer = add(std::make_unique<eng::Node>());
  Key_Timer->set_visible(false);

  // 3. Corner buttons and the icon frame.
  Settings_Btn = add(eng::Sprite::make("BT_SETTING.png"));
  Set_Corner_Scale(Settings_Btn, Item_Scale);
  Settings_Btn->set_position(Btn_Origin);

  Level_Btn = add(eng::Sprite::make("BT_Level.png"));
  Set_Corner_Scale(Level_Btn, Item_Scale);
  Level_Btn->set_position(Btn_Origin + Btn_Step);

  Next_Btn = add(eng::Sprite::make("BT_NEXT.png"));
  Set_Corner_Scale(Next_Btn, Item_Scale);
  Next_Btn->set_position(Next_Pos);
  Next_Btn->set_visible(false);

  Done_Btn = add(eng::Sprite::make("BT_Done.png"));
  Set_Corner_Scale(Done_Btn, Item_Scale);
  Done_Btn->set_position(Btn_Origin + Btn_Step * 2.0f);
  Done_Btn->set_opacity(0);

  Icon_Frame = add(eng::Sprite::make("Icon_Ad.png"));
  Icon_Frame->set_position(Icon_Pos);
  Icon_Frame->set_visible(false);
  Icon_Frame->run(act::forever(act::seq(act::scale_to(0.5f, 0.95f, 1.1f), act::scale_to(0.5f, 1.0f, 1.05f))));

  Settings_Open = false;

  // Level-complete popup.
  Complete_Shade = Popup_Layer->add(eng::Sprite::make("Black_Screen.png"));
  Complete_Shade->set_position(320.0f, 568.0f);
  Complete_Shade->set_scale_y(1.5f);
  Complete_Shade->set_opacity(0);
  Complete_Plate = Popup_Layer->add(eng::Sprite::make("BT_LCPopup.png"));
  Complete_Plate->set_position(320.0f, 618.0f);
  Complete_Plate->set_scale(0.0f);
  Complete_Next = Complete_Plate->add(eng::Sprite::make("BT_NEXT.png"));
  Complete_Next->set_position(375.0f, -120.0f);
  Complete_Replay = Complete_Plate->add(eng::Sprite::make("BT_REPLAY.png"));
  Complete_Replay->set_position(265.0f, -120.0f);
  Complete_Level = Complete_Plate->add(eng::Sprite::make("BT_Level.png"));
  Complete_Level->set_position(155.0f, -120.0f);
  for (eng::Sprite* b : {Complete_Next, Complete_Replay, Complete_Level}) b->set_scale(0.0f);
  Winner_Bursts[0] = add(eng::ParticleSystem::make("Winner_Particle.plist"), 2);
  Winner_Bursts[0]->set_scale_x(-1.0f);
  Winner_Bursts[0]->set_position(107.0f, 645.0f);
  Winner_Bursts[1] = add(eng::ParticleSystem::make("Winner_Particle.plist"), 2);
  Winner_Bursts[1]->set_position(545.0f, 651.0f);
  for (eng::ParticleSystem* p : Winner_Bursts) p->stop();

  // Settings popup.
  Settings_Shade = Popup_Layer->add(eng::Sprite::make("Black_Screen.png"));
  Settings_Shade->set_position(320.0f, 568.0f);
  Settings_Shade->set_scale(2.0f);
  Settings_Shade->set_opacity(0);
  Settings_Plate = Popup_Layer->add(eng::Sprite::make("BT_Setting_Popup.png"));
  Settings_Plate->set_position(320.0f, 370.0f);
  Settings_Plate->set_scale(0.0f);
  Sound_Toggle =
      Settings_Plate->add(eng::Sprite::make(Store().get_bool(kSound_On_Key) ? "BT_ON.png" : "BT_OFF.png"));
  Sound_Toggle->set_position(515.0f, 430.0f);
  Music_Toggle =
      Settings_Plate->add(eng::Sprite::make(Store().get_bool(kMusic_On_Key) ? "BT_ON.png" : "BT_OFF.png"));
  Music_Toggle->set_position(515.0f, 295.0f);
  Home_Btn = Settings_Plate->add(eng::Sprite::make("BT_HOME_STN.png"));
  Home_Btn->set_position(360.0f, 100.0f);
  Home_Btn->set_scale(1.0f);
  Close_Btn = Settings_Plate->add(eng::Sprite::make("BT_CLOSE.png"));
  Close_Btn->set_position(660.0f, 550.0f);

  // Exit popup: a menu of three picture buttons on the plate.
  Exit_Shade = Popup_Layer->add(eng::Sprite::make("Black_Screen.png"));
  Exit_Shade->set_position(320.0f, 568.0f);
  Exit_Shade->set_scale_y(1.5f);
  Exit_Shade->set_opacity(0);
  Exit_Plate = Popup_Layer->add(eng::Sprite::make("BT_EXIT_POPUP.png"));
  Exit_Plate->set_position(320.0f, 370.0f);
  Exit_Plate->set_scale(0.0f);
  Exit_Menu = Exit_Plate->add(eng::Menu::make());
  Exit_Menu->set_position(0.0f, 0.0f);
  Yes_Btn =
      Exit_Menu->add_item(eng::MenuItem::make("BT_YES.png", "", [this](eng::MenuItem*) { YesClick(); }));
  Yes_Btn->set_position(200.0f, 210.0f);
  No_Btn = Exit_Menu->add_item(eng::MenuItem::make("BT_NO.png", "", [this](eng::MenuItem*) { NoClick(); }));
  No_Btn->set_position(520.0f, 210.0f);
  More_Btn =
      Exit_Menu->add_item(eng::MenuItem::make("BT_MORE.png", "", [this](eng::MenuItem*) { MoreApp(); }));
  More_Btn->set_position(360.0f, 100.0f);
  for (eng::MenuItem* b : {Yes_Btn, No_Btn, More_Btn}) b->set_scale(1.0f);

  Show_All_Btn();

  // 4. The title screen has no home or level button, and its icon ad sits lower.
  if (Selected_Level == -1) {
    Home_Btn->set_visible(false);
    Level_Btn->set_visible(false);
    Icon_Pos = {92.0f, 650.0f};
  }

  // 5. Listeners.
  eng::MultiTouchHandlers touches;
  touches.began = [this](const std::vector<eng::Touch>& all) {
    if (!all.empty()) onTouchesBegan(all.front());
  };
  Touch_Listener = listen_all_touches(std::move(touches));
  Key_Listener = listen_keys([this](int code) { onKeyReleased(code); });

  // 6. Popups keep their proportions; the HUD counts the time since the last full-screen ad.
  Popup_Layer->set_scale(Max_ScaleX, Max_ScaleY);
  schedule_update();

  // 7. No icon ad in the minigames that need the space.
  if (Minigame_Level == 4 || Selected_Level == kMinigame_Level_Id) {
    Icon_Hide();
  } else {
    schedule_once("Icon_Show", 1.0f, [this] { Icon_Show(); });
  }
  return true;
}

// ---- called by scenes ----------------------------------------------------------------------

void Setting_Panel::Hide_All_Btn() {
  for (eng::Sprite* b : {Sound_Toggle, Music_Toggle, Home_Btn, Settings_Btn, Level_Btn})
    b->set_visible(false);
  Next_Btn->set_opacity(0);
}

void Setting_Panel::Show_All_Btn() {
  for (eng::Sprite* b : {Sound_Toggle, Music_Toggle, Home_Btn, Settings_Btn, Level_Btn}) b->set_visible(true);
  Next_Btn->set_opacity(255);
}

void Setting_Panel::Icon_Show() {
  if (!Vendaro::isIconADLoaded() || Vendaro::getBannerHeight() < 21) return;
  Icon_Frame->set_position(Icon_Pos);
  BridgeClass::Show_Icon_Ad(Icon_Pos.x, Icon_Pos.y + 13.0f, 105.0f, 120.0f);
  Icon_Frame->set_visible(true);
}

void Setting_Panel::Icon_Hide() {
  Icon_Frame->set_visible(false);
  BridgeClass::Hide_Icon_Ad();
}

void Setting_Panel::Enable_Done_Btn() {
  Play_Effect("Button_Scale.mp3");
  Done_Btn->set_visible(true);
  Done_Btn->set_opacity(255);
  Done_Btn->run(Pulse());
}

void Setting_Panel::Enable_Next_Button() {
  Play_Effect("Button_Scale.mp3");
  Next_Btn->set_visible(true);
  Next_Btn->run(Pulse());
}

void Setting_Panel::Level_Complete_Call() {
  Icon_Hide();
  BridgeClass::Hide_Box_Ad();
  schedule_once("Replace_LevelScreen", 2.0f, [this] { Replace_LevelScreen(); });
}

void Setting_Panel::Replace_LevelScreen() {
  Icon_Hide();
  BridgeClass::Hide_Box_Ad();
  schedule_once("Open_LevelComplete_Popup", 0.0f, [this] {
    Touch_Enable();
    Open_LevelComplete_Popup();
  });
}

// ---- popups ---------------------------------------------------------------------------------

// A popup opens only over a scene that is showing: not over one that is leaving, nor over a hub
// that a close-up covers (a button bounce that ends during the scene change must not leave a
// popup, and PopupOpen, behind for the next scene).
bool Setting_Panel::May_Open_Popup() const {
  if (Leaving) return false;
  const eng::Scene* mine = scene();
  return mine && mine == eng::Engine::get().stage().top();
}

void Setting_Panel::Scene_Leaving() {
  Leaving = true;
  set_listener_enabled(Touch_Listener, false);
  set_listener_enabled(Key_Listener, false);
}

Setting_Panel::~Setting_Panel() {
  // A close-up that pops itself while its settings or exit popup is open (or still closing) takes
  // the popup with it: the hub uncovered beneath must not stay blocked by it.
  Release_Popup();
}

void Setting_Panel::Hold_Popup() {
  PopupOpen = true;
  Popup_Holder = this;
}

void Setting_Panel::Release_Popup() {
  // PopupOpen may belong to another HUD by now (the next scene's, while this one was leaving).
  if (Popup_Holder != this) return;
  PopupOpen = false;
  Popup_Holder = nullptr;
}

void Setting_Panel::Open_Setting_Popup() {
  if (Settings_Plate->is_running_action() || !May_Open_Popup()) return;
  Settings_Open = true;
  Hold_Popup();
  Touch_Disable();
  Settings_Plate->stop_all_actions();
  Settings_Shade->stop_all_actions();
  Play_Effect("PanelIn.mp3");
  Settings_Plate->run(act::back_out(act::scale_to(0.5f, Plus(Item_Scale, 0.2))));
  Settings_Shade->run(act::seq(act::back_out(act::fade_to(0.2f, 200)), act::delay(0.3f),
                               act::call([this] { Touch_Enable(); })));
  BridgeClass::Show_Box_Ad();
  Icon_Hide();
}

void Setting_Panel::Close_Setting_Popup() {
  if (Settings_Plate->is_running_action()) return;
  Settings_Open = false;
  Tap_Sound();
  Touch_Disable();
  Settings_Plate->stop_all_actions();
  Settings_Shade->stop_all_actions();
  Play_Effect("PanelOut.mp3");
  Settings_Plate->run(act::back_in(act::scale_to(0.5f, 0.0f)));
  Settings_Shade->run(act::seq(act::fade_to(0.5f, 0), act::delay(0.15f), act::call([this] {
                                 Touch_Enable();
                                 Closing_Step();
                               })));
}

void Setting_Panel::Open_Exit_Popup() {
  if (Exit_Plate->is_running_action() || !May_Open_Popup()) return;
  Exit_Open = true;
  Hold_Popup();
  Touch_Disable();
  Exit_Plate->stop_all_actions();
  Exit_Shade->stop_all_actions();
  Play_Effect("PanelIn.mp3");
  Exit_Plate->run(act::back_out(act::scale_to(0.5f, Plus(Item_Scale, 0.25))));
  Exit_Shade->run(act::seq(act::back_out(act::fade_to(0.2f, 200)), act::delay(0.3f),
                           act::call([this] { Touch_Enable(); })));
  BridgeClass::Show_Box_Ad();
  Icon_Hide();
}

void Setting_Panel::Close_Exit_Popup() {
  if (Exit_Plate->is_running_action()) return;
  Exit_Open = false;
  Tap_Sound();
  Exit_Plate->stop_all_actions();
  Exit_Shade->stop_all_actions();
  Play_Effect("PanelOut.mp3");
  Exit_Plate->run(act::back_in(act::scale_to(0.5f, 0.0f)));
  Exit_Shade->run(act::seq(act::fade_to(0.2f, 0), act::delay(0.3f), act::call([this] { Closing_Step(); })));
}

void Setting_Panel::Closing_Step() {
  // Another popup opened while this one was closing (the back key during the settings close):
  // the ads and PopupOpen now belong to that popup.
  if (Settings_Open || Exit_Open || Complete_Shown) return;
  BridgeClass::Hide_Box_Ad();
  if (Minigame_Level == 4 || Selected_Level == kMinigame_Level_Id) {
    Icon_Hide();
  } else {
    Icon_Show();
  }
  Release_Popup();
}

void Setting_Panel::Open_LevelComplete_Popup() {
  if (Complete_Plate->is_running_action() || !May_Open_Popup()) return;
  Hold_Popup();
  Touch_Disable();
  Complete_Shown = true;
  Complete_Plate->stop_all_actions();
  Complete_Shade->stop_all_actions();
  Play_Effect("PanelIn.mp3");
  Complete_Plate->run(act::back_out(act::scale_to(0.5f, 1.0f)));
  Complete_Shade->run(act::seq(
      act::back_out(act::fade_to(0.2f, 200)), act::delay(0.3f), act::call([this] {
        Play_Effect("View_Done_Particle.mp3");
        for (eng::ParticleSystem* p : Winner_Bursts) p->restart();
        const float waits[3] = {0.0f, 0.24f, 0.48f};
        eng::Sprite* buttons[3] = {Complete_Level, Complete_Replay, Complete_Next};
        for (int i = 0; i < 3; ++i) {
          buttons[i]->run(act::seq(act::delay(waits[i]), act::call([] { Play_Effect("Button_Press.mp3"); }),
                                   act::back_out(act::scale_to(0.5f, Item_Scale))));
        }
        Touch_Enable();
      })));
  Icon_Hide();
  BridgeClass::Hide_Banner_Box_Ad();
  Icon_Pos = {320.0f, 900.0f + Max_Gap_HEIGHT * 0.6f};
  Icon_Show();
}

// ---- exit popup buttons -----------------------------------------------------------------------

bool Setting_Panel::Exit_Button_Ready() { return PopupOpen && !Exit_Shade->is_running_action(); }

void Setting_Panel::Bounce_Exit_Button(eng::Node* button) {
  Key_Timer->stop_all_actions();
  Key_Timer->run(act::delay(2.0f));
  button->run(act::seq(act::scale_to(0.1f, 0.9f), act::scale_to(0.1f, 1.0f)));
}

void Setting_Panel::YesClick() {
  if (!Exit_Button_Ready()) return;
  Bounce_Exit_Button(Yes_Btn);
  Release_Popup();
  BridgeClass::Hide_Box_Ad();
  Tap_Sound();
  schedule_once("Replace_Sceen", 0.5f, [this] { Replace_Sceen(); });
}

void Setting_Panel::NoClick() {
  if (!Exit_Button_Ready()) return;
  Bounce_Exit_Button(No_Btn);
  Close_Exit_Popup();
}

void Setting_Panel::MoreApp() {
  if (!Exit_Button_Ready()) return;
  Close_Exit_Popup();
  BridgeClass::MoreGame();
}

// ---- leaving the scene ------------------------------------------------------------------------

void Setting_Panel::Go(const std::string& scene_name, eng::Transition t, float duration) {
  if (scene_name.empty()) return;
  // Leaving a close-up leaves its hub too: nothing stays suspended beneath the new scene.
  eng::Engine::get().stage().replace_all(Scene_Named(scene_name), t, duration);
}

void Setting_Panel::Replace_Sceen() {
  // A HUD whose scene is leaving or covered cannot move on: it changes nothing on its way.
  if (!eng::Engine::get().stage().will_change()) return;
  Icon_Hide();
  BridgeClass::Hide_Box_Ad();
  switch (Selected_Level) {
    case 7:
      Minigame_Level = 0;
      if (InternetStatus::hasInternetConnection()) {
        Go("Loading_Screen", eng::Transition::Fade, 0.5f);
      } else {
        Go("Minigame_LevelScreen", eng::Transition::TileFadeBottomLeft, 0.0f);
      }
      break;
    case 0:
      Go("MainScreen", eng::Transition::TileFadeTopRight, 0.0f);
      break;
    case -1:
      eng::Engine::get().stage().end_app();
      break;
    default:
      Selected_Level = 0;
      Go(InternetStatus::hasInternetConnection() ? "Loading_Screen" : "LevelScreen", eng::Transition::Fade,
         0.5f);
      break;
  }
}

void Setting_Panel::Next_Level() {
  if (!eng::Engine::get().stage().will_change()) return;
  // The last position wraps to 1 (so does anything outside the order).
  if (Click_LVL >= kLevel_Count || Click_LVL < 0) Click_LVL = 0;
  Click_LVL = Click_LVL + 1;
  Selected_Level = Level_Id(LVL_Value[Click_LVL]);
  // A minigame chosen earlier must not be started again: the minigames level begins at its menu
  // whichever way it is reached.
  if (Selected_Level == kMinigame_Level_Id) Minigame_Level = 0;
  if (InternetStatus::hasInternetConnection()) {
    Go("Loading_Screen", eng::Transition::Fade, 0.5f);
  } else {
    Go(Level_First_Scene(Selected_Level, 0), eng::Transition::Fade, 0.0f);
  }
}

void Setting_Panel::Replay_Level() {
  Go(Level_First_Scene(Selected_Level, Minigame_Level), eng::Transition::Fade, 0.5f);
}

void Setting_Panel::Replace_Next_Level() {
  Icon_Hide();
  BridgeClass::Hide_Box_Ad();
  Go("Popit_View", eng::Transition::FlipX, 0.5f);
}

// ---- input -------------------------------------------------------------------------------------

void Setting_Panel::Touch_Enable() {
  unschedule("Touch_Enable");
  if (Leaving) return;
  set_listener_enabled(Touch_Listener, true);
}

void Setting_Panel::Touch_Disable() { set_listener_enabled(Touch_Listener, false); }

void Setting_Panel::Touch_Duration(float t) {
  unschedule("Touch_Enable");
  Touch_Disable();
  schedule_once("Touch_Enable", t, [this] { Touch_Enable(); });
}

void Setting_Panel::Tap_Sound() { Play_Effect("Tap_Button.mp3"); }

void Setting_Panel::onTouchesBegan(const eng::Touch& touch) {
  const eng::Vec2 hud = to_node(touch.location);
  const eng::Vec2 settings = Settings_Plate->to_node(touch.location);
  const eng::Vec2 complete = Complete_Plate->to_node(touch.location);
  if (Settings_Btn->is_running_action() || Exit_Shade->is_running_action() ||
      Settings_Shade->is_running_action())
    return;

  auto bounce = [](float low, float high) {
    return act::seq(act::scale_to(0.15f, low), act::scale_to(0.15f, high));
  };
  auto corner_bounce = [] {
    return act::seq(Corner_Scale_To(0.15f, Minus(Item_Scale, 0.1)), Corner_Scale_To(0.15f, Item_Scale));
  };
  auto corner = [&](eng::Sprite* b) { return Hit(b, hud) && !PopupOpen && b->visible() && Idle(b); };
  auto on_settings = [&](eng::Sprite* b) { return Hit(b, settings) && PopupOpen && b->visible() && Idle(b); };
  auto one_shot = [&](eng::Sprite* b) {
    return Hit(b, hud) && !PopupOpen && b->visible() && b->tag() == -1 && b->opacity() == 255;
  };
  auto on_complete = [&](eng::Sprite* b) {
    return Hit(b, complete) && PopupOpen && b->visible() && Idle(b) && b->tag() == -1;
  };

  if (corner(Level_Btn)) {
    Level_Btn->run(act::seq(corner_bounce(), act::call([this] { Open_Exit_Popup(); })));
    Tap_Sound();
    Touch_Duration(0.3f);
  } else if (corner(Settings_Btn)) {
    Settings_Btn->run(act::seq(corner_bounce(), act::delay(0.33f)));
    Open_Setting_Popup();
  } else if (on_settings(Home_Btn)) {
    Close_Setting_Popup();
    Tap_Sound();
    Home_Btn->run(act::seq(bounce(0.7f, 0.8f), act::delay(0.5f), act::call([this] {
                             Icon_Hide();
                             BridgeClass::Hide_Box_Ad();
                             Go("MainScreen", eng::Transition::Fade, 1.0f);
                           })));
  } else if (on_settings(Music_Toggle)) {
    Music_Toggle->run(bounce(0.9f, 1.0f));
    if (!Store().get_bool(kMusic_On_Key)) {
      Store().set_bool(kMusic_On_Key, true);
      Store().flush();
      Audio().set_music_volume(0.03f);
      Music_Toggle->set_picture("BT_ON.png");
    } else {
      Store().set_bool(kMusic_On_Key, false);
      Store().flush();
      Music_Toggle->set_picture("BT_OFF.png");
      Audio().set_music_volume(0.0f);
    }
    Tap_Sound();
  } else if (on_settings(Sound_Toggle)) {
    Sound_Toggle->run(bounce(0.9f, 1.0f));
    if (!Store().get_bool(kSound_On_Key)) {
      Store().set_bool(kSound_On_Key, true);
      Store().flush();
      Audio().set_effects_volume(1.0f);
      Sound_Toggle->set_picture("BT_ON.png");
    } else {
      Store().set_bool(kSound_On_Key, false);
      Store().flush();
      Sound_Toggle->set_picture("BT_OFF.png");
      // Practically silent, not stopped.
      Audio().set_effects_volume(kEffects_Volume_Off);
    }
    Tap_Sound();
  } else if (on_settings(Close_Btn)) {
    Close_Btn->run(bounce(0.9f, 1.0f));
    Tap_Sound();
    Close_Setting_Popup();
  } else if (one_shot(Next_Btn)) {
    Next_Btn->stop_all_actions();
    Next_Btn->set_visible(false);
    Next_Btn->set_opacity(0);
    Next_Btn->set_tag(0);
    Tap_Sound();
    Touch_Disable();
    Popit_Shape = Popit_Shape < 5 ? Popit_Shape + 1 : 1;
    schedule_once("Replace_Next_Level", 0.5f, [this] { Replace_Next_Level(); });
  } else if (one_shot(Done_Btn)) {
    Done_Btn->stop_all_actions();
    Done_Btn->set_tag(0);
    Icon_Hide();
    Done_Btn->run(act::seq(corner_bounce(), act::hide()));
    Tap_Sound();
    schedule_once("Replace_LevelScreen", 2.0f, [this] { Replace_LevelScreen(); });
  } else if (on_complete(Complete_Replay)) {
    Touch_Disable();
    BridgeClass::Hide_Box_Ad();
    Icon_Hide();
    Complete_Replay->set_tag(1);
    Complete_Replay->run(bounce(Plus(Item_Scale, 0.1), Item_Scale));
    Tap_Sound();
    Replay_Level();
  } else if (on_complete(Complete_Level)) {
    Tap_Sound();
    Touch_Disable();
    BridgeClass::Hide_Box_Ad();
    Icon_Hide();
    Complete_Level->set_tag(1);
    Complete_Level->run(act::seq(act::scale_to(0.15f, Plus(Item_Scale, 0.1)), act::delay(0.15f),
                                 act::call([this] { Replace_Sceen(); })));
  } else if (on_complete(Complete_Next)) {
    Tap_Sound();
    Touch_Disable();
    BridgeClass::Hide_Box_Ad();
    Complete_Next->set_tag(1);
    Complete_Next->run(
        act::seq(bounce(Plus(Item_Scale, 0.1), Item_Scale), act::call([this] { Next_Level(); })));
  }
}

void Setting_Panel::onKeyReleased(int code) {
  if (Key_Timer->is_running_action() || Complete_Shown) return;
  Key_Timer->run(act::delay(2.0f));
  eng::log("Setting_Panel", "Key with keycode %d released", code);
  if (code == eng::kKeyBack && !Settings_Open) {
    if (Exit_Open) {
      Close_Exit_Popup();
    } else {
      Open_Exit_Popup();
    }
  }
}

void Setting_Panel::update(float dt) {
  Second_CNT += dt;
  // A hub that pushed a close-up while its own popup was open (its pending actions run on under
  // the popup) comes back with that popup still up, but the close-up's HUD cleared PopupOpen:
  // the popup that shows on the scene that shows holds the flag again.
  if ((Settings_Open || Exit_Open || Complete_Shown) && Popup_Holder != this && !Leaving && scene() &&
      scene() == eng::Engine::get().stage().top())
    Hold_Popup();
}
