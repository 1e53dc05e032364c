/*
 * Shows a map of level thumbnails in an order sent by the host and leads from a tapped one to that
 * level's first scene. init reads the order text, Split_Value_Call turns it into Order_Ids or
 * falls back to the default order, and the thumbnails are then moved to their slots. Timers start
 * Random_Effect and Object_Action, which keep the map moving. A tap goes through Level_ThumbClick,
 * which stores Selected_Level, shuts off input and schedules Replace_Scene, which reads it a
 * second later. The back button and the back key both lead to MainScreen.
 */
#include "screens/LevelScreen.h"

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "app/settings_keys.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "engine/ui/image_button.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"

namespace act = eng::act;

namespace {

struct Level_Handover {
  eng::Transition transition;
  float seconds;
};

// Level id -> the hand-over from the map to the level's first scene. Index 0 unused.
constexpr Level_Handover kHandovers[kLevel_Count + 1] = {
    {eng::Transition::None, 0.0f},
    {eng::Transition::TileFadeTopRight, 1.0f},    // breakfast
    {eng::Transition::TileFadeBottomLeft, 1.0f},  // getting ready
    {eng::Transition::TileFadeTopRight, 1.0f},    // school
    {eng::Transition::TileFadeTopRight, 1.0f},    // bus
    {eng::Transition::TileFadeTopRight, 1.0f},    // cafeteria
    {eng::Transition::TileFadeTopRight, 1.0f},    // decoration
    {eng::Transition::TileFadeTopRight, 1.0f},    // minigames
    {eng::Transition::TileFadeTopRight, 1.0f},    // bedtime
    {eng::Transition::TileFadeTopRight, 0.0f},    // morning
};

constexpr float kThumb_Scale = 0.45f;

}  // namespace

std::unique_ptr<eng::Scene> LevelScreen::createScene() { return Scene_Of<LevelScreen>("LevelScreen"); }

std::unique_ptr<LevelScreen> LevelScreen::create() { return Create_Of<LevelScreen>(); }

std::string LevelScreen::Level_Scene(int id) {
  return (id >= 1 && id <= kLevel_Count) ? Level_First_Scene(id, 0) : "";
}

bool LevelScreen::init() {
  eng::Engine& engine = eng::Engine::get();
  // Cleared before the order is read, because Default_Value_Show does nothing while it is set.
  Defaults_Applied = false;
  BridgeClass::Hide_Box_Ad();
  BridgeClass::Screen_Name("LevelScreen");
  engine.audio().stop_all_effects();
  Apply_Music_Switch();

  Selected_Level = 0;
  Minigame_Level = -1;
  Path_Counter = 1;

  Background = add(eng::Sprite::make("LD_BG.png"));
  Background->set_position(320, 568);
  Order_Delimiters = std::string(kOrder_Delimiters);
  Order_Text = BridgeClass::Show_Level_No(0);

  // False means the order is still unset, so the default is filled in here; for other unusable
  // texts Split_Value_Call has already done so.
  if (!Split_Value_Call()) Default_Value_Show();

  for (int n = 1; n <= kLevel_Count; ++n) {
    auto thumb = eng::ImageButton::make(Numbered("LS_Thumb_%d.png", n));
    thumb->set_scale(kThumb_Scale);
    // The anchor is the middle of the top edge, so a slot gives the top of its thumbnail.
    thumb->set_anchor({0.5f, 1.0f});
    thumb->set_press_zoom(false);
    thumb->set_tag(n);
    thumb->set_position(Thumb_Slots[n]);
    thumb->set_callback([this](eng::ImageButton* b, eng::TouchPhase type) { Level_ThumbClick(b, type); });
    Level_Thumbs[n] = add(std::move(thumb));
    Thumb_Objects[n] = Level_Thumbs[n]->add(eng::Sprite::make(Numbered("LS_Thumb__Object_%d.png", n)));
  }

  // Entries 1 to 9 are nine distinct ids 1 to 9 by now (or the default order).
  for (int j = 1; j <= kLevel_Count; ++j) {
    // Order_Ids counts from 0 while the other tables count from 1. If it begins with 3, then
    // thumbnail 3 moves to slot 1 and Level_Position[3] becomes 1.
    const int n = Order_Ids[j - 1];
    LVL_Value[j] = std::to_string(n);
    Level_Position[n] = j;
    Level_Thumbs[n]->set_position(Thumb_Slots[j]);
  }

  for (int n = 1; n <= kLevel_Count; ++n) {
    const eng::Size box = Level_Thumbs[n]->content_size();
    Thumb_Objects[n]->set_position(box.w * 0.5f, box.h * 0.55f);
  }

  // Both particles are children of their thumbnails, so they follow them to any slot, and their
  // positions are in thumbnail units.
  Path_Particle = Level_Thumbs[7]->add(eng::ParticleSystem::make("Level_Object_Particle.plist"), 1);
  Path_Particle->set_position(Path_Points[0]);
  Sleep_Particle = Level_Thumbs[8]->add(eng::ParticleSystem::make("sleeping_node.plist"), 1);
  Sleep_Particle->set_position(250.5f, 290.0f);

  auto menu = eng::Menu::make();
  menu->set_position(50 - Max_Gap_WIDTH, Max_Gap_HEIGHT + 940);
  Back_Menu = add(std::move(menu), 1);
  Back_Btn = Back_Menu->add_item(eng::MenuItem::make("BT_Previous.png", "BT_Previous.png",
                                                     [this](eng::MenuItem* b) { Back_Button_Click(b); }));
  Back_Btn->set_scale(Item_Scale);

  Select_Particle = add(eng::ParticleSystem::make("Tool_Complete.plist"), 1);
  Select_Particle->stop();

  schedule_once("Random_Effect", 0.5f, [this] { Random_Effect(); });
  schedule_once("Object_Action", 1.0f, [this] { Object_Action(); });

  eng::TouchHandlers handlers;
  handlers.began = [](const eng::Touch&) { return true; };
  handlers.moved = [](const eng::Touch&) {};
  handlers.ended = [](const eng::Touch&) {};
  listen_touches(std::move(handlers));
  listen_keys([this](int code) { onKeyReleased(code); });

  set_scale(Max_ScaleX, Max_ScaleY);
  schedule_update();
  return true;
}

