/*
 * Packs a school bag: one tap opens it, things are dragged in one after another, and a last tap
 * closes it. Each thing exists twice, as a picture on the table and as a hidden one inside the
 * bag, with the same index in Pack_Items and Bag_Contents. A touch sets Item_Index and gives the
 * thing to the cursor; Tool_Moved then watches for the cursor to reach Bag_Opening, where
 * Dustbin_Action swaps one picture for the other. Items_Packed decides when the closing step is
 * scheduled.
 */
#include "levels/ready/BagPacking_View.h"

#include <cstdio>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"

using namespace eng;

namespace {

// The lunch box stands far enough in from the table's left end to be seen whole.
constexpr Vec2 kItem_At[BagPacking_View::kItems] = {
    {232, 633}, {100, 577}, {167, 515}, {282, 545}, {64, 525}, {306, 504},
};

}  // namespace

BagPacking_View::BagPacking_View() : Activity_Scene("BagPacking_View", BGPKNGZV_STN, BGPKNGZV_Hand) {
  Config.Direction = 2;
  Config.Background = "BGPKNGZV_BagPackingBg.png";
  Config.Step_Count = kDone_Step;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  Config.Hint_Offsets = {{0, 200}, {0, 80}, {0, 175}};
  Config.Tool_Flies_Back = true;
  Config.Cursor_Offset = {0, 40};
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Pop_Scene;
  Config.Next_Scene_Delay = 2.0f;
}

bool BagPacking_View::init() {
  // The bag's front and flap pictures are those of the chosen bag.
  BAG_SELECT = 1;
  // BAG_SELECT has to be set by now, because Build_Scene puts it into the picture names.
  if (!Activity_Scene::init()) return false;
  Tool_Cursor->set_anchor({0.5f, 0.5f});
  return true;
}

bool BagPacking_View::Build_Scene() {
  Pack_Table = add(Sprite::make("BGPKNGZV_Table.png"));
  Pack_Table->set_position(320, 388);
  Pack_Table->set_scale(Item_Scale);

  School_Bag = add(Sprite::make(Numbered("BGPKNGZV_MainBag_%d_1.png", 1)));
  School_Bag->set_position(445, 650);
  School_Bag->set_scale(Item_Scale);
  // Added before the front and the flap, so the packed things lie behind them; they stay hidden
  // until dropped in.
  for (int i = 0; i < kItems; ++i) {
    Sprite* inside = School_Bag->add(Sprite::make(Numbered("BGPKNGZV_BagItem_%d.png", i + 1)));
    inside->set_position(265, 450);
    inside->set_visible(false);
    Bag_Contents[static_cast<std::size_t>(i)] = inside;
  }
  char name[64];
  std::snprintf(name, sizeof name, "BGPKNGZV_MainBag_%d_2.png", BAG_SELECT);
  Bag_Front = School_Bag->add(Sprite::make(name));
  const Size front = Bag_Front->content_size();
  Bag_Front->set_position(front.w * 0.5f, front.h * 0.5f);
  std::snprintf(name, sizeof name, "BGPKNGZV_MainBag_%d_3.png", BAG_SELECT);
  Bag_Flap = School_Bag->add(Sprite::make(name));
  Bag_Flap->set_position(front.w * 0.5f, front.h * 0.5f);

  for (int i = 0; i < kItems; ++i) {
    Sprite* item = add(Sprite::make(Numbered("BGPKNGZV_BagItem_%d.png", i + 1)));
    item->set_position(kItem_At[i]);
    item->set_scale(Item_Scale);
    Pack_Items[static_cast<std::size_t>(i)] = item;
  }
  schedule_update();
  return true;
}

// Replaces the base version without calling it, so the step number is advanced here and each step
// must schedule its own hint or ending.
void BagPacking_View::Tool_Entry_Exit() {
  ++Step_CNT;
  switch (Step_CNT) {
    case kOpen_Step:
      Touch_Disable();
      Schedule_Tool_Indication(0.0f);
      break;
    case kPack_Step:
      Schedule_Tool_Indication(0.0f);
      break;
    case kClose_Step:
      Schedule_Tool_Indication(0.5f);
      break;
    case kDone_Step:
      Schedule_View_Done(1.0f);
      break;
    default:
      break;
  }
}

