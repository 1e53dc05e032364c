#include "levels/school/ClassRoom_View.h"

#include <algorithm>
#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/layer.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr float kBarFull = 99.99f;
// Where a piece of litter lands inside the bin, and where it waits above it (bin coordinates).
constexpr Vec2 kBinLanding{175.0f, 200.0f};
constexpr Vec2 kBinDrop{175.0f, 410.0f};
// The held piece hops into the bin's mouth before the one inside drops down.
constexpr Vec2 kIntoBin{329.0f, 154.0f};

constexpr Vec2 kFloorDirtAt[7] = {{429, 619}, {193, 552}, {282, 465}, {448, 466},
                                  {370, 313}, {323, 563}, {242, 261}};
constexpr Vec2 kBooksAt[6] = {{278, 804}, {392, 817}, {218, 700}, {446, 544}, {66, 398}, {470, 391}};
constexpr Vec2 kBenchDirtAt[7] = {{113, 674}, {526, 672}, {562, 524}, {78, 526},
                                  {174, 388}, {63, 345},  {128, 201}};
constexpr Vec2 kTrashAt[10] = {{419, 702}, {318, 645}, {192, 552}, {177, 461}, {349, 506},
                               {363, 414}, {260, 374}, {365, 317}, {497, 207}, {581, 207}};

void Arrow(Hand_Indication* hand, Vec2 at) {
  if (hand) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

}  // namespace

ClassRoom_View::ClassRoom_View() : Activity_Scene("ClassRoom_View", CLSRMV_STN, CLSRMV_Hand) {
  Config.Direction = 2;
  Config.Step_Count = kDone;
  Config.First_Step_Delay = 1.0f;
  Config.Hint_Offsets = {{0, 80}, {0, 150}, {0, 90}, {-80, 10}};
  Config.Tool_Flies_Back = true;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Level_Complete;
  // The bin sinks out of view and the cloth rises in its place.
  Config.Swap.Start_Sound = false;
  Config.Swap.Out_By = {0.0f, -1000.0f};
  Config.Swap.In_By = {0.0f, 1000.0f};
  Config.Swap.Hint_After = 2.0f;
}

bool ClassRoom_View::init() {
  Held_Trash = 0;
  Binned_Count = 0;
  if (!Activity_Scene::init()) return false;
  Tool_Cursor->set_anchor({0.5f, 0.5f});

  // Dust and crumbs fly off the held cloth, duster or mop, so they ride on the cursor.
  auto towel = ParticleSystem::make("CLSRMV_TowelParticle.plist");
  towel->set_position_type(ParticlePositionType::Grouped);
  towel->set_position(105, 175);
  towel->set_scale(1.4f);
  towel->stop();
  Towel_Particle = Tool_Cursor->add(std::move(towel), 1);

  auto dust = ParticleSystem::make("MOB_DUST_Particle.plist");
  dust->set_position_type(ParticlePositionType::Grouped);
  dust->set_position(140, 40);
  dust->set_scale(0.7f, 1.0f);
  dust->stop();
  Mop_Dust_Particle = Tool_Cursor->add(std::move(dust), -1);
  return true;
}

