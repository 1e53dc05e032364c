/*
 * Runs the hub as three steps counted in Step_CNT. Tool_Entry_Exit moves the count on and asks for
 * the hint at the current station; a tap there passes through Scene_Touch_Began to Station_Visit,
 * which pushes the other scene and queues a Back_ method on the hub. That method updates the
 * picture and schedules Tool_Entry_Exit again, and at kDone_Step the level's end is scheduled. The
 * character is built at the start but stays unseen until Back_From_Dress.
 */
#include "levels/ready/Redy_View.h"

#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Entry 0 is the bag: Step_Target, Scene_Touch_Began and Back_From_Bag all rely on it.
constexpr Vec2 kItem_At[Redy_View::kTable_Items] = {
    {268, 723}, {143, 690}, {69, 655}, {136, 636}, {326, 626}, {68, 620}, {221, 618},
};

constexpr float kChar_Scale = Item_Scale - 0.18f;

}  // namespace

Redy_View::Redy_View() : Activity_Scene("Redy_View", RDYV_STN, RDYV_Hand) {
  Config.Direction = 2;
  Config.Background = "RDYV_RedyBg.png";
  Config.Step_Count = kDone_Step;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  Config.Hint_Offsets = {{0, 130}, {-100, 100}};
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Level_Complete;
}

bool Redy_View::Build_Scene() {
  Ready_Cupboard = add(Sprite::make("RDYV_Cupboard.png"));
  Ready_Cupboard->set_position(650, 717);
  Ready_Cupboard->set_scale(Item_Scale);
  Ready_Table = add(Sprite::make("RDYV_Table.png"));
  Ready_Table->set_position(205, 550);
  Ready_Table->set_scale(Item_Scale);
  for (int i = 0; i < kTable_Items; ++i) {
    Sprite* item = add(Sprite::make(Numbered("RDTV_TableItem_%d.png", i + 1)));
    item->set_position(kItem_At[i]);
    item->set_scale(Item_Scale);
    Table_Items[static_cast<std::size_t>(i)] = item;
  }

  // The character waits, invisible, for the dress-up scene to send it in.
  Kid.Build_Body(this, {450, 438}, kChar_Scale);
  Char_Shadow = add(Sprite::make("CharShadow.png"));
  Char_Shadow->set_position(446, 43);
  Char_Shadow->set_scale(kChar_Scale);
  Kid.Build_Clothes(this, kChar_Scale);
  Char_Body = Kid.Char_Body;
  Char_Eyelids = Kid.Char_Eyelids;
  Cloth_Sprites = Kid.Cloth_Sprites;
  // Hidden as well as transparent, so Back_From_Dress has to undo both.
  for (Sprite* s : {Char_Body, Char_Shadow}) {
    s->set_opacity(0);
    s->set_visible(false);
  }
  for (Sprite* part : Kid.Rig_Parts) {
    part->set_opacity(0);
    part->set_visible(false);
  }
  for (Sprite* cloth : Cloth_Sprites) cloth->set_opacity(0);
  // Blinks from the start, unseen while the character is transparent.
  Kid.Blink();
  schedule_update();
  return true;
}

void Redy_View::Tool_Entry_Exit() {
  ++Step_CNT;
  if (Step_CNT < kDone_Step) {
    Touch_Disable();
    Schedule_Tool_Indication(0.5f);
  } else if (Step_CNT == kDone_Step) {
    Touch_Enable();
    Schedule_View_Done(2.0f);
  }
}

Node* Redy_View::Step_Target(int step) {
  switch (step) {
    case kBag_Step:
      return Table_Items[0];
    case kCupboard_Step:
      return Ready_Cupboard;
    default:
      return nullptr;
  }
}

void Redy_View::Show_Hint(int /*step*/, Vec2 at) {
  if (Hand_Indication* hand = Hand()) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

void Redy_View::Scene_Touch_Began(Vec2 at) {
  Sprite* bag = Table_Items[0];
  // The tag turns from -1 to 1 in Station_Visit, so a second tap during the 0.5 s fade cannot push
  // the scene twice.
  if (Hit(bag, at) && bag->tag() == -1 && Step_CNT == kBag_Step) {
    // The packing scene has faded in when the call-back runs; its 1 s timer ends after the return.
    Station_Visit(bag, "BagPacking_View", 0.5f, [this] { Back_From_Bag(); });
    return;
  }
  if (Hit(Ready_Cupboard, at) && Ready_Cupboard->tag() == -1 && Step_CNT == kCupboard_Step) {
    // The hub stands still under dress-up: this 1 s wait ends about half a second after the return.
    Station_Visit(Ready_Cupboard, "DressUp_View", 1.0f, [this] { Back_From_Dress(); });
  }
}

void Redy_View::Station_Visit(Sprite* station, const std::string& scene, float wait,
                              std::function<void()> after) {
  Tap_Sound();
  BridgeClass::Vibrate(25);
  station->set_tag(1);
  if (Setting_Panel* hud = STN()) hud->Icon_Hide();
  // The push runs as an action that can outlast this method, so scene is captured by value; a
  // captured reference could dangle.
  run(act::seq(act::call([scene] { Engine::get().stage().push(Scene_Named(scene), Transition::Fade, 0.5f); }),
               act::delay(wait), act::call(std::move(after))));
}

void Redy_View::Back_From_Bag() {
  Direction = 2;
  if (Setting_Panel* hud = STN()) hud->Icon_Show();
  // The other six things went into the bag.
  for (int i = 1; i < kTable_Items; ++i) Table_Items[static_cast<std::size_t>(i)]->set_visible(false);
  Schedule_Tool_Entry_Exit(1.0f);
}

void Redy_View::Back_From_Dress() {
  Direction = 2;
  if (Setting_Panel* hud = STN()) hud->Icon_Show();
  // Dressed first, while still transparent, so the clothes fade in already right.
  Kid.Wear_Chosen();
  std::vector<Sprite*> all = Kid.All_Sprites();
  // The shadow belongs to the hub, not to Kid, and is added by hand to fade with the rest.
  all.push_back(Char_Shadow);
  for (Sprite* s : all) {
    s->set_visible(true);
    s->run(act::fade_to(0.5f, 255));
  }
  // The fade ends at 0.5 s, the step comes at 1 s, and Tool_Entry_Exit then asks for 2 s more: the
  // level's end falls about 3 s after this method runs.
  Schedule_Tool_Entry_Exit(1.0f);
}