bool LevelScreen::Split_Value_Call() {
  const Order_Parse parsed = Parse_Level_Order(Order_Text);
  if (parsed.valid()) {
    Order_Entries = parsed.entries;
    Order_Ids = parsed.ids;
    return true;
  }
  // Logs the verdict and the length but not the text. It has to come before Default_Value_Show,
  // which empties Order_Text.
  eng::log("LevelScreen", "level order from the host not usable (%s, %zu bytes); using 1 to 9",
           Order_Verdict_Name(parsed.verdict), Order_Text.size());
  if (parsed.verdict == Order_Verdict::Unreadable_Entry) return false;
  Default_Value_Show();
  return true;
}

void LevelScreen::Default_Value_Show() {
  if (Defaults_Applied) return;
  Defaults_Applied = true;
  Order_Entries = Order_Table{};
  for (int j = 1; j <= kLevel_Count; ++j) Order_Entries[j] = std::to_string(j);
  Order_Ids = Default_Level_Order();
  Order_Text.clear();
}

void LevelScreen::Level_ThumbClick(eng::ImageButton* sender, eng::TouchPhase type) {
  if (type != eng::TouchPhase::Ended || !sender) return;
  // This drops a first Random_Effect that is still waiting. Later rounds are chained through
  // actions on a thumbnail, and stop_all_actions below ends those.
  unschedule("Random_Effect");
  Touch_Disable();

  const int id = sender->tag();
  Selected_Level = id;
  // Click_LVL is the place on the map, Selected_Level the id: tapping level 3 in slot 1 gives 1
  // and 3.
  Click_LVL = (id >= 1 && id <= kLevel_Count) ? Level_Position[id] : 0;
  Tap_Sound();

  for (int n = 1; n <= kLevel_Count; ++n) {
    eng::ImageButton* thumb = Level_Thumbs[n];
    thumb->stop_all_actions();
    // A thumbnail stopped in mid-swing would otherwise stay tilted.
    thumb->set_rotation(0.0f);
    thumb->set_enabled(false);
    thumb->set_bright(true);
  }

  // The sender's position is its top edge, so the burst is put 130 units below it.
  Select_Particle->set_position(sender->position() - eng::Vec2{0.0f, 130.0f});
  Select_Particle->restart();
  // Comes after the loop, whose stop_all_actions would also end an action just started on the
  // sender.
  Scale_In_out(sender, 0.0f, 1);
  schedule_once("Replace_Scene", 1.0f, [this] { Replace_Scene(); });
}

void LevelScreen::Replace_Scene() {
  const int id = Selected_Level;
  // Guards the kHandovers index. Level 2 leaves with TileFadeBottomLeft over 1 second, level 9
  // with a length of 0.
  if (id < 1 || id > kLevel_Count) return;
  const Level_Handover& handover = kHandovers[id];
  eng::Engine::get().stage().replace(Scene_Named(Level_Scene(id)), handover.transition, handover.seconds);
}

void LevelScreen::Back_Button_Click(eng::MenuItem* sender) {
  Touch_Disable();
  Play_Effect("Tap_Button.mp3");
  eng::Node* button = sender ? static_cast<eng::Node*>(sender) : Back_Btn;
  button->run(act::seq(act::scale_to(0.1f, Item_Scale - 0.1f), act::scale_to(0.1f, Item_Scale),
                       act::delay(0.2f), act::call([] {
                         eng::Engine::get().stage().replace(Scene_Named("MainScreen"), eng::Transition::Fade,
                                                            0.3f);
                       })));
}

void LevelScreen::onKeyReleased(int key) {
  eng::log("LevelScreen", "Key with keycode %d released", key);
  if (key != eng::kKeyBack) return;
  // Unlike the back button, which plays a 0.4 second press first, the key changes the scene at
  // once.
  Touch_Disable();
  eng::Engine::get().audio().stop_all_effects();
  eng::Engine::get().stage().replace(Scene_Named("MainScreen"), eng::Transition::Fade, 0.5f);
}

