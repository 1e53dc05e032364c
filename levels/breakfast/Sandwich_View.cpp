/*
 * Runs a drag and drop building game in which Step_CNT is also the index of the current layer in
 * both kLook, the fixed look, and Layers, the live state. Tool_Entry_Exit advances the step and
 * slides the tray and its pieces in, and Tool_Indication enables touches and shows the hint.
 * Scene_Touch_Began notes the chosen piece and picks it up; drag moves lead to Drop_Test, and a
 * hit goes to Placed. Placed either asks for another hint in the same layer or sends the tray away
 * and schedules the next step. A target's tag is -1 while its spot is free and 1 once it is
 * filled.
 */
#include "levels/breakfast/Sandwich_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// The fixed data of one layer. Only the first `pieces` entries of the two arrays are used; the
// rest are zero and are never built.
struct Layer_Look {
  const char* picture;
  int pieces;
  int z;
  std::array<Vec2, Sandwich_View::kMax_Pieces> targets;
  std::array<Vec2, Sandwich_View::kMax_Pieces> parked;  // 500 units right of where they show
  // The z of the carried piece; Pick_Up applies it from the cabbage step on.
  int cursor_z;
  int burst_z;
};

// Parked positions include the slide distance: 980 - 500 puts the single piece at x 480, near the
// tray, which goes from 988 to 488.
constexpr std::array<Vec2, 4> kOne_Parked{{{980, 88}}};
constexpr std::array<Vec2, 4> kFour_Parked{{{937, 115}, {1022, 115}, {905, 65}, {1052, 65}}};

// The rows have to stay in the order of the step constants, since they are looked up by step
// number.
constexpr std::array<Layer_Look, Sandwich_View::kLayers> kLook{{
    {"SNDWV_Item_1.png", 1, 0, {{{308.05f, 324.8f}}}, kOne_Parked, 2, 2},
    {"SNDWV_Item_2.png", 1, 0, {{{314.88f, 346.99f}}}, kOne_Parked, 2, 2},
    {"SNDWV_Item_3.png",
     4,
     1,
     {{{325.12f, 322.24f}, {441.17f, 391.36f}, {305.49f, 418.67f}, {189.44f, 348.69f}}},
     kFour_Parked,
     2,
     2},
    {"SNDWV_Item_7.png",
     4,
     2,
     {{{318.29f, 336.75f}, {438.61f, 408.43f}, {300.37f, 422.08f}, {180.91f, 366.61f}}},
     kFour_Parked,
     2,
     2},
    {"SNDWV_Item_11.png", 1, 3, {{{299.52f, 383.68f}}}, kOne_Parked, 4, 3},
    {"SNDWV_Item_12.png",
     4,
     4,
     {{{318.29f, 358.93f}, {430.08f, 435.73f}, {301.23f, 463.89f}, {191.15f, 395.63f}}},
     kFour_Parked,
     5,
     4},
    {"SNDWV_Item_1.png", 1, 5, {{{293.55f, 415.25f}}}, kOne_Parked, 6, 6},
}};

// Used for the tray and its pieces alike, so they travel together; its negative takes the empty
// tray out again.
constexpr Vec2 kSlide{-500.0f, 0.0f};
constexpr Vec2 kHint_Above{0.0f, 30.0f};
constexpr float kSpot = 40.0f;  // the drop squares

// Two such squares overlap when their centres are less than 40 apart on both axes. A piece held 32
// to the right and 25 above its spot is accepted; one 45 to the right is not.
Rect Square_At(Vec2 c) { return {c.x - kSpot * 0.5f, c.y - kSpot * 0.5f, kSpot, kSpot}; }

}  // namespace

Sandwich_View::Sandwich_View() : Activity_Scene("Sandwich_View", SNDWV_STN, SNDWV_Hand) {
  Config.Background = "ZoomViewBg.png";
  // One step per layer; finishing the last one leads to View_Done.
  Config.Step_Count = kLayers;
  Config.Big_Burst_Z = 6;
  Config.End = Scene_End::Pop_Scene;
}

bool Sandwich_View::init() {
  Bread_Held = 0;
  if (!Activity_Scene::init()) return false;
  // The HUD and the hand stay over the tallest sandwich.
  Hand()->set_z(9);
  STN()->set_z(9);
  return true;
}

