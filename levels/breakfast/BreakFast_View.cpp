/*
 * Feeds the child one course at a time, with Course_Index saying which bubble, table item and
 * mouth test are live. CallNextShape raises it and shows the bubble; a tap pushes the kitchen
 * scene, and Back_From_Kitchen then puts the food out and schedules the hint that turns touch on.
 * A touch on the food moves it to the cursor, Tool_Moved runs that course's mouth test, and Eat or
 * Drink plays the meal and calls CallNextShape again. An item's tag is -1 until it is consumed and
 * 1 after, which keeps it from being picked up or eaten twice.
 */
#include "levels/breakfast/BreakFast_View.h"

#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr float kChar_Scale = Item_Scale - 0.1f;
// The drag hint follows the body's position, but Mouth_Rect and the eating, drinking and praise
// points are fixed layer coordinates, so moving the body means moving them too.
constexpr Vec2 kBody_At{320.0f, 498.0f};
// The hint ends at the mouth, a little above the body's middle.
constexpr Vec2 kMouth_Hint{0.0f, 210.0f};
// Where the food goes while the child eats or drinks, and where the praise bursts.
constexpr Vec2 kEating_At{330.0f, 563.0f};
constexpr Vec2 kDrinking_At{330.0f, 453.0f};
constexpr Vec2 kPraise_At{330.0f, 680.0f};

std::string Bubble_Picture(int course) {
  char name[64];
  std::snprintf(name, sizeof name, "BTHRMV_Thinking_Popup_%d.png", course);
  return name;
}

Sprite* Place(Node* parent, const char* picture, Vec2 at, float scale) {
  Sprite* s = parent->add(Sprite::make(picture));
  s->set_position(at);
  s->set_scale(scale);
  return s;
}

}  // namespace

BreakFast_View::BreakFast_View() : Activity_Scene("BreakFast_View", BRKFSTV_STN, BRKFSTV_Hand) {
  Config.Background = "BTHRMV_BreakfasrBg.png";
  Config.Enter_Effect_Delay = 0.0f;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Level_Complete;
}

bool BreakFast_View::init() {
  // Build_Scene ends in CallNextShape, which raises this, so it has to be 1 before the scene is
  // built.
  Course_Index = 1;
  if (!Activity_Scene::init()) return false;
  // The glass on the cursor carries its own drink, hidden until the glass is picked up.
  Tool_Cursor->set_anchor({0.5f, 0.5f});
  Cursor_Drink_Anim = Tool_Cursor->add(Sprite::make("BRFST_DrinkAnim_1.png"), 1);
  // Same offset as Glass_Drink_Anim, so the drink sits alike in the held glass and in the one on
  // the table.
  Cursor_Drink_Anim->set_position(134.0f, 316.0f);
  Cursor_Drink_Anim->set_visible(false);
  return true;
}

bool BreakFast_View::Build_Scene() {
  // Breakfast is always eaten in the first outfit, and the levels after it start from there.
  Top_Indx = Bottom_Indx = Socks_Indx = Shoes_Indx = Tie_Indx = 1;
  Kid.Build_Body(this, kBody_At, kChar_Scale);
  Kid.Build_Clothes(this, kChar_Scale);
  Kid.Wear_Chosen();
  Kid.Blink();
  Char_Body = Kid.Char_Body;
  Char_Eye_Whites = Kid.Char_Eye_Whites;
  Char_Pupils = Kid.Char_Pupils;
  Char_Eyelids = Kid.Char_Eyelids;
  Char_Mouth = Kid.Char_Mouth;

  // The table's front edge hides the child's lap.
  Table_Front = Place(this, "BTHRMV_BreakfasrBgUp.png", {320, 568}, 1.0f);

  Thinking_Popup = add(Sprite::make_empty());
  Thinking_Popup->set_position(190, 716);
  Thinking_Popup->set_anchor({0.85f, 0.0f});
  Thinking_Popup->set_scale(Item_Scale - 0.6f);
  Thinking_Popup->set_visible(false);

  Table_Dish = Place(this, "BTHRMV_Dish.png", {1324, 352}, 1.0f);
  Table_Dish->set_visible(false);

  Drink_Glass = Place(this, "BRFST_Glass.png", {320, 405}, Item_Scale);
  Drink_Glass->set_visible(false);
  Glass_Drink_Anim = Drink_Glass->add(Sprite::make("BRFST_DrinkAnim_1.png"), 1);
  Glass_Drink_Anim->set_position(134.0f, 316.0f);

  Sandwich_Item = Place(this, "BRFST_Sandwich.png", {320, 440}, 1.0f);
  // The three foods hang from their top edge, so points on them need a negative y offset, as in
  // Hint_Start and Back_From_Kitchen.
  Sandwich_Item->set_anchor({0.5f, 1.0f});
  Sandwich_Item->set_visible(false);
  Omelette_Item = Place(this, "OMLTV_OmletFinal.png", {320, 410}, Item_Scale - 0.1f);
  Omelette_Item->set_anchor({0.5f, 1.0f});
  Omelette_Item->set_visible(false);
  Toast_Item = Place(this, "OMLTV_ToastFinal.png", {320, 410}, Item_Scale - 0.1f);
  Toast_Item->set_anchor({0.5f, 1.0f});
  Toast_Item->set_visible(false);

  // Comes last because it gives the empty Thinking_Popup its picture and shows it.
  CallNextShape();
  return true;
}

