/*
 * Cleans the inside of the bus in three rounds: trash is carried to the bin, dirt is wiped with a
 * cloth and webs are brushed away, after which the scene goes on to BusDriving_View.
 * Tool_Entry_Exit brings in the tool of each round, Scene_Touch_Began picks something up, and
 * Tool_Moved passes the drag to Dustbin_Action, Towel_Action or Mob_Action. The trash round ends
 * by count, the two rubbing rounds by the progress bar. A tag of -1 means still to do on trash,
 * dirt and webs, and not yet picked up on the cloth and the brush.
 */
#include "levels/bus/Bus_Inside_View.h"

#include <algorithm>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr Vec2 kWeb_At[Bus_Inside_View::kWebCount] = {{424, 892}, {139, 842}, {511, 721}};
constexpr Vec2 kDirt_At[Bus_Inside_View::kDirtCount] = {
    {138, 398}, {453, 471}, {402, 604}, {204, 604}, {72, 603}, {121, 719}, {576, 600}, {90, 95}, {521, 97},
};
constexpr Vec2 kTrash_At[Bus_Inside_View::kTrashCount] = {
    {503, 351}, {540, 158}, {313, 470}, {342, 310}, {65, 161}, {321, 400},
};
constexpr Vec2 kUp{0, 1000};
constexpr Vec2 kDown{0, -1000};
// A little under 100, so that rounding in the summed steps cannot keep a round from ending.
constexpr float kBarFull = 99.99f;

// Adds a stopped effect that moves along with its parent; Rub_First starts it when something is
// really rubbed. The parent owns it and the returned pointer is for use only.
ParticleSystem* Add_Particle(Node* parent, const char* file, Vec2 at, float sx, float sy) {
  auto p = ParticleSystem::make(file);
  p->set_position_type(ParticlePositionType::Grouped);
  p->set_position(at);
  p->set_scale(sx, sy);
  p->stop();
  return parent->add(std::move(p), 1);
}

}  // namespace

Bus_Inside_View::Bus_Inside_View() : Activity_Scene("Bus_Inside_View", BISCV_STN, BISCV_Hand) {
  Config.Direction = 1;
  Config.Background = "BISCV_BusInsideBg.png";
  Config.Step_Count = kDone;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  Config.Hint_Offsets = {{0, 80}, {0, 150}, {0, 0}, {-80, 5}};
  Config.Tool_Flies_Back = true;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Next_Scene;
  Config.Next_Scene = "BusDriving_View";
  Config.Next_Transition = Transition::TileFadeTopRight;
  Config.Next_Transition_Time = 0.5f;
  Config.Next_Scene_Delay = 2.0f;
  // The bin goes down and the cloth comes up in its place.
  Config.Swap.Out_By = kDown;
  Config.Swap.In_By = kUp;
  Config.Swap.Hint_After = 2.0f;
}

bool Bus_Inside_View::init() {
  // 1-based, like the numbers in the picture names.
  Trash_Pick = 1;
  Trash_Count = 0;
  if (!Activity_Scene::init()) return false;
  Tool_Cursor->set_anchor({0.5f, 0.5f});
  // Both effects hang on Tool_Cursor, so they are added after Activity_Scene::init and follow
  // whatever tool is held.
  Cloth_Particle = Add_Particle(Tool_Cursor, "CLSRMV_TowelParticle.plist", {105, 175}, 1.4f, 1.4f);
  // The dust falls from the brush head, so the effect is turned upside down.
  Dust_Particle = Add_Particle(Tool_Cursor, "MOB_DUST_Particle.plist", {110, 550}, 0.7f, -1.3f);
  return true;
}

bool Bus_Inside_View::Build_Scene() {
  auto place = [this](const std::string& picture, Vec2 at, float scale = Item_Scale) {
    Sprite* s = add(Sprite::make(picture));
    s->set_position(at);
    s->set_scale(scale);
    return s;
  };
  for (int i = 0; i < kWebCount; ++i)
    Spider_Webs[static_cast<std::size_t>(i)] = place(Numbered("BISCV_SpiderWeb_%d.png", i + 1), kWeb_At[i]);
  for (int i = 0; i < kDirtCount; ++i)
    Dirt_Spots[static_cast<std::size_t>(i)] = place(Numbered("BISCV_Dirt_%d.png", i + 1), kDirt_At[i]);
  for (int i = 0; i < kTrashCount; ++i)
    Trash_Items[static_cast<std::size_t>(i)] = place(Numbered("BISCV_Trash_%d.png", i + 1), kTrash_At[i]);

  // Waits below the screen; kUp later lifts it to y 50. The cloth and the brush start at -900 and
  // come to rest at 100.
  Dustbin = place("TOLTZ_DustbinBack.png", {320, -950});
  Dustbin->set_visible(false);
  // What was thrown in lies inside, behind the bin's front.
  for (int i = 0; i < kTrashCount; ++i) {
    Sprite* inside = Dustbin->add(Sprite::make(Numbered("BISCV_Trash_%d.png", i + 1)));
    inside->set_position(175, 410);
    inside->set_visible(false);
    Bin_Trash[static_cast<std::size_t>(i)] = inside;
  }
  Dustbin_Front = Dustbin->add(Sprite::make("TOLTZ_DustbinFront.png"), 1);
  const Size bin = Dustbin->content_size();
  Dustbin_Front->set_position(bin.w * 0.5f, bin.h * 0.5f);

  Cloth_Tool = place("CLSRM_Cloth.png", {320, -900}, Item_Scale - 0.1f);
  Cloth_Tool->set_visible(false);
  Web_Brush = place("BISCV_SpiderThumb_1.png", {320, -900});
  Web_Brush->set_visible(false);
  return true;
}