bool ClassRoom_View::Build_Scene() {
  // The whole room is one layer, so that it zooms onto the blackboard as one.
  Room_Layer = add(Layer::make());
  Room_Layer->set_position(0.0f, 0.0f);
  auto room = [this](const std::string& picture, Vec2 at) {
    Sprite* s = Room_Layer->add(Sprite::make(picture));
    s->set_position(at);
    s->set_scale(Item_Scale);
    return s;
  };
  // The background doubles as the timer that spaces out the scrubbing sounds.
  Scene_Bg = Room_Layer->add(Sprite::make("CLSRM_ClassRoomBg.png"));
  Scene_Bg->set_position(320.0f, 568.0f);

  Board = room("CLSRM_Board.png", {325, 961});
  Board_Scribble = room("CLSRM_ChalkScribble.png", {325, 961});
  Board_Letters = room("CLSRM_Abcd.png", {325, 961});
  for (int i = 0; i < 7; ++i)
    Floor_Dirt[i] = room(Numbered("CLSRM_FloorDirt_%d.png", i + 1), kFloorDirtAt[i]);
  // Each picture is one row of benches, so all eight of a side share a place.
  for (int k = 0; k < 8; ++k) {
    Left_Benches[k] = room(Numbered("CLSRM_LeftBench_%d.png", k + 1), {74, 360});
    Right_Benches[k] = room(Numbered("CLSRM_RightBench_%d.png", k + 1), {564, 360});
  }
  for (int i = 0; i < 6; ++i) {
    Books[i] = room(Numbered("CLSRM_Books_%d.png", i + 1), kBooksAt[i]);
    Bench_Dirt[i] = room(Numbered("CLSRM_BenchDirt_%d.png", i + 1), kBenchDirtAt[i]);
  }
  Bench_Dirt[6] = room("CLSRM_BenchDirt_7.png", kBenchDirtAt[6]);
  for (int i = 0; i < 10; ++i) Trash_Items[i] = room(Numbered("CLSRM_Trash_%d.png", i + 1), kTrashAt[i]);

  auto tool = [this](const char* picture, Vec2 at, float scale) {
    Sprite* s = add(Sprite::make(picture));
    s->set_position(at);
    s->set_scale(scale);
    s->set_visible(false);
    return s;
  };
  Dustbin = tool("TOLTZ_DustbinBack.png", {320, -950}, Item_Scale);
  for (int i = 0; i < 10; ++i) {
    Bin_Trash[i] = Dustbin->add(Sprite::make(Numbered("CLSRM_Trash_%d.png", i + 1)));
    Bin_Trash[i]->set_position(kBinDrop);
    Bin_Trash[i]->set_visible(false);
  }
  Dustbin_Front = Dustbin->add(Sprite::make("TOLTZ_DustbinFront.png"));
  const Size front = Dustbin_Front->content_size();
  Dustbin_Front->set_position(front.w * 0.5f, front.h * 0.5f);

  Cloth_Tool = tool("CLSRM_Cloth.png", {320, -900}, Item_Scale - 0.1f);
  // Behind the room: the part of the board the duster has to clean once the room is zoomed in.
  Scribble_Target = add(Sprite::make("CLSRM_ChalkScribble.png"), -1);
  Scribble_Target->set_position(328, 806);
  Scribble_Target->set_scale(0.9f);
  // Only its place and its fading count: on screens wider than the room its ends would show
  // beside the room's walls, so it is never drawn.
  Scribble_Target->set_visible(false);
  Duster_Tool = tool("CLSRM_DusterUse.png", {320, -900}, Item_Scale);
  Duster_Tool->set_rotation(120.0f);
  Mop_Tool = tool("CLSRM_Mob.png", {320, -750}, Item_Scale);
  Mop_Tool->set_anchor({0.5f, 0.55f});
  return true;
}

// ---- steps ------------------------------------------------------------------------------------------