void BreakFast_View::Enter_Effect() {
  Play_Effect("Tool_Exit.mp3");
  Table_Dish->set_visible(true);
  // The dish starts at x = 1324, off to the right, and comes to rest at 1324 - 1000 = 324.
  Table_Dish->run(act::back_out(act::move_by(0.75f, {-1000.0f, 0.0f})));
}

// ---- courses -------------------------------------------------------------------------------------

Sprite* BreakFast_View::Course_Item(int course) const {
  switch (course) {
    case kDrink:
      return Drink_Glass;
    case kSandwich:
      return Sandwich_Item;
    case kOmelette:
      return Omelette_Item;
    case kToast:
      return Toast_Item;
    default:
      return nullptr;
  }
}

std::string BreakFast_View::Course_Cursor_Picture(int course) {
  switch (course) {
    case kDrink:
      return "BRFST_Glass.png";
    case kSandwich:
      return "BRFST_Sandwich.png";
    case kOmelette:
      return "OMLTV_OmletFinal.png";
    case kToast:
      return "OMLTV_ToastFinal.png";
    default:
      return "";
  }
}

std::string BreakFast_View::Course_Scene(int course) {
  switch (course) {
    case kDrink:
      return "Coldrink_View";
    case kSandwich:
      return "Sandwich_View";
    case kOmelette:
      return "Omlet_View";
    case kToast:
      return "Tost_Making_View";
    default:
      return "";
  }
}

Vec2 BreakFast_View::Hint_Start(int course) const {
  if (course == kDrink) return Drink_Glass->position();
  const Sprite* item = Course_Item(course);
  return item ? item->position() + Vec2{0.0f, -30.0f} : Vec2{};
}

// Raises Course_Index first and decides by the old value. The 1 set in init becomes 2 and shows
// bubble 2, the next call shows bubble 3, and the call that finds 3 leaves 4 and schedules the end
// of the level. Tool_End looks items up by Course_Index, so it has to run for a course before this
// does.
void BreakFast_View::CallNextShape() {
  const int old = Course_Index;
  ++Course_Index;
  if (old == 1 || old == 2) {
    Thinking_Popup->stop_all_actions();
    Thinking_Popup->set_visible(true);
    Thinking_Popup->set_picture(Bubble_Picture(Course_Index));
    Thinking_Popup->set_scale(0.0f);
    Thinking_Popup->run(Pulse_Loop(0.5f, Item_Scale - 0.05f, Item_Scale));
  } else {
    Schedule_View_Done(1.0f);
  }
  Touch_Enable();
}

void BreakFast_View::Bubble_Tapped() {
  Tap_Sound();
  Touch_Disable();
  BridgeClass::Vibrate(25);
  if (Setting_Panel* hud = STN()) hud->Icon_Hide();
  // A copy, so that both callbacks below deal with the tapped course whatever Course_Index holds
  // by then.
  const int course = Course_Index;
  // Ends the pulse, which would fight the shrink. The sequence below also carries the return from
  // the kitchen, so stopping the popup's actions before it ends would leave the food off the
  // table.
  Thinking_Popup->stop_all_actions();
  // The hub waits beneath the kitchen scene: the one-second wait stands still while it is
  // covered, so the food comes onto the table shortly after the hub shows again.
  Thinking_Popup->run(act::seq(act::scale_to(0.25f, 0.0f), act::hide(), act::call([course] {
                                 Engine::get().stage().push(Scene_Named(Course_Scene(course)),
                                                            Transition::Fade, 0.5f);
                               }),
                               act::delay(1.0f), act::call([this, course] { Back_From_Kitchen(course); })));
}