// Makes two sprites for each piece: a full size one lying at its spot and a smaller one parked
// with the tray. Both are hidden until they are needed, and no sprite moves from one role to the
// other.
bool Sandwich_View::Build_Scene() {
  Sandwich_Dish = add(Sprite::make("BTHRMV_Dish.png"));
  Sandwich_Dish->set_position(320, 333);
  Sandwich_Dish->set_scale(1.4f);
  Ingredient_Tray = add(Sprite::make("PLNV_FoodDish.png"));
  Ingredient_Tray->set_position(988, 88);
  Ingredient_Tray->set_visible(false);

  auto build = [this](int l, int n) {
    const Layer_Look& look = kLook[static_cast<std::size_t>(l)];
    Layer& layer = Layers[static_cast<std::size_t>(l)];
    layer.Pieces = look.pieces;
    Sprite* target = add(Sprite::make(look.picture), look.z);
    target->set_position(look.targets[static_cast<std::size_t>(n)]);
    target->set_scale(Item_Scale);
    target->set_visible(false);
    Sprite* piece = add(Sprite::make(look.picture), look.z);
    piece->set_position(look.parked[static_cast<std::size_t>(n)]);
    piece->set_scale(Item_Scale - 0.3f);
    piece->set_visible(false);
    layer.Targets[static_cast<std::size_t>(n)] = target;
    layer.Tray_Pieces[static_cast<std::size_t>(n)] = piece;
  };
  for (int n = 0; n < kMax_Pieces; ++n) {
    // Layers with one piece are built in the first round only; the later rounds add the remaining
    // slices.
    for (int l : {kBottom_Bread, kSecond_Layer, kCucumber, kTomato, kOnion})
      if (n < kLook[static_cast<std::size_t>(l)].pieces) build(l, n);
  }
  build(kCabbage, 0);
  build(kTop_Bread, 0);
  return true;
}

// ---- steps ------------------------------------------------------------------------------------------

void Sandwich_View::Tool_Entry_Exit() {
  const int old = Step_CNT++;
  // The upper bound keeps Step_CNT a valid index: old 5 opens layer 6, the top bread, while old 6
  // ends the scene.
  if (old >= -1 && old < kTop_Bread) {
    Play_Effect("Tool_Exit.mp3");
    Layer& layer = Layers[static_cast<std::size_t>(Step_CNT)];
    for (int n = 0; n < layer.Pieces; ++n) {
      Sprite* piece = layer.Tray_Pieces[static_cast<std::size_t>(n)];
      piece->set_visible(true);
      piece->run(act::back_out(act::move_by(0.5f, kSlide)));
    }
    Ingredient_Tray->set_visible(true);
    Ingredient_Tray->run(act::back_out(act::move_by(0.5f, kSlide)));
    // Slightly longer than the 0.5 s slide, so the hint reads the pieces' final positions and
    // touches come on when they are at rest.
    Schedule_Tool_Indication(0.6f);
  } else if (old == kTop_Bread) {
    Schedule_View_Done(1.5f);
  }
}

void Sandwich_View::Tool_Indication() {
  Hide_Hint_Parts();
  // Outside the layer range there is nothing to hint at, and Layers must not be indexed.
  if (Step_CNT < 0 || Step_CNT >= kLayers) return;
  Touch_Enable();
  Hand_Indication* hand = Hand();
  if (!hand) return;
  // A piece is carried above the finger, so the slide ends where the finger puts the piece's
  // middle onto its spot: a little above the spot's lower edge.
  auto slide = [hand](Vec2 from, const Sprite* target) {
    // For a piece 100 high with its spot at y 320 the finger ends at 320 - 50 + 30 = 300.
    const Vec2 finger_below{0.0f, -target->bounding_box().size.h * 0.5f};
    hand->OneWayMove(from, target->position() + finger_below + kHint_Above, -180, 0.0f, 0.5f, -1);
  };
  // Both bread steps look for the first free spot of the two layers; in the second step the bottom
  // bread is already tagged, so the hint moves on.
  if (Bread_Step()) {
    for (int l : {kBottom_Bread, kSecond_Layer}) {
      const Layer& layer = Layers[static_cast<std::size_t>(l)];
      if (layer.Targets[0]->tag() != -1) continue;
      slide(layer.Tray_Pieces[0]->position(), layer.Targets[0]);
      return;
    }
    return;
  }
  const Layer& layer = Layers[static_cast<std::size_t>(Step_CNT)];
  if (layer.Pieces == 1) {
    slide(layer.Tray_Pieces[0]->position(), layer.Targets[0]);
    return;
  }
  // The hint leads the slice of the first free spot from the tray to that spot (each slice goes
  // on its own spot).
  for (int n = 0; n < layer.Pieces; ++n) {
    const Sprite* target = layer.Targets[static_cast<std::size_t>(n)];
    if (target->tag() == -1) {
      slide(layer.Tray_Pieces[static_cast<std::size_t>(n)]->position(), target);
      return;
    }
  }
}

