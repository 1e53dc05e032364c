/*
 * Runs the bus wash as a chain of steps counted by Step_CNT. Tool_Entry_Exit moves the count on,
 * brings tools up or away and schedules the next hint; Scene_Touch_Began then picks a tool up and
 * Tool_Moved passes each move to the current step's action. A finished action schedules
 * Tool_Entry_Exit again. Sprite tags carry the progress, with -1 for something still to do, and
 * Tool_Cursor stands for the held tool, so contact is tested against its box.
 */
#include "levels/bus/Bus_Outside_View.h"

#include <algorithm>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr Vec2 kPiece_At[Bus_Outside_View::kPieceCount] = {
    {424, 626}, {443, 681}, {304, 615}, {317, 686}, {202, 655},
};
constexpr Vec2 kDirt_At[Bus_Outside_View::kDirtCount] = {
    {186.88f, 798.4f}, {152, 429}, {443, 537}, {516, 478}, {454.83f, 793.28f}, {272, 553}, {311.47f, 800.1f},
};
// Tools wait 1000 units below their place under the bus.
constexpr Vec2 kTool_Parked{320, -900};
// Both parked places are raised by kTool_Rise: the towel and the pane come to rest at (320, 100),
// the pipe at (415, 90).
constexpr Vec2 kPipe_Parked{415, -910};
constexpr Vec2 kTool_Rise{0, 1000};
// Just under 100, since the steps are rounded: 85 foam moves of 1.1764705882 come to 99.999999997,
// which would miss a test for 100.
constexpr float kBarFull = 99.99f;

// Makes a stopped emitter as a child of `parent`, which takes ownership; the returned pointer is
// only borrowed. It stays off until restart() is called.
ParticleSystem* Add_Particle(Node* parent, const char* file, Vec2 at, float sx, float sy, int z) {
  auto p = ParticleSystem::make(file);
  p->set_position_type(ParticlePositionType::Grouped);
  p->set_position(at);
  p->set_scale(sx, sy);
  p->stop();
  return parent->add(std::move(p), z);
}

}  // namespace

Bus_Outside_View::Bus_Outside_View() : Activity_Scene("Bus_Outside_View", BOSCV_STN, BOSCV_Hand) {
  Config.Direction = 2;
  Config.Background = "BOSCV_BusBg_1.png";
  Config.Step_Count = kDone;
  // The pane breaks first; the towel comes once the pieces have settled.
  Config.Enter_Effect_Delay = 1.0f;
  Config.First_Step_Delay = 4.0f;
  Config.Hint_Offsets = {{0, 130}, {0, 75}, {0, 100}, {0, 100}, {0, 75}};
  Config.Tool_Flies_Back = true;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Next_Scene;
  Config.Next_Scene = "Bus_Inside_View";
  Config.Next_Transition = Transition::Fade;
  Config.Next_Transition_Time = 0.5f;
  Config.Next_Scene_Delay = 2.0f;
  // The sponge goes down and the pipe comes up, both under the bus.
  Config.Swap.Out_By = {0, -1000};
  Config.Swap.In_By = kTool_Rise;
  Config.Swap.Hint_After = 2.0f;
}

bool Bus_Outside_View::init() {
  Parts_Removed = 0;
  if (!Activity_Scene::init()) return false;
  Tool_Cursor->set_anchor({0.5f, 0.5f});
  // The towel's dust, the sponge's bubbles and the pipe's water travel with the held tool.
  Towel_Particle = Add_Particle(Tool_Cursor, "CLSRMV_TowelParticle.plist", {105, 175}, 1.4f, 1.4f, 1);
  Bubble_Particle = Add_Particle(Tool_Cursor, "WSHBSN_soapBubbles.plist", {102, 62}, 2.3f, 2.3f, 1);
  Shower_Particle = Add_Particle(Tool_Cursor, "BOSCV_Water_Shower.plist", {10, 150}, 1.0f, 1.0f, 1);
  auto shards = ParticleSystem::make("Glass_Broken_Particle.plist");
  shards->set_position(322, 625);
  shards->set_scale(Item_Scale + 0.3f);
  shards->stop();
  Glass_Break_Particle = add(std::move(shards));
  return true;
}