void BreakFast_View::Back_From_Kitchen(int course) {
  Direction = 1;
  if (Setting_Panel* hud = STN()) hud->Icon_Show();
  Sprite* item = Course_Item(course);
  if (!item) return;
  item->set_visible(true);
  // The glass bursts at its own position; the sandwich, whose top is at y = 440, bursts at 380.
  const Vec2 burst = course == kDrink ? Drink_Glass->position() : item->position() + Vec2{0.0f, -60.0f};
  Particle(this, burst, 0.1f, false, 5);
  // Tool_Indication turns touch, switched off in Bubble_Tapped, on again.
  Schedule_Tool_Indication(0.1f);
}

void BreakFast_View::Tool_Indication() {
  Hide_Hint_Parts();
  if (Course_Index < kDrink || Course_Index > kToast) return;
  Touch_Enable();
  if (Hand_Indication* hand = Hand())
    hand->OneWayMove(Hint_Start(Course_Index), Char_Body->position() + kMouth_Hint, -180, 0.0f, 0.5f, -1);
}

// ---- touches -------------------------------------------------------------------------------------

void BreakFast_View::Scene_Touch_Began(Vec2 at) {
  if (Thinking_Popup->visible() && Hit(Thinking_Popup, at)) {
    Bubble_Tapped();
    return;
  }
  for (int course = kDrink; course <= kToast; ++course) {
    Sprite* item = Course_Item(course);
    if (!Hit(item, at) || !item->visible() || item->tag() != -1 || Course_Index != course) continue;
    Click_Common_Action(item, Course_Cursor_Picture(course), Touch_Point);
    if (course == kDrink) {
      Cursor_Drink_Anim->set_visible(true);
    } else {
      // The same scale the item has on the table, so it does not change size when picked up.
      Tool_Cursor->set_scale(course == kSandwich ? 1.0f : Item_Scale - 0.1f);
    }
    return;
  }
}

void BreakFast_View::Tool_Moved(Vec2 /*at*/) {
  switch (Course_Index) {
    case kDrink:
      Drinking_Action();
      break;
    case kSandwich:
      Sandwich_Action();
      break;
    case kOmelette:
      Omlet_Action();
      break;
    case kToast:
      Toast_Action();
      break;
    default:
      break;
  }
}

void BreakFast_View::onTouchesMoved(const Touch& touch) {
  Activity_Scene::onTouchesMoved(touch);
  Eye_Rotation(touch);
}

void BreakFast_View::onTouchesEnded(const Touch& touch) {
  Eye_Rest(Char_Pupils, Eye_Boxes::Main_Char);
  Activity_Scene::onTouchesEnded(touch);
}

// The leading :: is needed: without it the name would find this one-argument member instead of the
// free function.
void BreakFast_View::Eye_Rotation(const Touch& touch) {
  ::Eye_Rotation(Char_Pupils, touch, Eye_Boxes::Main_Char);
}

// ---- eating ----------------------------------------------------------------------------------------

void BreakFast_View::Sandwich_Action() {
  // The tag test lets Eat start once, although later moves may still overlap the mouth.
  if (Sandwich_Item->tag() == -1 && Tool_Cursor->bounding_box().intersects(Mouth_Rect)) Eat(Sandwich_Item);
}

void BreakFast_View::Omlet_Action() {
  if (Omelette_Item->tag() == -1 && Tool_Cursor->bounding_box().intersects(Mouth_Rect)) Eat(Omelette_Item);
}

void BreakFast_View::Toast_Action() {
  if (Toast_Item->tag() == -1 && Tool_Cursor->bounding_box().intersects(Mouth_Rect)) Eat(Toast_Item);
}

void BreakFast_View::Drinking_Action() {
  // The rim of the held glass: its top-left corner.
  const Rect box = Tool_Cursor->bounding_box();
  // A 50 by 50 square reaching 25 above and 25 below the glass's top edge. With the mouth at y 665
  // to 702, the top edge has to be between about 640 and 727.
  const Rect rim{box.min_x(), box.max_y() - 25.0f, 50.0f, 50.0f};
  if (Drink_Glass->tag() == -1 && rim.intersects(Mouth_Rect)) Drink();
}