// ---- touches ---------------------------------------------------------------------------------------

void Sandwich_View::Scene_Touch_Began(Vec2 at) {
  // Hidden pieces are passed over, such as those whose turn has not come.
  auto on = [at](const Sprite* s) { return s && s->visible() && Hit(s, at); };
  if (Bread_Step()) {
    for (int l : {kBottom_Bread, kSecond_Layer}) {
      if (!on(Layers[static_cast<std::size_t>(l)].Tray_Pieces[0])) continue;
      // Stored 1-based, so that 0 can mean that nothing has been picked up.
      Bread_Held = l + 1;
      Pick_Up(l, 1);
      return;
    }
    return;
  }
  if (Step_CNT < 0 || Step_CNT >= kLayers) return;
  Layer& layer = Layers[static_cast<std::size_t>(Step_CNT)];
  // Where pieces overlap, the one with the lowest index is taken.
  for (int n = 0; n < layer.Pieces; ++n) {
    if (!on(layer.Tray_Pieces[static_cast<std::size_t>(n)])) continue;
    layer.Held_Piece = n + 1;
    Pick_Up(Step_CNT, n + 1);
    return;
  }
}

// Translates the two ways of remembering a pick into one layer and piece pair. The memory is not
// cleared after a drop, so true may refer to a piece already placed; callers that act on it need
// to look at the target's tag. The outputs are left untouched when it returns false.
bool Sandwich_View::Held(int& layer, int& piece) const {
  if (Bread_Step()) {
    if (Bread_Held < 1) return false;
    layer = Bread_Held - 1;
    piece = 1;
    return true;
  }
  if (Step_CNT < 0 || Step_CNT >= kLayers) return false;
  const Layer& l = Layers[static_cast<std::size_t>(Step_CNT)];
  if (l.Held_Piece < 1) return false;
  layer = Step_CNT;
  piece = l.Held_Piece;
  return true;
}

// Shows the piece's own spot as a blinking shape and puts the piece's picture into the cursor.
// `piece` is 1-based, the arrays are 0-based.
void Sandwich_View::Pick_Up(int l, int piece) {
  const Layer& layer = Layers[static_cast<std::size_t>(l)];
  Sprite* target = layer.Targets[static_cast<std::size_t>(piece - 1)];
  target->set_visible(true);
  Blink(target);
  Click_Common_Action(layer.Tray_Pieces[static_cast<std::size_t>(piece - 1)],
                      kLook[static_cast<std::size_t>(l)].picture, Touch_Point);
  // Each layer is carried above the layers already on the sandwich.
  if (Step_CNT >= kCabbage) Tool_Cursor->set_z(kLook[static_cast<std::size_t>(Step_CNT)].cursor_z);
}

// Swings between dark and lighter grey every 0.4 s and never ends by itself, so each pick up needs
// a matching Stop_Blink.
void Sandwich_View::Blink(Sprite* target) {
  target->run(act::forever(act::seq(act::tint_to(0.2f, {50, 50, 50}), act::tint_to(0.2f, {150, 150, 150}))));
}

// Stopping leaves the tint wherever the blink was. That doesn't matter for a spot about to be
// hidden, but a placed piece needs `white` to get its true colours back.
void Sandwich_View::Stop_Blink(Sprite* target, bool white) {
  target->stop_all_actions();
  if (white) target->set_color({255, 255, 255});
}

void Sandwich_View::Tool_Moved(Vec2 /*at*/) {
  switch (Step_CNT) {
    case kBottom_Bread:
    case kSecond_Layer:
      SetItem_Action();
      break;
    case kCucumber:
      Cucmbr_Action();
      break;
    case kTomato:
      Tometo_Action();
      break;
    case kCabbage:
      Cabage_Action();
      break;
    case kOnion:
      Onion_Action();
      break;
    case kTop_Bread:
      Bred_Action();
      break;
    default:
      break;
  }
}