// Item_Index counts from 1, as the pictures do: 3 means Pack_Items[2]. A value outside 1 to kItems
// means no tool.
Sprite* BagPacking_View::Step_Tool(int step) {
  if (step != kPack_Step || Item_Index < 1 || Item_Index > kItems) return nullptr;
  return Pack_Items[static_cast<std::size_t>(Item_Index - 1)];
}

Node* BagPacking_View::Step_Target(int step) {
  switch (step) {
    case kOpen_Step:
    case kClose_Step:
      return School_Bag;
    case kPack_Step:
      // The target is the first thing not yet packed, in index order.
      for (Sprite* item : Pack_Items)
        if (item->tag() == -1) return item;
      return nullptr;
    default:
      return nullptr;
  }
}

void BagPacking_View::Show_Hint(int /*step*/, Vec2 at) {
  if (Hand_Indication* hand = Hand()) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

void BagPacking_View::Tap_Indication() {
  Hide_Hint_Parts();
  // While a thing is carried the arrow shows the bag's mouth.
  if (Step_CNT == kPack_Step) Show_Hint(Step_CNT, School_Bag->position() + Vec2{0, 180});
}

// Things are tested before the bag, and where two overlap the lower index wins. In the packing
// step a touch on the bag itself does nothing, because its tag is 1 but the step is not
// kClose_Step.
void BagPacking_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT == kPack_Step) {
    for (int i = 0; i < kItems; ++i) {
      Sprite* item = Pack_Items[static_cast<std::size_t>(i)];
      if (item->tag() != -1 || !Hit(item, at)) continue;
      Item_Index = i + 1;
      Click_Common_Action(item, Numbered("BGPKNGZV_BagItem_%d.png", Item_Index), Touch_Point);
      return;
    }
  }
  if (!Hit(School_Bag, at)) return;
  // The bag's tag goes from -1 to 1 to 2: untouched, open, closed again. It changes at once while
  // the step changes 1 s later, so a quick second tap matches neither case.
  if (School_Bag->tag() == -1 && Step_CNT == kOpen_Step) {
    Bag_Tap(1, false);
  } else if (School_Bag->tag() == 1 && Step_CNT == kClose_Step) {
    Bag_Tap(2, true);
  }
}

void BagPacking_View::Bag_Tap(int new_tag, bool flap_shown) {
  Tap_Sound();
  Play_Effect("Bag_open.mp3");
  BridgeClass::Vibrate(35);
  School_Bag->set_tag(new_tag);
  Bag_Flap->set_visible(flap_shown);
  Schedule_Tool_Entry_Exit(1.0f);
}

void BagPacking_View::Tool_Moved(Vec2 /*at*/) {
  if (Step_CNT == kPack_Step) Dustbin_Action();
}

void BagPacking_View::Dustbin_Action() {
  if (Item_Index < 1 || Item_Index > kItems) return;
  Sprite* inside = Bag_Contents[static_cast<std::size_t>(Item_Index - 1)];
  // The tag lets each thing drop in once; a later move with the same thing ends here.
  if (inside->tag() != -1 || !Tool_Cursor->bounding_box().intersects(Bag_Opening)) return;

  BridgeClass::Vibrate(25);
  inside->set_tag(1);
  Pack_Items[static_cast<std::size_t>(Item_Index - 1)]->set_tag(1);

  // A straight glide into the bag's mouth ...
  Tool_Cursor->run(act::seq(
      act::together(act::rotate_to(0.3f, 0.0f), act::jump_to(0.3f, {447, 741}, 0.0f, 1)), act::hide()));
  // ... and down to the bottom, turning once.
  inside->run(act::seq(act::delay(0.3f), act::show(), act::call([] { Play_Effect("Trash_Object.mp3"); }),
                       act::together(act::rotate_by(0.3f, 360.0f), act::move_to(0.3f, Bag_Target)),
                       act::call([this] {
                         // Runs 0.6 s after the drop (0.3 s wait, 0.3 s fall), when ++Items_Packed
                         // below has already counted this thing, so the third one reads 3 and not
                         // 2.
                         if (Items_Packed == 3) Appriciation();
                         Particle(this, School_Bag->position(), 0.1f, false, 2);
                       })));

  Reset_Began();
  ++Items_Packed;
  if (Items_Packed == kItems) {
    Appriciation();
    Touch_Disable();
    // 1.5 s leaves room for the last thing's 0.6 s way into the bag.
    Schedule_Tool_Entry_Exit(1.5f);
  } else {
    Schedule_Tool_Indication(1.0f);
  }
}