// ---- steps ------------------------------------------------------------------------------------------

void Bus_Inside_View::Tool_Entry_Exit() {
  // Counted up before the switch, so each case names the step being entered.
  ++Step_CNT;
  Touch_Disable();
  switch (Step_CNT) {
    case kTrash:
      Play_Effect("Tool_Exit.mp3");
      Dustbin->set_visible(true);
      Dustbin->run(act::back_out(act::move_by(0.75f, kUp)));
      Schedule_Tool_Indication(1.0f);
      break;
    case kCloth:
      // Uses the swap set up in the constructor: the bin leaves downwards and the cloth rises.
      Commom_Tool_Done(Dustbin, Cloth_Tool);
      break;
    case kBrush:
      // Closes the bar that the first pick-up of the cloth opened; the brush opens it again in the
      // same way.
      Progress_Entry_Exit();
      Play_Effect("Tool_Exit.mp3");
      Cloth_Tool->run(act::seq(act::back_in(act::move_by(0.75f, kDown)), act::hide(), act::delay(0.5f),
                               act::call([] { Play_Effect("PanelIn.mp3"); })));
      // The cloth is gone after 0.75 s and the panel sound comes at 1.25 s, so the brush has the
      // stage to itself at 2.5 s. It arrives at 3.25 s and its hint follows 0.5 s later.
      Web_Brush->run(act::seq(act::delay(2.5f), act::call([] { Play_Effect("Tool_Exit.mp3"); }), act::show(),
                              act::back_out(act::move_by(0.75f, kUp)),
                              act::call([this] { Schedule_Tool_Indication(0.5f); })));
      break;
    case kDone:
      Progress_Entry_Exit();
      Play_Effect("Tool_Exit.mp3");
      Web_Brush->run(
          act::seq(act::back_in(act::move_by(0.75f, kDown)), act::hide(), act::delay(0.5f), act::call([this] {
                     Touch_Enable();
                     Schedule_View_Done(1.0f);
                   })));
      break;
    default:
      break;
  }
}

void Bus_Inside_View::On_Tool_Leaving(Sprite* /*tool*/) { Play_Effect("Tool_Exit.mp3"); }

// Finds the next thing to do in array order, or null when nothing is left; callers take null as no
// hint.
Sprite* Bus_Inside_View::First_Unset(Sprite* const* sprites, int count) const {
  for (int i = 0; i < count; ++i)
    if (sprites[i]->tag() == -1) return sprites[i];
  return nullptr;
}

Sprite* Bus_Inside_View::Step_Tool(int step) {
  switch (step) {
    // The carried piece of trash flies back to where it lay.
    case kTrash:
      // Trash_Pick counts from 1; the clamp keeps the index inside the array whatever it holds.
      return Trash_Items[static_cast<std::size_t>(std::clamp(Trash_Pick, 1, kTrashCount) - 1)];
    case kCloth:
      return Cloth_Tool;
    case kBrush:
      return Web_Brush;
    default:
      return nullptr;
  }
}

Node* Bus_Inside_View::Step_Target(int step) {
  // The arrow shows the first piece of trash still on the floor; none once all are thrown.
  if (step == kTrash) return First_Unset(Trash_Items.data(), kTrashCount);
  return Step_Tool(step);
}

void Bus_Inside_View::Show_Hint(int step, Vec2 at) {
  Hand_Indication* hand = Hand();
  if (!hand) return;
  // The brush lies on its side: the arrow points at it from the left and swings sideways.
  if (step == kBrush) {
    hand->Arrow1Indi(at, 0.0f, 0.5f, 90.0f, -1, true);
  } else {
    hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
  }
}