bool Bus_Outside_View::Build_Scene() {
  auto place = [this](const std::string& picture, Vec2 at, float scale = Item_Scale) {
    Sprite* s = add(Sprite::make(picture));
    s->set_position(at);
    s->set_scale(scale);
    return s;
  };
  Random& random = Engine::get().random();
  for (int i = 0; i < kClouds; ++i) {
    const float x = static_cast<float>(random.uniform_int(-300, 800));
    const float y = static_cast<float>(random.uniform_int(880, 1136));
    Sprite* cloud = place(Numbered("MS_Cloud_%d.png", i % 2 + 1), {x, y});
    cloud->set_opacity(200);
    Clouds[static_cast<std::size_t>(i)] = cloud;
  }
  Scene_Bg_2 = place("BOSCV_BusBg_2.png", {320, 568}, 1.0f);
  Bus_Body = place("BOSCV_BusMain.png", {397, 476});
  Window_Glass = place("BOSCV_FullGlass.png", {316, 655});
  for (int i = 0; i < kPieceCount; ++i) {
    Sprite* piece = place(Numbered("BOSCV_GlassParts_%d.png", i + 1), kPiece_At[i]);
    piece->set_visible(false);
    Glass_Parts[static_cast<std::size_t>(i)] = piece;
  }
  for (int i = 0; i < kDirtCount; ++i)
    Dirt_Spots[static_cast<std::size_t>(i)] = place(Numbered("BOSCV_Dirt_%d.png", i + 1), kDirt_At[i]);
  Bus_Foam = place("BOSCV_BusFoam.png", {320, 582});
  // Opacity doubles as the amount of foam: the sponge raises it from 0 to 255 and the pipe takes
  // it back to 0.
  Bus_Foam->set_opacity(0);

  Towel_Tool = place("BOSCV_Towel.png", kTool_Parked);
  Glass_Tool = place("BOSCV_FullGlass.png", kTool_Parked, Item_Scale - 0.35f);
  Sponge_Tool = place("BOSCV_Sponge.png", kTool_Parked);
  Pipe_Tool = place("BOSCV_WaterPipe.png", kPipe_Parked);
  Pipe_Tool->set_anchor({0.14f, 0.17f});
  for (Sprite* tool : {Towel_Tool, Glass_Tool, Sponge_Tool, Pipe_Tool}) tool->set_visible(false);
  return true;
}

// ---- the broken pane ------------------------------------------------------------------------------

void Bus_Outside_View::Enter_Effect() {
  Touch_Disable();
  Random& random = Engine::get().random();
  for (Sprite* cloud : Clouds) {
    const float across = static_cast<float>(random.uniform_int(30, 50));
    const float back_y = static_cast<float>(random.uniform_int(880, 980));
    // The first pass starts nearer to 1500 but lasts as long as the others: from x 800 in 40 s a
    // cloud drifts 17.5 units a second, later 45. Later passes start at back_y and slope towards
    // the cloud's first height, as both values are fixed when the action is built.
    cloud->run(
        act::forever(act::seq(act::move_to(across, {1500.0f, cloud->y()}), act::place({-300.0f, back_y}))));
  }
  // Three shakes of 0.2 s, so the pane breaks after 0.6 s. The sprite is only hidden, not removed:
  // Tap_Indication blinks it and GlassSet_Action shows it again as the new pane.
  Window_Glass->run(act::seq(
      act::repeat(act::seq(act::scale_to(0.1f, Item_Scale - 0.05f), act::scale_to(0.1f, Item_Scale)), 3),
      act::call([this] { Glass_Break(); }), act::hide()));
}

// Runs inside the window's own action, just before the pane is hidden. Random times keep the
// pieces from pulsing in step; the pulse is over after 1 s at most.
void Bus_Outside_View::Glass_Break() {
  BridgeClass::Vibrate(35);
  Glass_Break_Particle->restart();
  Play_Effect("Glass_Broken.mp3");
  Random& random = Engine::get().random();
  for (Sprite* piece : Glass_Parts) {
    piece->set_visible(true);
    const float d1 = random.uniform_float(0.3f, 0.5f);
    const float d2 = random.uniform_float(0.3f, 0.5f);
    const float rest = static_cast<float>(random.uniform_int(1, 3));
    piece->run(
        act::seq(act::scale_to(d1, Item_Scale - 0.05f), act::scale_to(d2, Item_Scale), act::delay(rest)));
  }
}

// ---- steps ------------------------------------------------------------------------------------------

