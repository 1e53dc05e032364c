/*
 * Builds the menu screen where a child picks one of six minigames, and hands over to the picked
 * one. init lays out hidden thumbnails and shuts input; half a second later Level_Start_Effect
 * pops them in and sets the timers that open input and begin the idle wiggle. A tap goes through
 * Level_ThumbClick, which stores the number in Minigame_Level, to Replace_Scene, which reads it
 * and chooses between the loading screen and the game itself. Second_CNT, raised in update,
 * decides that choice together with the network state.
 */
#include "minigames/Minigame_LevelScreen.h"

#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "app/settings_keys.h"
#include "bridge/BridgeClass.h"
#include "bridge/InternetStatus.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/ui/image_button.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"

namespace act = eng::act;

namespace {

// The level id of the minigames on the level map.

}  // namespace

std::unique_ptr<eng::Scene> Minigame_LevelScreen::createScene() {
  return Scene_Of<Minigame_LevelScreen>("Minigame_LevelScreen");
}

std::unique_ptr<Minigame_LevelScreen> Minigame_LevelScreen::create() {
  return Create_Of<Minigame_LevelScreen>();
}

std::string Minigame_LevelScreen::Minigame_Scene(int number) {
  // Numbers outside 1 to 6 give an empty name, which Replace_Scene checks before it asks the stage
  // for a scene.
  if (number < 1 || number > 6) return "";
  return Level_First_Scene(kMinigame_Level_Id, number);
}

bool Minigame_LevelScreen::init() {
  eng::Engine& engine = eng::Engine::get();
  BridgeClass::Hide_Box_Ad();
  BridgeClass::Screen_Name("Minigame_LevelScreen");
  engine.audio().stop_all_effects();
  Apply_Music_Switch();

  Background = add(eng::Sprite::make("LD_BG.png"));
  Background->set_position(320, 568);

  for (int k = 0; k < 6; ++k) {
    auto thumb = eng::ImageButton::make(Numbered("MLS_Thumb_%d.png", k + 1));
    // The anchor at the top middle makes a thumbnail swing from its upper edge when Random_Effect
    // turns it.
    thumb->set_anchor({0.5f, 1.0f});
    thumb->set_position(Thumb_Slots[static_cast<std::size_t>(k)]);
    thumb->set_press_zoom(false);
    // Not pressable until they have popped in, but never drawn dimmed.
    thumb->set_enabled(false);
    thumb->set_bright(true);
    thumb->set_visible(false);
    thumb->set_scale(0.2f);
    // The tag carries the minigame number, 1 for k = 0 up to 6 for k = 5, and Level_ThumbClick
    // reads the pick from it.
    thumb->set_tag(k + 1);
    thumb->set_callback([this](eng::ImageButton* b, eng::TouchPhase type) { Level_ThumbClick(b, type); });
    Minigame_Thumbs[static_cast<std::size_t>(k)] = add(std::move(thumb));
  }

  auto menu = eng::Menu::make();
  menu->set_position(50 - Max_Gap_WIDTH, Max_Gap_HEIGHT + 940);
  Back_Menu = add(std::move(menu), 1);
  Back_Btn = Back_Menu->add_item(eng::MenuItem::make("BT_Previous.png", "BT_Previous.png",
                                                     [this](eng::MenuItem* b) { Back_Button_Click(b); }));
  Back_Btn->set_scale(Item_Scale);

  Select_Particle = add(eng::ParticleSystem::make("Tool_Complete.plist"), 1);
  Select_Particle->stop();

  schedule_once("Level_Start_Effect", 0.5f, [this] { Level_Start_Effect(); });

  eng::TouchHandlers touches;
  touches.began = [this](const eng::Touch& t) {
    Touch_Point = to_node(t.location);
    return true;
  };
  touches.moved = [this](const eng::Touch& t) { Touch_Point = to_node(t.location); };
  touches.ended = [this](const eng::Touch& t) { Touch_Point = to_node(t.location); };
  listen_touches(std::move(touches));
  listen_keys([this](int code) { onKeyReleased(code); });

  // This must come after Back_Menu is created, because Touch_Disable dereferences it. Input then
  // stays shut until the Touch_Enable timer runs, about 2 seconds in (0.5 + 1.5).
  Touch_Disable();
  set_scale(Max_ScaleX, Max_ScaleY);
  schedule_update();
  return true;
}

// Thumbnail k starts after k * 0.25 seconds, so the sixth appears at 1.25 and is full size at
// 2.25. Input opens at 1.5, when all six are visible but the last ones are still growing.
void Minigame_LevelScreen::Level_Start_Effect() {
  for (int k = 0; k < 6; ++k) {
    Minigame_Thumbs[static_cast<std::size_t>(k)]->run(act::seq(
        act::delay(static_cast<float>(k) * 0.25f), act::show(),
        act::call([] { Play_Effect("Button_Scale.mp3"); }), act::back_out(act::scale_to(1.0f, Item_Scale))));
  }
  schedule_once("Touch_Enable", 1.5f, [this] { Touch_Enable(); });
  schedule_once("Random_Effect", 1.5f, [this] { Random_Effect(); });
}