// Points to where the held thing should go, while Show_Hint points to the thing to pick up: the
// bin for trash, the first dirt spot for the cloth, the first web for the brush. With no target
// left no arrow appears.
void Bus_Inside_View::Tap_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (!hand) return;
  const Node* target = nullptr;
  Vec2 offset{0, 80};
  switch (Step_CNT) {
    case kTrash:
      target = Dustbin;
      offset = {0, 180};
      break;
    case kCloth:
      target = First_Unset(Dirt_Spots.data(), kDirtCount);
      break;
    case kBrush:
      target = First_Unset(Spider_Webs.data(), kWebCount);
      break;
    default:
      break;
  }
  if (target) hand->Arrow1Indi(target->position() + offset, 0.0f, 0.5f, 180.0f, -1, false);
}

// ---- touches ----------------------------------------------------------------------------------------

Vec2 Bus_Inside_View::Cursor_Anchor(int step) { return step == kTrash ? Vec2{0.5f, 0.0f} : Vec2{0.5f, 0.5f}; }

void Bus_Inside_View::Click_Common_Action(Sprite* tool, const std::string& texture, Vec2 at) {
  Activity_Scene::Click_Common_Action(tool, texture, at);
  // Set after the base call, so that the held cloth has the same slightly smaller size that
  // Build_Scene gave the one lying there.
  if (Step_CNT == kCloth) Tool_Cursor->set_scale(Item_Scale - 0.1f);
}

// Trash hangs with its bottom edge 30 above the finger, so the finger does not cover it; the tools
// are held by their middle.
Vec2 Bus_Inside_View::Carry_Point(Vec2 at) { return Step_CNT == kTrash ? at + Vec2{0, 30} : at; }

void Bus_Inside_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT == kTrash) {
    for (int i = 0; i < kTrashCount; ++i) {
      Sprite* item = Trash_Items[static_cast<std::size_t>(i)];
      // Pieces already thrown have tag 1 and are passed over. Where pieces overlap, the one with
      // the lowest index is taken.
      if (item->tag() == -1 && Hit(item, at)) {
        Trash_Pick = i + 1;
        Click_Common_Action(item, Numbered("BISCV_Trash_Move_%d.png", Trash_Pick), Touch_Point);
        return;
      }
    }
  }
  // The first pick-up of the cloth or the brush opens the bar; later ones go on where it stood.
  auto pick_up = [this, at](Sprite* tool, const char* texture) {
    Click_Common_Action(tool, texture, at);
    if (tool->tag() == -1) {
      Progress_Entry_Exit();
      tool->set_tag(1);
    }
  };
  if (Step_CNT == kCloth && Cloth_Tool->visible() && Hit(Cloth_Tool, at)) {
    pick_up(Cloth_Tool, "CLSRM_Cloth.png");
  } else if (Step_CNT == kBrush && Web_Brush->visible() && Hit(Web_Brush, at)) {
    pick_up(Web_Brush, "BISCV_SpiderThumb_1.png");
    // Follows pick_up, because the animation runs on the cursor that now shows the brush.
    ToolAnimation();
  }
}

void Bus_Inside_View::ToolAnimation() {
  act::Frames frames;
  frames.pictures = {"BISCV_SpiderThumb_2.png", "BISCV_SpiderThumb_1.png"};
  frames.frame_time = 0.1f;
  // Two pictures of 0.1 s each, repeated without end; it lasts until the cursor's actions are
  // stopped.
  Tool_Cursor->run(act::forever(act::animate(frames)));
}

void Bus_Inside_View::Tool_Moved(Vec2 /*at*/) {
  switch (Step_CNT) {
    case kTrash:
      Dustbin_Action();
      break;
    case kCloth:
      Towel_Action();
      break;
    case kBrush:
      Mob_Action();
      break;
    default:
      break;
  }
}

