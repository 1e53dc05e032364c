/*
 * Plays the wardrobe scene as a chain of timers and taps. Build_Scene lays everything out with the
 * character transparent; Enter_Effect fades it in and then schedules Tool_Entry_Exit, which moves
 * Step_CNT on to the door and later to choosing. Scene_Touch_Began checks that step together with
 * the door's tag, so a tap counts just in its own phase. A thumbnail tap goes to Choose, which
 * stores the choice, dresses Kid and lets Done_Btn_Show test whether every category is filled.
 * Done closes the door and schedules the end of the scene.
 */
#include "levels/ready/DressUp_View.h"

#include <cstdio>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "kit/Eye_Rotation.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"

using namespace eng;

namespace {

constexpr float kChar_Scale = Item_Scale - 0.18f;
constexpr int kTie = 5;

// Category c uses entry c - 1, and Build_Scene appends the item number: category 3, item 2 loads
// DRSPZV_Thumb_3_2.png.
const char* const kThumb_Prefix[kCloth_Categories] = {
    "DRSPZV_Thumb_1_", "DRSPZV_Thumb_2_", "DRSPZV_Thumb_3_", "DRSPZV_Thumb_4_", "DRSPZV_Thumb_5_",
};

// The rows inside the wardrobe: tops, bottoms, socks, shoes, and the ties in a little cluster.
constexpr Vec2 kThumb_At[kCloth_Categories][kCloth_Items] = {
    {{132, 848}, {175, 848}, {218, 848}, {264, 848}, {304, 848}},
    {{93, 687}, {145, 687}, {197, 687}, {249, 687}, {301, 687}},
    {{73, 575}, {131, 575}, {189, 575}, {247, 575}, {305, 575}},
    {{70, 480}, {120, 480}, {170, 480}, {220, 480}, {270, 480}},
    {{90, 424}, {90, 384}, {176, 404}, {243, 425}, {244, 382}},
};

float Thumb_Scale(int category) { return category == kTie ? Item_Scale - 0.1f : Item_Scale; }

}  // namespace

DressUp_View::DressUp_View() : Activity_Scene("DressUp_View", DRSUPZV_STN, DRSUPZV_Hand) {
  Config.Direction = 1;
  Config.Background = "BGPKNGZV_BagPackingBg.png";
  Config.Step_Count = 1;  // only the door has a hint
  Config.Enter_Effect_Delay = 1.0f;
  Config.Hint_Offsets = {{-150, 200}};
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Pop_Scene;
  Config.Next_Scene_Delay = 2.0f;
}

bool DressUp_View::init() {
  Choice_Count = 0;
  if (!Activity_Scene::init()) return false;
  // The first step waits for the character's entrance, whose end starts it.
  unschedule("Tool_Entry_Exit");
  return true;
}