void BreakFast_View::Chew() {
  const act::Frames chew{{"Main_Char_52.png", "Main_Char_5.png"}, 0.25f};
  Char_Mouth->run(act::repeat(act::animate(chew), 4));
}

// Takes the food off the finger and plays the meal on a fixed timeline: bites at 0, 0.7 and 1.4 s,
// praise and clearing away at 2.5 s, the next course at 3.5 s. Touch stays off until
// CallNextShape.
void BreakFast_View::Eat(Sprite* item) {
  BridgeClass::Vibrate(35);
  Touch_Disable();
  Reset_Began();
  item->set_tag(1);

  // The food goes into the mouth, bite by bite.
  Tool_Cursor->set_position(kEating_At);
  // Rises from y = 563 to 683, inside Mouth_Rect, while shrinking to nothing.
  Tool_Cursor->run(act::together(act::scale_to(2.0f, 0.0f), act::move_by(2.0f, {0.0f, 120.0f})));
  auto bite = [this] { Effect_ID = Play_Effect("Eating.mp3"); };
  run(act::seq(act::call(bite), act::delay(0.7f), act::call(bite), act::delay(0.7f), act::call(bite)));
  Chew();

  // Runs on the scene and not on the cursor, because Tool_End stops the cursor's actions and would
  // cut this sequence short.
  run(act::seq(act::delay(2.5f), act::call([this, item] {
                 Tool_Done_Particle(kPraise_At);
                 Tool_End();
                 // Tool_End has just queued a show() on the item for half a second later; zero
                 // opacity keeps the eaten food unseen when that fires.
                 item->set_opacity(0);
                 item->set_visible(false);
               }),
               act::delay(1.0f), act::call([this] {
                 Play_Effect("Baby_Happy_2.mp3");
                 CallNextShape();
               })));
}

// The counterpart of Eat for the glass, which stays in sight after use: praise at 2.5 s, the empty
// glass slides off at 3.0 s and the next course comes at 4.0 s, after the 0.75 s slide is over.
void BreakFast_View::Drink() {
  BridgeClass::Vibrate(35);
  Touch_Disable();
  Reset_Began();
  Drink_Glass->set_tag(1);

  Tool_Cursor->set_position(kDrinking_At);
  Frame_Animation_WO_SOUND(Cursor_Drink_Anim, 0.0f, 1, 7, "BRFST_DrinkAnim_", 1, 0.3f);
  auto gulp = [this] { Effect_ID = Play_Effect("DrinkSound.mp3"); };
  run(act::seq(act::call(gulp), act::delay(1.0f), act::call(gulp)));
  Chew();

  run(act::seq(act::delay(2.5f), act::call([this] {
                 Tool_Done_Particle(kPraise_At);
                 Tool_End();
                 // The glass comes back empty.
                 Drink_Glass->set_picture("BRFST_Glass.png");
                 Glass_Drink_Anim->set_visible(false);
                 // Needed besides hiding, since Tool_End's delayed show() makes this sprite
                 // visible again.
                 Glass_Drink_Anim->set_opacity(0);
                 Play_Effect("Baby_Happy_2.mp3");
               }),
               act::delay(0.5f), act::call([this] {
                 Play_Effect("Tool_Exit.mp3");
                 Drink_Glass->run(act::seq(act::back_in(act::move_by(0.75f, {1000.0f, 0.0f})), act::hide()));
               }),
               act::delay(1.0f), act::call([this] { CallNextShape(); })));
}

void BreakFast_View::Tool_End() {
  Tool_Cursor->stop_all_actions();
  if (Sprite* item = Course_Item(Course_Index)) {
    Play_Effect("Tool_Exit.mp3");
    Tool_Cursor->run(act::seq(act::move_to(0.5f, item->position()), act::hide()));
    item->run(act::seq(act::delay(0.5f), act::show()));
    if (Course_Index == kDrink) {
      Cursor_Drink_Anim->run(act::seq(act::delay(0.5f), act::hide()));
      Glass_Drink_Anim->run(act::seq(act::delay(0.5f), act::show()));
    }
  }
  Reset_Began();
}

void BreakFast_View::View_Done() {
  Touch_Enable();
  Activity_Scene::View_Done();
}