void Bus_Outside_View::Tool_In(Sprite* tool) {
  Play_Effect("Tool_Exit.mp3");
  tool->set_visible(true);
  // A relative move, so the tool has to stand at its parked place; a second rise without Tool_Out
  // between would lift it another 1000 units.
  tool->run(act::back_out(act::move_by(0.75f, kTool_Rise)));
}

void Bus_Outside_View::Tool_Out(Sprite* tool) {
  Play_Effect("Tool_Exit.mp3");
  tool->run(act::seq(act::back_in(act::move_by(0.75f, {0, -1000})), act::hide()));
}

// Starts the next step. The first call must find Step_CNT at -1 for kTowel to come first.
// Progress_Entry_Exit is called here only after a rubbing step, to close the bar that the pick-up
// in Scene_Touch_Began opened, so the two calls have to stay paired.
void Bus_Outside_View::Tool_Entry_Exit() {
  ++Step_CNT;
  // Every step begins with input off; its hint switches it on again.
  Touch_Disable();
  switch (Step_CNT) {
    case kTowel:
      Tool_In(Towel_Tool);
      Schedule_Tool_Indication(1.0f);
      break;
    case kPieces:
      Progress_Entry_Exit();
      Tool_Out(Towel_Tool);
      Schedule_Tool_Indication(1.5f);
      break;
    case kNewGlass:
      Tool_In(Glass_Tool);
      Schedule_Tool_Indication(1.0f);
      break;
    case kSponge:
      Tool_In(Sponge_Tool);
      Schedule_Tool_Indication(1.0f);
      break;
    case kPipe:
      Progress_Entry_Exit();
      Commom_Tool_Done(Sponge_Tool, Pipe_Tool);
      break;
    case kDone:
      Progress_Entry_Exit();
      Tool_Out(Pipe_Tool);
      Schedule_View_Done(2.0f);
      break;
    default:
      break;
  }
}

void Bus_Outside_View::On_Tool_Leaving(Sprite* /*tool*/) { Play_Effect("Tool_Exit.mp3"); }

// Returns the first sprite in array order whose tag is still -1, or nullptr once all are done;
// both callers take nullptr as no arrow to show.
Sprite* Bus_Outside_View::First_Unset(Sprite* const* sprites, int count) const {
  for (int i = 0; i < count; ++i)
    if (sprites[i]->tag() == -1) return sprites[i];
  return nullptr;
}

Sprite* Bus_Outside_View::Step_Tool(int step) {
  switch (step) {
    case kTowel:
      return Towel_Tool;
    case kNewGlass:
      return Glass_Tool;
    case kSponge:
      return Sponge_Tool;
    case kPipe:
      return Pipe_Tool;
    default:
      return nullptr;
  }
}

Node* Bus_Outside_View::Step_Target(int step) {
  // No arrow once every piece is gone.
  if (step == kPieces) return First_Unset(Glass_Parts.data(), kPieceCount);
  return Step_Tool(step);
}

void Bus_Outside_View::Show_Hint(int /*step*/, Vec2 at) {
  if (Hand_Indication* hand = Hand()) hand->Arrow1Indi(at, 0.0f, 0.5f, 180.0f, -1, false);
}

// Points out what to do with the tool. Towel_Action calls it again when Rub_Overlay returns true,
// so the arrow moves to the next spot whose tag is -1.
void Bus_Outside_View::Tap_Indication() {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  switch (Step_CNT) {
    case kTowel:
      if (Sprite* spot = First_Unset(Dirt_Spots.data(), kDirtCount); spot && hand)
        hand->Arrow1Indi(spot->position() + Vec2{0, 75}, 0.0f, 0.5f, 180.0f, -1, false);
      break;
    case kNewGlass:
      // The empty window blinks where the pane goes.
      Window_Glass->stop_all_actions();
      // The window has been hidden since the break or since Stop_Blinking. Stopping its actions
      // beforehand keeps a second pick-up from adding another endless blink.
      Window_Glass->set_visible(true);
      Window_Glass->run(act::forever(
          act::seq(act::tint_to(0.2f, Color{20, 20, 20}), act::tint_to(0.2f, Color{150, 150, 150}))));
      break;
    case kSponge:
    case kPipe:
      // Rubbing all round the bus body.
      if (hand) hand->FourMove({150, 650}, {450, 650}, {450, 400}, {150, 400}, -180, 0.0f, 0.5f, -1);
      break;
    default:
      break;
  }
}

// ---- touches ----------------------------------------------------------------------------------------