bool DressUp_View::Build_Scene() {
  Done_Button = add(Sprite::make("BT_Done.png"), 2);
  Done_Button->set_position(Max_Gap_WIDTH + 410, Max_Gap_HEIGHT + 940);
  Done_Button->set_scale(Item_Scale);
  Done_Button->set_visible(false);

  Wardrobe = add(Sprite::make("DRSPZV_MainCupboard.png"));
  Wardrobe->set_position(331, 554);
  Wardrobe->set_scale(Item_Scale);
  for (int c = 1; c <= kCloth_Categories; ++c) {
    for (int n = 1; n <= kCloth_Items; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%d.png", kThumb_Prefix[c - 1], n);
      Sprite* thumb = add(Sprite::make(name));
      thumb->set_position(kThumb_At[c - 1][n - 1]);
      thumb->set_scale(Thumb_Scale(c));
      Item_Thumbs[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(n - 1)] = thumb;
    }
  }
  // The closed door covers the thumbnails.
  Wardrobe_Door = add(Sprite::make("DRSPZV_Door_1.png"));
  Wardrobe_Door->set_position(331, 554);
  Wardrobe_Door->set_scale(Item_Scale);

  Kid.Build_Body(this, {450, 438}, kChar_Scale);
  Char_Shadow = add(Sprite::make("CharShadow.png"));
  Char_Shadow->set_position(446, 43);
  Char_Shadow->set_scale(kChar_Scale);
  Kid.Build_Clothes(this, kChar_Scale);
  Char_Body = Kid.Char_Body;
  Char_Pupils = Kid.Char_Pupils;
  Char_Eyelids = Kid.Char_Eyelids;
  Cloth_Sprites = Kid.Cloth_Sprites;
  // Body parts and shadow stay visible but transparent for Enter_Effect to fade in. The clothes
  // are hidden instead, with their opacity left alone, because Choose merely makes them visible.
  Char_Body->set_opacity(0);
  for (Sprite* part : Kid.Rig_Parts) part->set_opacity(0);
  Char_Shadow->set_opacity(0);
  for (Sprite* cloth : Cloth_Sprites) cloth->set_visible(false);

  Light_Shade = add(Sprite::make("DRSV_Shade.png"));
  Light_Shade->set_position(450.05f, 0.0f);
  // Anchored at the middle of its lower edge, so the growth in Enter_Effect spreads upwards from
  // the floor.
  Light_Shade->set_anchor({0.5f, 0.0f});
  Light_Shade->set_scale(Item_Scale - 0.3f);
  Light_Shade->set_opacity(0);

  Star_Particle = add(ParticleSystem::make("DRSV_Star_Particls.plist"), 2);
  Star_Particle->set_position(450.05f, 20.0f);
  Star_Particle->set_position_type(ParticlePositionType::Grouped);
  Star_Particle->stop();

  schedule_update();
  return true;
}

void DressUp_View::Enter_Effect() {
  Star_Particle->restart();
  Light_Shade->run(act::seq(act::together(act::fade_to(0.25f, 255), act::scale_to(0.25f, Item_Scale)),
                            act::delay(0.5f), act::fade_to(0.5f, 0)));
  Play_Effect("Sparkle.mp3");
  Char_Body->run(act::seq(act::delay(0.2f), act::fade_to(0.5f, 255)));
  for (Sprite* part : Kid.Rig_Parts) part->run(act::seq(act::delay(0.2f), act::fade_to(0.5f, 255)));
  // The shadow's sequence carries the timing: 0.2 s wait, 0.5 s fade and 0.5 s pause, so the stars
  // stop and blinking starts at 1.2 s, and the first step follows at about 2.2 s. Since init
  // cancelled the earlier timer, the door step depends on this call.
  Char_Shadow->run(act::seq(act::delay(0.2f), act::fade_to(0.5f, 255), act::delay(0.5f), act::call([this] {
                              Star_Particle->stop();
                              Kid.Blink();
                              Schedule_Tool_Entry_Exit(1.0f);
                            })));
}

void DressUp_View::Tool_Entry_Exit() {
  // Raised before the tests, so the counter must stand at -1 for the first call to reach
  // kDoor_Step.
  ++Step_CNT;
  if (Step_CNT == kDoor_Step) {
    Touch_Disable();
    Schedule_Tool_Indication(0.0f);
  } else if (Step_CNT == kChoose_Step) {
    Touch_Enable();
  }
}

Node* DressUp_View::Step_Target(int step) { return step == kDoor_Step ? Wardrobe_Door : nullptr; }