// Swings one random thumbnail for 2.5 seconds, then calls itself from the end of the sequence to
// pick the next. Swings therefore follow one another, and stopping the thumbnail's actions breaks
// the chain.
void LevelScreen::Random_Effect() {
  const int id = eng::Engine::get().random().uniform_int(1, kLevel_Count);
  Level_Thumbs[id]->run(act::seq(act::rotate_to(1.0f, 3.0f), act::rotate_to(1.0f, -3.0f),
                                 act::rotate_to(0.5f, 0.0f), act::call([this] { Random_Effect(); })));
}

void LevelScreen::Object_Action() {
  // One squash takes 0.26 seconds, so four take 1.04 before the rest of 3 seconds.
  auto squash = [](int times, float rest) {
    return act::forever(
        act::seq(act::repeat(act::seq(act::scale_to(0.13f, 1.0f, 0.9f), act::scale_to(0.13f, 1.0f)), times),
                 act::delay(rest)));
  };
  Thumb_Objects[9]->run(squash(4, 3.0f));
  Thumb_Objects[5]->run(squash(5, 6.0f));

  Thumb_Objects[2]->run(act::forever(act::seq(act::jump_by(1.0f, {0.0f, 0.0f}, 80.0f, 3), act::delay(5.0f))));

  // The start is remembered because each round moves the picture up by 235 units in all; place
  // brings it back while its scale is still 0.
  const eng::Vec2 home = Thumb_Objects[1]->position();
  Thumb_Objects[1]->run(act::forever(
      act::seq(act::together(act::move_by(1.0f, {0.0f, 200.0f}), act::scale_to(1.0f, 0.6f)),
               act::together(act::scale_to(1.0f, 0.0f), act::move_by(1.0f, {0.0f, 35.0f})), act::delay(1.0f),
               act::place(home), act::back_out(act::scale_to(0.5f, 1.0f)), act::delay(5.0f))));

  // The four moves add up to zero in both directions, so the endless loop does not drift.
  Thumb_Objects[3]->run(act::forever(
      act::seq(act::together(act::move_by(0.5f, {-50.0f, -50.0f}), act::rotate_to(0.5f, -10.0f)),
               act::together(act::move_by(0.5f, {50.0f, 50.0f}), act::rotate_to(0.5f, 0.0f)),
               act::together(act::move_by(0.5f, {110.0f, -50.0f}), act::rotate_to(0.5f, 10.0f)),
               act::together(act::move_by(0.5f, {-110.0f, 50.0f}), act::rotate_to(0.5f, 0.0f)))));

  Thumb_Objects[4]->run(act::forever(act::seq(
      act::repeat(act::seq(act::move_by(0.2f, {-50.0f, 0.0f}), act::move_by(0.2f, {50.0f, 0.0f})), 3),
      act::delay(4.0f))));

  Thumb_Objects[6]->run(Rock_Loop(1.0f, 10.0f, -10.0f));

  // The path particle walks the 15 points of its thumbnail, rests, and starts over.
  std::vector<eng::ActionPtr> lap;
  eng::ParticleSystem* particle = Path_Particle;
  // Point 0 is the start, so 15 points give 14 legs of 1.01 seconds. Path_Counter rises as a leg
  // begins, reading 2 on the way to Path_Points[1].
  for (std::size_t i = 1; i < Path_Points.size(); ++i) {
    lap.push_back(act::call([this, particle] {
      if (!particle->active()) particle->start();
      ++Path_Counter;
    }));
    lap.push_back(act::move_to(0.5f, Path_Points[i]));
    lap.push_back(act::delay(0.51f));
  }
  // Emission stops before the jump back to the first point; the next lap's first call starts it
  // again.
  lap.push_back(act::call([this, particle] {
    Path_Counter = 1;
    particle->stop();
  }));
  lap.push_back(act::place(Path_Points[0]));
  lap.push_back(act::delay(4.0f));
  Path_Particle->run(act::forever(act::sequence(std::move(lap))));
}

void LevelScreen::Tap_Sound() { Play_Effect("Sparkle.mp3"); }

// Also undoes the disabling of the single thumbnails done by a click, which Touch_Disable leaves
// alone.
void LevelScreen::Touch_Enable() {
  eng::Engine::get().input().set_enabled(true);
  Back_Menu->set_enabled(true);
  for (int n = 1; n <= kLevel_Count; ++n) {
    Level_Thumbs[n]->set_enabled(true);
    Level_Thumbs[n]->set_bright(true);
  }
}

void LevelScreen::Touch_Disable() {
  eng::Engine::get().input().set_enabled(false);
  Back_Menu->set_enabled(false);
}

void LevelScreen::Touch_Duration(float t) {
  Touch_Disable();
  // A pending Touch_Enable is dropped so that the latest call decides: 1 second, then 2 seconds
  // asked for at 0.5, turns input on at 2.5.
  unschedule("Touch_Enable");
  schedule_once("Touch_Enable", t, [this] { Touch_Enable(); });
}

void LevelScreen::update(float dt) { Second_CNT += dt; }