Vec2 Bus_Outside_View::Cursor_Anchor(int step) {
  switch (step) {
    case kSponge:
      return {0.5f, 0.0f};
    // The pipe is held by its nozzle end.
    case kPipe:
      return {0.14f, 0.17f};
    default:
      return {0.5f, 0.5f};
  }
}

void Bus_Outside_View::Click_Common_Action(Sprite* tool, const std::string& texture, Vec2 at) {
  Activity_Scene::Click_Common_Action(tool, texture, at);
  if (Step_CNT == kSponge) Tool_Cursor->set_scale(Item_Scale + 0.2f);
}

Vec2 Bus_Outside_View::Carry_Point(Vec2 at) { return Step_CNT == kSponge ? at + Vec2{0, 25} : at; }

// Each tool answers only in its own step and only while visible. In kPieces one touch takes one
// piece, the first in array order under the finger; pieces already tapped carry tag 1 and are
// passed over.
void Bus_Outside_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT == kPieces) {
    for (Sprite* piece : Glass_Parts) {
      if (piece->tag() == -1 && Hit(piece, at)) {
        Piece_Touched(piece);
        return;
      }
    }
  }
  // The first pick-up of a rubbing tool opens the bar; later ones go on where it stood.
  auto pick_up = [this, at](Sprite* tool, const char* texture, bool opens_bar) {
    Click_Common_Action(tool, texture, at);
    if (opens_bar && tool->tag() == -1) {
      Progress_Entry_Exit();
      tool->set_tag(1);
    }
  };
  if (Step_CNT == kTowel && Towel_Tool->visible() && Hit(Towel_Tool, at)) {
    pick_up(Towel_Tool, "BOSCV_Towel.png", true);
  } else if (Step_CNT == kNewGlass && Glass_Tool->visible() && Glass_Tool->tag() == -1 &&
             Hit(Glass_Tool, at)) {
    pick_up(Glass_Tool, "BOSCV_FullGlass.png", false);
  } else if (Step_CNT == kSponge && Sponge_Tool->visible() && Hit(Sponge_Tool, at)) {
    pick_up(Sponge_Tool, "BOSCV_Sponge.png", true);
  } else if (Step_CNT == kPipe && Pipe_Tool->visible() && Hit(Pipe_Tool, at)) {
    pick_up(Pipe_Tool, "BOSCV_WaterPipe.png", true);
    if (!Shower_Particle->active()) Shower_Particle->restart();
  }
}

// The tag is set before the next hint is scheduled, so First_Unset passes over this piece and a
// second tap can't count it twice. The next arrow comes at 0.55 s, just after the 0.5 s fall.
void Bus_Outside_View::Piece_Touched(Sprite* piece) {
  Tap_Sound();
  Play_Effect("Tool_Exit.mp3");
  BridgeClass::Vibrate(35);
  ++Parts_Removed;
  piece->set_tag(1);
  piece->run(act::together(act::move_by(0.5f, {0, -1000}), act::rotate_by(0.5f, 360.0f)));
  if (Parts_Removed == kPieceCount) {
    Touch_Disable();
    Schedule_Tool_Entry_Exit(1.5f);
  } else {
    Schedule_Tool_Indication(0.55f);
  }
}

void Bus_Outside_View::Tool_Moved(Vec2 /*at*/) {
  switch (Step_CNT) {
    case kTowel:
      Towel_Action();
      break;
    case kNewGlass:
      GlassSet_Action();
      break;
    case kSponge:
      Sponge_Action();
      break;
    case kPipe:
      WaterPipe_Action();
      break;
    default:
      break;
  }
}

// ---- rubbing ------------------------------------------------------------------------------------------

void Bus_Outside_View::Check_Bar_Full() {
  if (Progress_Percent() < kBarFull) return;
  Appriciation();
  // Input goes off before the 1 s wait, so no further move can find the bar full and schedule the
  // next step twice.
  Touch_Disable();
  Tool_End();
  Schedule_Tool_Entry_Exit(1.0f);
}