// Called on each move with a piece in hand; does nothing until the piece or the finger reaches
// Bin_Mouth.
void Bus_Inside_View::Dustbin_Action() {
  const int pick = std::clamp(Trash_Pick, 1, kTrashCount);
  Sprite* in_bin = Bin_Trash[static_cast<std::size_t>(pick - 1)];
  // The trash is held above the finger: it goes in when it reaches the bin's mouth, or when the
  // finger itself is on the mouth.
  const bool at_mouth = Tool_Cursor->bounding_box().intersects(Bin_Mouth) || Bin_Mouth.contains(Touch_Point);
  // The tag on the copy in the bin stops a second move from counting the same piece again.
  if (in_bin->tag() != -1 || !at_mouth) return;
  BridgeClass::Vibrate(25);
  in_bin->set_tag(1);
  // Takes the piece out of the hints and out of Scene_Touch_Began, which look for tag -1.
  Trash_Items[static_cast<std::size_t>(pick - 1)]->set_tag(1);
  // The held piece drops into the mouth; its copy inside the bin falls to the bottom.
  Tool_Cursor->run(act::seq(
      act::together(act::rotate_to(0.3f, 0.0f), act::jump_to(0.3f, {329, 154}, 0.0f, 1)), act::hide()));
  // Waits out the 0.3 s drop of the cursor, so the copy appears as the held piece vanishes. It
  // then falls from y 410 to 200 with one full turn.
  in_bin->run(act::seq(act::delay(0.3f), act::show(), act::call([] { Play_Effect("Trash_Object.mp3"); }),
                       act::together(act::rotate_by(0.3f, 360.0f), act::move_to(0.3f, {175, 200})),
                       act::call([this] {
                         // Runs about 0.6 s after the drop began, so it reads Trash_Count after
                         // the increment below: the third piece gives 3 and earns praise halfway.
                         if (Trash_Count == 3) Appriciation();
                         Particle(this, Dustbin->position(), 0.1f, false, 2);
                       })));
  // Ends the drag without Tool_End, which would fly the piece back to the floor.
  Reset_Began();
  ++Trash_Count;
  if (Trash_Count == kTrashCount) {
    Appriciation();
    Touch_Disable();
    // Leaves time for the last piece to finish its fall of about 0.6 s before the bin goes away.
    Schedule_Tool_Entry_Exit(1.5f);
  } else {
    Schedule_Tool_Indication(0.8f);
  }
}

// ---- rubbing ------------------------------------------------------------------------------------------

bool Bus_Inside_View::Rub_First(Sprite* const* spots, int count, const Rect& area, int per_move,
                                ParticleSystem* particle) {
  // Rubs the first fitting spot and returns, so where spots overlap one move works on one of them
  // and the bar gets one kBarPerMove. Finished spots, with another tag or no opacity left, are
  // skipped.
  for (int i = 0; i < count; ++i) {
    Sprite* spot = spots[i];
    if (spot->tag() != -1 || spot->opacity() == 0 || !area.intersects(spot->bounding_box())) continue;
    // Restarted only when idle; doing it on every move would keep throwing the effect back to its
    // beginning.
    if (!particle->active()) particle->restart();
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    // When Rub_Overlay returns true, the arrow is placed anew, on the first spot that still has
    // tag -1.
    if (Rub_Overlay(*this, spot, -per_move, kBarPerMove)) Tap_Indication();
    Rub_Sound(*this, "CleaningSponge.mp3", 0.75f);
    return true;
  }
  return false;
}

void Bus_Inside_View::Towel_Action() {
  // Moves that come while the bar runs an action are dropped, so the speed of the bar also limits
  // how fast the child can clean.
  if (Progress_Bar->is_running_action()) return;
  Rub_First(Dirt_Spots.data(), kDirtCount, Tool_Cursor->bounding_box(), kDirtPerWipe, Cloth_Particle);
  // The bar decides the end of the round, not the spots. kDirtPerWipe, kBarPerMove and the number
  // of spots therefore have to be changed together, or the bar fills too early or too late.
  if (Progress_Percent() < kBarFull) return;
  Appriciation();
  Touch_Disable();
  // Must come before the step changes: Step_Tool knows the cloth under kCloth and gives null for
  // kClothDone, so the cloth could not be sent back.
  Tool_End();
  // A step of its own for the pause, in which Tool_Moved and Scene_Touch_Began do nothing; the
  // next Tool_Entry_Exit counts on from it to the brush.
  Step_CNT = kClothDone;
  Schedule_Tool_Entry_Exit(1.0f);
}

void Bus_Inside_View::Mob_Action() {
  if (Progress_Bar->is_running_action()) return;
  // The bristles: a strip just above the top-left of the held brush.
  const Rect box = Tool_Cursor->bounding_box();
  // Starts at the top-left corner of the held picture and reaches 100 to the right and 75 up, so
  // webs are cleaned by the head and not by the handle.
  const Rect head{box.min_x(), box.max_y(), 100.0f, 75.0f};
  Rub_First(Spider_Webs.data(), kWebCount, head, kWebPerBrush, Dust_Particle);
  if (Progress_Percent() < kBarFull) return;
  Appriciation();
  Touch_Disable();
  Tool_End();
  // No pause step here: Step_CNT stays at kBrush until Tool_Entry_Exit counts it up to kDone.
  Schedule_Tool_Entry_Exit(1.0f);
}

// ---- letting go ------------------------------------------------------------------------------------

void Bus_Inside_View::Tool_End() {
  // Both effects belong to the shared cursor, so both are stopped whichever tool was held;
  // otherwise one could go on while the tool flies back.
  Cloth_Particle->stop();
  Dust_Particle->stop();
  Activity_Scene::Tool_End();
}