// The six tests are the same on purpose of the data: Held finds the layer from the current step,
// so none of them depends on which name was called.
void Sandwich_View::SetItem_Action() { Drop_Test(); }
void Sandwich_View::Cucmbr_Action() { Drop_Test(); }
void Sandwich_View::Tometo_Action() { Drop_Test(); }
void Sandwich_View::Cabage_Action() { Drop_Test(); }
void Sandwich_View::Onion_Action() { Drop_Test(); }
void Sandwich_View::Bred_Action() { Drop_Test(); }

void Sandwich_View::Drop_Test() {
  int l = 0, piece = 0;
  if (!Held(l, piece)) return;
  // A slice carried over another free spot of its layer is not taken there: only its own spot
  // counts.
  Sprite* target = Layers[static_cast<std::size_t>(l)].Targets[static_cast<std::size_t>(piece - 1)];
  // Also catches the remembered piece of an earlier drop, which would otherwise be placed twice.
  if (target->tag() != -1) return;
  const Rect held = Square_At(Tool_Cursor->bounding_box().center());
  if (held.intersects(Square_At(target->bounding_box().center()))) Placed(l, piece);
}

// Turns the blinking target into the placed piece, hides the cursor and decides what follows.
// Touches stay off until the next Tool_Indication, so no piece can be picked up in between.
void Sandwich_View::Placed(int l, int piece) {
  Layer& layer = Layers[static_cast<std::size_t>(l)];
  const Layer_Look& look = kLook[static_cast<std::size_t>(l)];
  Sprite* target = layer.Targets[static_cast<std::size_t>(piece - 1)];
  BridgeClass::Vibrate(35);
  Touch_Disable();
  if (layer.Pieces > 1) Tool_Cursor->set_position(Tool_Cursor->position() + Vec2{-1200.0f, 0.0f});
  Tool_Cursor->set_visible(false);
  Stop_Blink(target, true);
  target->set_visible(true);
  // From here on the hint skips this spot and Drop_Test ignores it.
  target->set_tag(1);
  Particle(this, target->position(), 0.1f, false, look.burst_z);
  Reset_Began();
  if (layer.Pieces > 1) ++layer.Placed_Count;
  // Placed_Count stays 0 for layers with one piece, hence the separate test. With four slices, the
  // third leaves the count at 3 and brings another hint, and the fourth sends the tray away.
  if (layer.Pieces == 1 || layer.Placed_Count >= layer.Pieces) {
    Ingredient_Tray->run(act::seq(act::back_in(act::move_by(0.5f, -kSlide)), act::hide()));
    // The tray needs 0.5 s to get back to x 988. Its slides are relative, so starting the next one
    // before that would leave it in the wrong place.
    Schedule_Tool_Entry_Exit(0.55f);
  } else {
    // The layer isn't full, so the step and the tray stay and only the hint and touches come back.
    Schedule_Tool_Indication(0.5f);
  }
}

// Takes a held piece back to the tray: its spot stops blinking and hides, the cursor flies to the
// tray, and the tray piece shows again after the same 0.5 s.
void Sandwich_View::Tool_End() {
  Tool_Cursor->stop_all_actions();
  int l = 0, piece = 0;
  if (Held(l, piece)) {
    const Layer& layer = Layers[static_cast<std::size_t>(l)];
    const bool white = Bread_Step() || layer.Pieces == 1;
    if (Bread_Step()) {
      for (int b : {kBottom_Bread, kSecond_Layer}) {
        Sprite* t = Layers[static_cast<std::size_t>(b)].Targets[0];
        // A bread already on the sandwich has to stay visible, so filled spots are skipped.
        if (t->tag() != -1) continue;
        Stop_Blink(t, white);
        t->set_visible(false);
      }
    } else {
      Sprite* t = layer.Targets[static_cast<std::size_t>(piece - 1)];
      // Slices of the four piece layers keep their tint here; the next blink sets a new one, and
      // Placed restores white.
      Stop_Blink(t, white);
      t->set_visible(false);
    }
    Sprite* tray_piece = layer.Tray_Pieces[static_cast<std::size_t>(piece - 1)];
    Play_Effect("Tool_Exit.mp3");
    Tool_Cursor->run(act::seq(act::move_to(0.5f, tray_piece->position()), act::hide()));
    tray_piece->run(act::seq(act::delay(0.5f), act::show()));
  }
  Reset_Began();
}

void Sandwich_View::View_Done() { Burst_And_Pop(*this); }