void DressUp_View::Show_Hint(int /*step*/, Vec2 at) {
  if (Hand_Indication* hand = Hand()) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

void DressUp_View::Scene_Touch_Began(Vec2 at) {
  for (int c = 1; c <= kCloth_Categories; ++c) {
    // Runs backwards so that, where thumbnails overlap, the one added later wins. The break below
    // leaves just this row; the pause Choose puts on Scene_Bg turns down a hit in a later row.
    for (int n = kCloth_Items; n >= 1; --n) {
      Sprite* thumb = Thumb(c, n);
      if (!Hit(thumb, at) || thumb->is_running_action() || Scene_Bg->is_running_action() ||
          Wardrobe_Door->tag() != kDoor_Open || Step_CNT != kChoose_Step)
        continue;
      Choose(c, n);
      break;
    }
  }

  // The tag changes at once but Step_CNT moves on 1.5 s later, so a second tap cannot open the
  // door again and no thumbnail can be chosen in between.
  if (Hit(Wardrobe_Door, at) && Wardrobe_Door->tag() == -1 && Step_CNT == kDoor_Step) {
    Tap_Sound();
    BridgeClass::Vibrate(35);
    run(act::seq(act::delay(0.05f), act::call([] { Play_Effect("door_close.mp3"); })));
    Touch_Disable();
    Wardrobe_Door->set_tag(kDoor_Open);
    Frame_Animation_WO_SOUND(Wardrobe_Door, 0.0f, 1, 7, "DRSPZV_Door_", 1, 0.1f);
    Schedule_Tool_Entry_Exit(1.5f);
  } else if (Hit(Done_Button, at) && Done_Button->visible() && Done_Button->tag() == -1 &&
             Step_CNT == kChoose_Step) {
    Tap_Sound();
    // Step_CNT is still kChoose_Step here, so this tag is what stops further choices while the
    // door closes.
    Wardrobe_Door->set_tag(kDoor_Done);
    BridgeClass::Vibrate(35);
    Done_Button->stop_all_actions();
    Done_Button->set_scale(Item_Scale);
    Done_Button->set_visible(false);
    Done_Button->set_tag(1);
    Reverse_Frame_Animation(Wardrobe_Door, 0.0f, 1, 7, "DRSPZV_Door_", 1, 0.1f);
    Schedule_View_Done(1.5f);
  }
}

void DressUp_View::Choose(int category, int item) {
  Tap_Sound();
  BridgeClass::Vibrate(25);
  // Closes the gate between two choices for a tenth of a second.
  Scene_Bg->run(act::delay(0.1f));
  Category_CNT = category;
  Selecte_CNT = item;
  *Chosen_Item(category) = item;

  Sprite* cloth = Cloth_Sprites[static_cast<std::size_t>(category - 1)];
  cloth->set_visible(true);
  // Marks the category as filled for Done_Btn_Show; choosing again in the same row changes the
  // item and leaves the tag at 1.
  cloth->set_tag(1);
  Kid.Wear(category, item);

  const float s = Thumb_Scale(category);
  Thumb(category, item)->run(act::seq(act::scale_to(0.1f, s - 0.1f), act::scale_to(0.1f, s)));

  // Counts taps, not filled categories. Sound_Call reads the count when its timer fires, so a
  // fourth tap within a second of the third means it finds 4.
  ++Choice_Count;
  schedule_once("Sound_Call", 1.0f, [this] { Sound_Call(); });
  Appriciation();
  Particle(this, Cloth_Sprites[static_cast<std::size_t>(category - 1)]->position(), 0.0f, false, 1);
  Done_Btn_Show();
}

void DressUp_View::Done_Btn_Show() {
  for (const Sprite* cloth : Cloth_Sprites)
    if (cloth->tag() != 1) return;
  // Done_Btn_Show runs after each choice, so the old pulse is stopped first; otherwise a change of
  // clothes would start a second loop on top of it.
  Done_Button->stop_all_actions();
  Done_Button->set_visible(true);
  Done_Button->run(Pulse_Loop(0.25f, Item_Scale - 0.1f, Item_Scale));
}

void DressUp_View::Sound_Call() {
  switch (Choice_Count) {
    case 3:
      Play_Effect("Baby_Happy_1.mp3");
      break;
    case 6:
      Play_Effect("Baby_Happy_2.mp3");
      break;
    case 9:
      Play_Effect("Baby_Happy_4.mp3");
      break;
    case 12:
      Play_Effect("Baby_Happy_5.mp3");
      // Starting over at twelve makes the fifteenth choice sound like the third.
      Choice_Count = 0;
      break;
    default:
      break;
  }
}

// The member hides the kit function of the same name, so the call needs the leading :: to reach
// it.
void DressUp_View::Eye_Rotation(const Touch& touch) {
  ::Eye_Rotation(Char_Pupils, touch, Eye_Boxes::Main_Char);
}

void DressUp_View::onTouchesMoved(const Touch& touch) {
  Activity_Scene::onTouchesMoved(touch);
  Eye_Rotation(touch);
}

void DressUp_View::onTouchesEnded(const Touch& touch) {
  Activity_Scene::onTouchesEnded(touch);
  Eye_Rest(Char_Pupils, Eye_Boxes::Main_Char);
}