void ClassRoom_View::Tool_Entry_Exit() {
  const int old = Step_CNT++;
  switch (old) {
    case -1:
      Touch_Disable();
      Play_Effect("Tool_Exit.mp3");
      Dustbin->set_visible(true);
      Dustbin->run(act::back_out(act::move_by(0.75f, {0.0f, 1000.0f})));
      Schedule_Tool_Indication(1.0f);
      break;
    case kLitter:
      Commom_Tool_Done(Dustbin, Cloth_Tool);
      break;
    case kCloth:
      Progress_Entry_Exit();
      Play_Effect("Tool_Exit.mp3");
      Cloth_Tool->run(act::seq(
          act::back_in(act::move_by(0.75f, {0.0f, -1000.0f})), act::hide(), act::delay(0.5f),
          act::call([this] {
            // Zoom onto the blackboard.
            Play_Effect("PanelIn.mp3");
            Room_Layer->run(act::together(act::scale_to(0.75f, 1.5f), act::move_by(0.75f, {0.0f, -350.0f})));
          })));
      Duster_Tool->run(act::seq(act::delay(2.5f), act::call([] { Play_Effect("Tool_Exit.mp3"); }),
                                act::show(), act::back_out(act::move_by(0.75f, {0.0f, 1000.0f})),
                                act::call([this] { Schedule_Tool_Indication(0.5f); })));
      break;
    case kDuster:
      Progress_Entry_Exit();
      Play_Effect("Tool_Exit.mp3");
      Duster_Tool->run(
          act::seq(act::back_in(act::move_by(0.75f, {0.0f, -1000.0f})), act::hide(), act::delay(0.5f),
                   act::call([this] {
                     // Back to the whole room.
                     Play_Effect("PanelOut.mp3");
                     Room_Layer->run(act::seq(
                         act::together(act::scale_to(0.75f, 1.0f), act::move_to(0.75f, {0.0f, 0.0f})),
                         act::delay(0.75f), act::call([this] { Schedule_Tool_Indication(0.5f); })));
                   })));
      Mop_Tool->run(act::seq(act::delay(2.5f), act::call([] { Play_Effect("Tool_Exit.mp3"); }), act::show(),
                             act::back_out(act::move_by(0.75f, {0.0f, 1000.0f})),
                             act::call([this] { Schedule_Tool_Indication(0.5f); })));
      break;
    case kMop:
      Progress_Entry_Exit();
      Play_Effect("Tool_Exit.mp3");
      Mop_Tool->run(act::seq(act::back_in(act::move_by(0.75f, {0.0f, -1000.0f})), act::hide(),
                             act::delay(0.5f), act::call([this] {
                               Play_Effect("PanelOut.mp3");
                               Move_Furniture(1000.0f);
                             }),
                             act::delay(1.0f), act::call([this] {
                               Touch_Enable();
                               Schedule_View_Done(2.0f);
                             })));
      break;
    default:
      break;
  }
}

void ClassRoom_View::On_Tool_Leaving(Sprite* /*tool*/) { Play_Effect("Tool_Exit.mp3"); }

void ClassRoom_View::Move_Furniture(float dy) {
  auto slide = [dy](Node* n) { n->run(act::move_by(0.5f, {0.0f, dy})); };
  for (int k = 0; k < 8; ++k) {
    slide(Left_Benches[k]);
    slide(Right_Benches[k]);
  }
  for (int i = 2; i < 6; ++i) slide(Books[i]);
}

Sprite* ClassRoom_View::Step_Tool(int step) {
  switch (step) {
    case kLitter:
      return (Held_Trash >= 1 && Held_Trash <= 10) ? Trash_Items[Held_Trash - 1] : nullptr;
    case kCloth:
      return Cloth_Tool;
    case kDuster:
      return Duster_Tool;
    case kMop:
      return Mop_Tool;
    default:
      return nullptr;
  }
}

Sprite* ClassRoom_View::First_Litter() const {
  for (Sprite* s : Trash_Items)
    if (s->tag() == -1) return s;
  return nullptr;
}

Sprite* ClassRoom_View::First_Dirty(const std::array<Sprite*, 7>& spots) const {
  for (Sprite* s : spots)
    if (s->tag() == -1) return s;
  return nullptr;
}

Node* ClassRoom_View::Step_Target(int step) { return step == kLitter ? First_Litter() : Step_Tool(step); }

void ClassRoom_View::Show_Hint(int step, Vec2 at) {
  Hand_Indication* hand = Hand();
  if (!hand) return;
  // The mop lies on its side: the arrow points at it from the left, swinging sideways.
  if (step == kMop) {
    hand->Arrow1Indi(at, 0.0f, 0.5f, 90.0f, -1, true);
  } else {
    Arrow(hand, at);
  }
}