// One move rubs one spot at most, the first in array order that the towel's box touches, so
// overlapping spots clear one after another. A whole spot is worth 17 x 0.84 = 14.29 on the bar,
// and seven make 100.
void Bus_Outside_View::Towel_Action() {
  // While the bar itself is being animated, moves neither rub nor are tested for the end.
  if (Progress_Bar->is_running_action()) return;
  const Rect towel = Tool_Cursor->bounding_box();
  for (Sprite* spot : Dirt_Spots) {
    if (spot->tag() != -1 || spot->opacity() == 0 || !towel.intersects(spot->bounding_box())) continue;
    if (!Towel_Particle->active()) Towel_Particle->restart();
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    if (Rub_Overlay(*this, spot, -kDirtPerRub, kTowelPerRub)) Tap_Indication();
    Rub_Sound(*this, "CleaningSponge.mp3", 0.75f);
    break;
  }
  Check_Bar_Full();
}

void Bus_Outside_View::GlassSet_Action() {
  // The middle of the held pane has to meet the middle of the window.
  const Vec2 held = Tool_Cursor->bounding_box().center();
  const Vec2 window = Window_Glass->bounding_box().center();
  const Rect a{held.x - 20.0f, held.y - 20.0f, 40.0f, 40.0f};
  const Rect b{window.x - 20.0f, window.y - 20.0f, 40.0f, 40.0f};
  // The two 40-unit squares meet when the centres are less than 40 apart on both axes. With the
  // window's centre at (316, 655), a pane held at (350, 640) fits (34 and 15), one at (360, 655)
  // doesn't (44).
  if (Window_Glass->tag() != -1 || !a.intersects(b)) return;
  Reset_Began();
  Touch_Disable();
  BridgeClass::Vibrate(35);
  // Stopping the blink leaves the tint wherever it was, so the colour is set back to white. From
  // here the window sprite is the new pane, and the carried one is only hidden.
  Window_Glass->stop_all_actions();
  Window_Glass->set_visible(true);
  Window_Glass->set_color(kWhite);
  Window_Glass->set_tag(1);
  Glass_Tool->set_tag(1);
  Appriciation();
  Particle(this, Window_Glass->position(), 0.0f, false, 15);
  Tool_Cursor->set_visible(false);
  Schedule_Tool_Entry_Exit(1.0f);
}

// Fades the foam in by 3 per move. The tag handed to Rub_Overlay, kFoamFull, is what
// WaterPipe_Action asks for, so the pipe can't rinse a half-foamed bus.
void Bus_Outside_View::Sponge_Action() {
  if (Progress_Bar->is_running_action()) return;
  if (Bus_Foam->tag() == -1 && Bus_Foam->opacity() < 255 &&
      Tool_Cursor->bounding_box().intersects(Bus_Foam->bounding_box())) {
    if (!Bubble_Particle->active()) Bubble_Particle->restart();
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    Rub_Overlay(*this, Bus_Foam, kFoamPerRub, kFoamBarPerRub, kFoamFull);
    Rub_Sound(*this, "Mask.mp3", 0.2f);
  }
  Check_Bar_Full();
}

void Bus_Outside_View::WaterPipe_Action() {
  if (Progress_Bar->is_running_action()) return;
  // The water leaves the nozzle at the lower-left end of the held pipe.
  const Rect box = Tool_Cursor->bounding_box();
  // A box with its lower-left corner at (200, 400) gives a nozzle of 200 to 250 by 400 to 450; the
  // rest of the pipe may cover the foam without rinsing it.
  const Rect nozzle{box.min_x(), box.min_y(), 50.0f, 50.0f};
  if (Bus_Foam->tag() == kFoamFull && Bus_Foam->opacity() > 0 &&
      nozzle.intersects(Bus_Foam->bounding_box())) {
    if (Hand_Indication* hand = Hand()) hand->HideArrow1();
    Rub_Overlay(*this, Bus_Foam, -kFoamPerRub, kFoamBarPerRub, kFoamRinsed);
    Rub_Sound(*this, "ShowerSFX.mp3", 0.5f);
  }
  Check_Bar_Full();
}

// ---- letting go ------------------------------------------------------------------------------------

void Bus_Outside_View::Stop_Blinking() {
  Window_Glass->stop_all_actions();
  // For a pane that came back without being fitted; after a fit this would hide the new pane.
  Window_Glass->set_visible(false);
  Window_Glass->set_color(kWhite);
}

void Bus_Outside_View::Tool_End() {
  Towel_Particle->stop();
  Bubble_Particle->stop();
  Shower_Particle->stop();
  Activity_Scene::Tool_End();
}

void Bus_Outside_View::On_Tool_Returned(int step) {
  if (step == kNewGlass) Stop_Blinking();
}