// Swings one random thumbnail for 2.5 seconds (1 + 1 + 0.5) and then calls itself from the end of
// that action. After the first start no timer is involved, so stopping the thumbnail's actions is
// what ends the chain.
void Minigame_LevelScreen::Random_Effect() {
  const int n = eng::Engine::get().random().uniform_int(1, 6);
  Minigame_Thumbs[static_cast<std::size_t>(n - 1)]->run(
      act::seq(act::rotate_to(1.0f, 3.0f), act::rotate_to(1.0f, -3.0f), act::rotate_to(0.5f, 0.0f),
               act::call([this] { Random_Effect(); })));
}

void Minigame_LevelScreen::Level_ThumbClick(eng::ImageButton* sender, eng::TouchPhase type) {
  if (type != eng::TouchPhase::Ended || !sender) return;
  // Cancels the first wiggle if its timer has not fired yet; one already running is ended by
  // stop_all_actions below.
  unschedule("Random_Effect");
  Minigame_Level = sender->tag();
  Touch_Disable();
  Tap_Sound();
  // Each thumbnail returns to its resting pose, because the stop can catch one half turned or
  // still growing. Disabling them keeps a second tap from changing the pick.
  for (eng::ImageButton* thumb : Minigame_Thumbs) {
    thumb->stop_all_actions();
    thumb->set_rotation(0.0f);
    thumb->set_scale(Item_Scale);
    thumb->set_enabled(false);
    thumb->set_bright(true);
  }
  // The position is the thumbnail's top edge, so the sparkle is moved 100 units down onto the
  // picture.
  Select_Particle->set_position(sender->position() + eng::Vec2{0.0f, -100.0f});
  Select_Particle->restart();
  sender->run(act::seq(act::scale_to(0.1f, Item_Scale - 0.1f), act::scale_to(0.1f, Item_Scale),
                       act::delay(1.0f), act::call([this] { Replace_Scene(); })));
}

void Minigame_LevelScreen::Replace_Scene() {
  eng::Engine& engine = eng::Engine::get();
  // Both conditions must hold: online with Second_CNT at 120 goes through the loading screen,
  // while 119, or no connection, starts the game directly.
  if (InternetStatus::hasInternetConnection() && Second_CNT >= kAd_Gap) {
    engine.settings().set_bool(kReplace_Time_Key, true);
    engine.settings().flush();
    Selected_Level = kMinigame_Level_Id;
    engine.stage().replace(Scene_Named("Loading_Screen"), eng::Transition::Fade, 0.5f);
    return;
  }
  const std::string next = Minigame_Scene(Minigame_Level);
  if (next.empty()) return;
  engine.stage().replace(Scene_Named(next), eng::Transition::FadeUpTiles, 0.5f);
}

void Minigame_LevelScreen::Back_Button_Click(eng::MenuItem* sender) {
  Touch_Disable();
  Play_Effect("Tap_Button.mp3");
  // The map follows 0.4 seconds after the tap (0.1 + 0.1 + 0.2), once the button has finished its
  // bounce.
  eng::Node* button = sender ? static_cast<eng::Node*>(sender) : Back_Btn;
  button->run(act::seq(act::scale_to(0.1f, Item_Scale - 0.1f), act::scale_to(0.1f, Item_Scale),
                       act::delay(0.2f), act::call([this] { Go_To_Map(0.3f); })));
}

// The key has no button to animate, so it leaves at once and uses a longer fade, 0.5 instead of
// 0.3.
void Minigame_LevelScreen::onKeyReleased(int key) {
  if (key != eng::kKeyBack) return;
  Touch_Disable();
  eng::Engine::get().audio().stop_all_effects();
  Go_To_Map(0.5f);
}

void Minigame_LevelScreen::Go_To_Map(float fade) {
  eng::Engine::get().stage().replace(Scene_Named("LevelScreen"), eng::Transition::Fade, fade);
}

void Minigame_LevelScreen::Tap_Sound() { Play_Effect("Sparkle.mp3"); }

void Minigame_LevelScreen::Touch_Enable() {
  eng::Engine::get().input().set_enabled(true);
  Back_Menu->set_enabled(true);
  for (eng::ImageButton* thumb : Minigame_Thumbs) {
    thumb->set_enabled(true);
    thumb->set_bright(true);
  }
}

// The thumbnails' own enabled state is left alone here; Level_ThumbClick switches that off itself.
void Minigame_LevelScreen::Touch_Disable() {
  eng::Engine::get().input().set_enabled(false);
  Back_Menu->set_enabled(false);
}

void Minigame_LevelScreen::Touch_Duration(float t) {
  Touch_Disable();
  unschedule("Touch_Enable");
  schedule_once("Touch_Enable", t, [this] { Touch_Enable(); });
}

void Minigame_LevelScreen::update(float dt) { Second_CNT += dt; }