void ClassRoom_View::Tap_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (!hand) return;
  switch (Step_CNT) {
    case kLitter:
      Arrow(hand, Dustbin->position() + Vec2{0, 180});
      break;
    case kCloth:
      if (Sprite* spot = First_Dirty(Bench_Dirt)) Arrow(hand, Layer_Position(spot) + Vec2{0, 80});
      break;
    case kDuster:
      // A stroke to and fro across the zoomed board.
      hand->TowWayMove({180, 820}, {520, 820}, -180, 0.0f, 0.5f, -1);
      break;
    case kMop:
      if (Sprite* spot = First_Dirty(Floor_Dirt)) Arrow(hand, Layer_Position(spot) + Vec2{0, 80});
      break;
    default:
      break;
  }
}

// ---- touches ----------------------------------------------------------------------------------------

Rect ClassRoom_View::Box_Here(const Node* node) const {
  if (node->parent() == this) return node->bounding_box();
  return (from_world() * node->parent()->to_world()).apply(node->bounding_box());
}

Vec2 ClassRoom_View::Cursor_Anchor(int step) {
  switch (step) {
    case kLitter:
      return {0.5f, 0.0f};
    case kMop:
      return {0.5f, 0.55f};
    default:
      return {0.5f, 0.5f};
  }
}

Vec2 ClassRoom_View::Carry_Point(Vec2 at) {
  // A piece of litter is held a little above the finger, where the child can see it.
  return Step_CNT == kLitter ? at + Vec2{0, 30} : at;
}

void ClassRoom_View::Scene_Touch_Began(Vec2 at) {
  // Nothing is picked up while the room zooms.
  if (Room_Layer->is_running_action()) return;
  if (Step_CNT == kLitter) {
    for (int i = 0; i < 10; ++i) {
      Sprite* piece = Trash_Items[i];
      if (piece->tag() != -1 || !piece->visible() || !Box_Here(piece).contains(at)) continue;
      Held_Trash = i + 1;
      Click_Common_Action(piece, Numbered("CLSRM_Trash_%d.png", Held_Trash), Touch_Point);
      return;
    }
    return;
  }
  if (Step_CNT == kCloth && Cloth_Tool->visible() && Hit(Cloth_Tool, at)) {
    Pick_Up_Rubbing_Tool(Cloth_Tool, "CLSRM_Cloth.png");
  } else if (Step_CNT == kDuster && Duster_Tool->visible() && Hit(Duster_Tool, at)) {
    Pick_Up_Rubbing_Tool(Duster_Tool, "CLSRM_DusterUse.png");
  } else if (Step_CNT == kMop && Mop_Tool->visible() && Hit(Mop_Tool, at)) {
    Pick_Up_Rubbing_Tool(Mop_Tool, "CLSRM_Mob.png");
  }
}

void ClassRoom_View::Pick_Up_Rubbing_Tool(Sprite* tool, const char* texture) {
  Click_Common_Action(tool, texture, Touch_Point);
  if (Step_CNT == kCloth) Tool_Cursor->set_scale(Item_Scale - 0.1f);
  // The dust comes off the duster's felt, lower on the picture than on the cloth.
  Towel_Particle->set_position(105, Step_CNT == kDuster ? 133 : 175);
  if (tool->tag() != -1) return;
  Progress_Entry_Exit();
  tool->set_tag(1);
  // The benches slide away to clear the floor for the mop.
  if (Step_CNT == kMop) Move_Furniture(-1000.0f);
}

void ClassRoom_View::Tool_Moved(Vec2 /*at*/) {
  switch (Step_CNT) {
    case kLitter:
      Dustbin_Action();
      break;
    case kCloth:
      Towel_Action();
      break;
    case kDuster:
      Duster_Action();
      break;
    case kMop:
      Mob_Action();
      break;
    default:
      break;
  }
}

// ---- litter -----------------------------------------------------------------------------------------

void ClassRoom_View::Dustbin_Action() {
  if (Held_Trash < 1 || Held_Trash > 10) return;
  Sprite* in_bin = Bin_Trash[Held_Trash - 1];
  Sprite* on_floor = Trash_Items[Held_Trash - 1];
  // The piece is held above the finger: it goes in when it reaches the bin's mouth, or when the
  // finger itself is on the mouth.
  const bool at_mouth = Tool_Cursor->bounding_box().intersects(Bin_Mouth) || Bin_Mouth.contains(Touch_Point);
  if (in_bin->tag() != -1 || !at_mouth) return;
  BridgeClass::Vibrate(25);
  in_bin->set_tag(1);
  on_floor->set_tag(1);
  Tool_Cursor->run(act::seq(act::together(act::rotate_to(0.3f, 0.0f), act::jump_to(0.3f, kIntoBin, 0.0f, 1)),
                            act::hide()));
  // The praise belongs to the piece that was binned third or sixth, however fast the next one comes.
  const int number = Binned_Count + 1;
  in_bin->run(act::seq(act::delay(0.3f), act::show(), act::call([] { Play_Effect("Trash_Object.mp3"); }),
                       act::together(act::rotate_by(0.3f, 360.0f), act::move_to(0.3f, kBinLanding)),
                       act::call([this, number] {
                         if (number == 3 || number == 6) Appriciation();
                         Particle(this, Dustbin->position(), 0.1f, false, 2);
                       })));
  Reset_Began();
  ++Binned_Count;
  if (Binned_Count == 10) {
    Appriciation();
    Touch_Disable();
    Schedule_Tool_Entry_Exit(1.5f);
  } else {
    Schedule_Tool_Indication(0.8f);
  }
}

// ---- rubbing ----------------------------------------------------------------------------------------

void ClassRoom_View::Rub_Action(const Rect& contact, const std::vector<Sprite*>& spots, const Rub_Kind& kind,
                                const std::vector<Sprite*>& also_fade) {
  if (Progress_Bar->is_running_action()) return;
  for (Sprite* spot : spots) {
    // Only one spot a move: the first dirty one the tool touches.
    if (spot->tag() != -1 || spot->opacity() == 0 || !contact.intersects(Box_Here(spot))) continue;
    if (!kind.particle->active()) kind.particle->start();
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    auto fade = [&kind](Sprite* s) {
      s->set_opacity(static_cast<std::uint8_t>(std::max(0, s->opacity() - kind.opacity_step)));
    };
    fade(spot);
    for (Sprite* s : also_fade) fade(s);
    Raise_Progress(kind.bar_step, 0.01f);
    if (spot->opacity() == 0) {
      spot->set_tag(1);
      if (kind.point_next) Tap_Indication();
      Particle(this, Layer_Position(spot), 0.1f, false, 2);
    }
    if (!Scene_Bg->is_running_action()) {
      Engine::get().audio().stop_effect(Effect_ID);
      Effect_ID = Play_Effect(kind.sound);
      Scene_Bg->run(act::delay(kind.sound_gap));
    }
    break;
  }
  if (Progress_Percent() >= kBarFull) {
    Appriciation();
    Touch_Disable();
    Tool_End();
    Schedule_Tool_Entry_Exit(1.0f);
  }
}

void ClassRoom_View::Towel_Action() {
  Rub_Action(Tool_Cursor->bounding_box(), {Bench_Dirt.begin(), Bench_Dirt.end()},
             {Towel_Particle, kSpotPerRub, kBarPerSpotRub, "CleaningSponge.mp3", 0.75f, true});
}

void ClassRoom_View::Duster_Action() {
  Rub_Action(Tool_Cursor->bounding_box(), {Scribble_Target},
             {Towel_Particle, kChalkPerRub, kBarPerChalkRub, "Mask.mp3", 0.2f, false},
             {Board_Scribble, Board_Letters});
}

void ClassRoom_View::Mob_Action() {
  // The mop head: the lower left of what is held.
  const Rect box = Tool_Cursor->bounding_box();
  Rub_Action(Rect{box.min_x(), box.min_y(), 100.0f, 50.0f}, {Floor_Dirt.begin(), Floor_Dirt.end()},
             {Mop_Dust_Particle, kSpotPerRub, kBarPerSpotRub, "CleaningSponge.mp3", 0.75f, true});
}

// ---- letting go -------------------------------------------------------------------------------------

void ClassRoom_View::Tool_End() {
  Towel_Particle->stop();
  Mop_Dust_Particle->stop();
  Activity_Scene::Tool_End();
}
