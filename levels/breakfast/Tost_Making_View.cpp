/*
 * Runs the toast scene as a chain of steps in Step_CNT. Tool_Entry_Exit closes one step and opens
 * the next, sliding props in or out. A touch picks up a slice, a toast or the spoon in
 * Scene_Touch_Began, and Tool_Moved hands the drag to Slice_In, Toast_Out or Spread, which
 * schedule Tool_Entry_Exit again when their step is complete; the steps without touches schedule
 * it themselves. A tag of -1 marks a slice, toast or spoon still to be used and 1 a used one, and
 * picking, hints and Tool_End read it.
 */
#include "levels/breakfast/Tost_Making_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"

using namespace eng;

namespace {

constexpr const char* kLight_Off = "TMV_Toster_LIght_Off.png";
constexpr const char* kLight_On = "TMV_Toster_LIght_On.png";
// Where the child puts the slices into the toaster.
constexpr Vec2 kSlots_Hint{217.0f, 620.0f};
// Props wait this far to the right of their place: the plate starts at x 1445 and slides by -1000
// to 445.
constexpr Vec2 kOut_Of_View{1000.0f, 0.0f};

}  // namespace

Tost_Making_View::Tost_Making_View() : Activity_Scene("Tost_Making_View", TMV_STN, TMV_Hand) {
  Config.Background = "ZoomViewBg.png";
  Config.Step_Count = kDone;
  Config.Progress_X = 600.0f;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Pop_Scene;
}

bool Tost_Making_View::init() {
  Slices_In = Toasts_Out = 0;
  // Both are 1-based, so 0 means that nothing has been picked up yet.
  Held_Slice = Held_Toast = 0;
  return Activity_Scene::init();
}

bool Tost_Making_View::Build_Scene() {
  Toaster = add(Sprite::make("TMV_Toster_5.png"));
  Toaster->set_scale(Item_Scale);
  Toaster->set_position(209, 372);
  // The slots and the toasts in them lie behind the body.
  auto behind = [this](const char* picture, Vec2 at) {
    // Every part here has z -1 under the toaster, so the order of the calls below layers them:
    // Toast_A goes between TMV_Toster_1 and TMV_Toster_3, Toast_B between TMV_Toster_3 and
    // TMV_Toster_2. Reordering the calls changes which parts cover a toast.
    Sprite* s = Toaster->add(Sprite::make(picture), -1);
    s->set_position(at);
    return s;
  };
  Toaster_Lever = behind("TMV_Toster_4.png", {646.5f, 304.66f});
  behind("TMV_Toster_1.png", {426.5f, 521.33f});
  Toast_A = behind("TMV_Normal_toast.png", {423.17f, 531.33f});
  Toast_A->set_visible(false);
  behind("TMV_Toster_3.png", {421.5f, 493.0f});
  Toast_B = behind("TMV_Normal_toast.png", {419.83f, 461.33f});
  Toast_B->set_visible(false);
  behind("TMV_Toster_2.png", {423.17f, 459.66f});
  const float light_x[3] = {336.5f, 406.5f, 476.5f};
  for (int i = 0; i < 3; ++i) {
    Toaster_Lights[i] = Toaster->add(Sprite::make(kLight_Off));
    Toaster_Lights[i]->set_position(light_x[i], 424.66f);
  }

  Toast_Plate = add(Sprite::make("TMV_Plate.png"));
  Toast_Plate->set_scale(Item_Scale);
  Toast_Plate->set_position(1445, 258);
  const Vec2 toast_at[2] = {{189.33f, 207.16f}, {429.33f, 207.16f}};
  const Vec2 spread_at[2] = {{194.33f, 222.16f}, {426.0f, 222.16f}};
  const char* toasts[2] = {"TMV_Plate_Normal_Tost_1.png", "TMV_Plate_Normal_Tost_2.png"};
  const char* spreads[2] = {"TMV_Plate_Butter_1.png", "TMV_Plate_Butter_2.png"};
  for (int i = 0; i < 2; ++i) {
    Plate_Toasts[i] = Toast_Plate->add(Sprite::make(toasts[i]));
    Plate_Toasts[i]->set_scale(0.7f);
    Plate_Toasts[i]->set_position(toast_at[i]);
  }
  // A second loop, so that both spreads are added after both toasts and lie over them.
  for (int i = 0; i < 2; ++i) {
    Plate_Spreads[i] = Toast_Plate->add(Sprite::make(spreads[i]));
    Plate_Spreads[i]->set_scale(0.7f);
    Plate_Spreads[i]->set_position(spread_at[i]);
    // The opacity doubles as progress: Spread raises it from 0, and 255 means this toast is
    // finished.
    Plate_Spreads[i]->set_opacity(0);
  }

  Cheese_Box = add(Sprite::make("TMV_Cheese_Box.png"));
  Cheese_Box->set_scale(Item_Scale);
  Cheese_Box->set_position(1515, 266);
  Cheese_Spoon = add(Sprite::make("TMV_Cheese_Spoon.png"));
  Cheese_Spoon->set_scale(Item_Scale);
  Cheese_Spoon->set_position(1565, 302);
  return true;
}

// ---- steps ------------------------------------------------------------------------------------------

void Tost_Making_View::Tool_Entry_Exit() {
  // old is the step being left and Step_CNT already the one entered, so the case labels name the
  // finished step: kBread_In starts the toasting. The first call finds -1 and opens kBread_In.
  const int old = Step_CNT++;
  switch (old) {
    case -1:
      Play_Effect("Tool_Exit.mp3");
      Toast_Plate->set_visible(true);
      Toast_Plate->run(act::back_out(act::move_by(0.75f, -kOut_Of_View)));
      // Just after the 0.75 s slide, because the hint is placed from the plate's position at that
      // moment.
      Schedule_Tool_Indication(0.8f);
      break;
    case kBread_In:
      Toast();
      Schedule_Tool_Entry_Exit(2.5f);
      break;
    case kToasting:
      Tool_Indication();
      break;
    case kToasts_Out:
      Toaster->run(act::move_by(0.75f, -kOut_Of_View));
      // The plate waits until the toaster has gone, then moves to the place that the fixed
      // Spread_Rects belong to. That takes 0.75 + 0.75 = 1.5 s, so the next step follows at 1.6 s.
      Toast_Plate->run(act::seq(act::delay(0.75f), act::move_to(0.75f, {223.0f, 280.0f})));
      Schedule_Tool_Entry_Exit(1.6f);
      break;
    case kToaster_Away:
      Cheese_Spoon->run(act::back_out(act::move_by(0.75f, -kOut_Of_View)));
      Play_Effect("Tool_Exit.mp3");
      Cheese_Box->set_visible(true);
      Cheese_Box->run(act::back_out(act::move_by(0.75f, -kOut_Of_View)));
      Schedule_Tool_Indication(0.8f);
      break;
    case kSpreading:
      Cheese_Spoon->run(act::back_in(act::move_by(0.75f, kOut_Of_View)));
      Play_Effect("Tool_Exit.mp3");
      Cheese_Box->set_visible(true);
      Cheese_Box->run(act::back_in(act::move_by(0.75f, kOut_Of_View)));
      Schedule_View_Done(0.8f);
      break;
    default:
      break;
  }
}

// Plays the whole toasting as one sequence on the toaster: lights at 0.5, 1.0 and 1.5 s, the pop
// at 1.7 s and the toasts at rest at 2.2 s. Tool_Entry_Exit waits 2.5 s for it, so longer delays
// here need a longer wait there.
void Tost_Making_View::Toast() {
  Play_Effect("Toaster Oven Noise.mp3");
  Play_Effect("Toaster Oven Timer Tick.mp3");
  auto light = [this](int i, bool on) { Toaster_Lights[i]->set_picture(on ? kLight_On : kLight_Off); };
  // The lights count the toasting down, then the toasts pop up golden.
  Toaster->run(act::seq(act::delay(0.5f), act::call([light] { light(0, true); }), act::delay(0.5f),
                        act::call([light] {
                          light(0, false);
                          light(1, true);
                        }),
                        act::delay(0.5f), act::call([this, light] {
                          // The noise and the ticking were started without keeping an id, so they
                          // are ended by stopping all effects; any other effect playing at this
                          // moment stops too.
                          Engine::get().audio().stop_all_effects();
                          light(1, false);
                          light(2, true);
                          Toast_A->set_picture("TMV_baked_toast.png");
                          Toast_B->set_picture("TMV_baked_toast.png");
                        }),
                        act::delay(0.2f), act::call([this] {
                          Play_Effect("oven_ready.mp3");
                          // The rise also moves the bounding boxes, so touches and the hint find
                          // the toasts where they now stand.
                          Toast_A->run(act::move_by(0.5f, {0.0f, 120.0f}));
                          Toast_B->run(act::move_by(0.5f, {0.0f, 120.0f}));
                          Toaster_Lever->run(act::move_by(0.5f, {0.0f, 100.0f}));
                        })));
}

void Tost_Making_View::Tap_Hint(Vec2 at) {
  // Hand() can be null; then there is simply no hint.
  if (Hand_Indication* hand = Hand()) hand->TapEffect(at, 0.0f, 0.7f, -1, -150);
}

void Tost_Making_View::Tool_Indication() {
  Hide_Hint_Parts();
  switch (Step_CNT) {
    case kBread_In:
      // Only while the first slice is still on the plate.
      if (Plate_Toasts[0]->visible()) Tap_Hint(Toast_Plate->position() + Vec2{0.0f, 70.0f});
      break;
    case kToasts_Out:
      // On the toast that comes out next (the front one first), where its bread stands up out
      // of the toaster.
      Tap_Hint(Layer_Position(Toast_B->tag() == -1 ? Toast_B : Toast_A));
      break;
    case kSpreading:
      Tap_Hint(Cheese_Spoon->position() + Vec2{0.0f, 20.0f});
      break;
    default:
      break;
  }
}

void Tost_Making_View::Tap_Indication() {
  Hide_Hint_Parts();
  if (Step_CNT == kBread_In) Tap_Hint(kSlots_Hint);
  // The plate stands at (445, 258) in this step, so the hand taps (445, 328). That lies inside
  // Plate_Rect, so a finger that follows it completes the carry whatever the size of the held
  // picture.
  if (Step_CNT == kToasts_Out) Tap_Hint(Toast_Plate->position() + Vec2{0.0f, 70.0f});
  if (Step_CNT == kSpreading) {
    // Where the finger holds the spoon so that its bowl lies on the first toast still bare.
    for (std::size_t i = 0; i < Spread_Rects.size(); ++i) {
      if (Plate_Spreads[i]->opacity() >= 255) continue;
      const Rect bowl = Cursor_Rect();
      // The way from the finger to the middle of the 70 x 70 bowl. Taking it off a target gives
      // the finger's place: with the bowl's middle 60 left of the finger and 10 above it, the
      // target (149, 301) gives a tap at (209, 291).
      const Vec2 finger_to_bowl = Vec2{bowl.min_x(), bowl.min_y()} + Vec2{35.0f, 35.0f} - Touch_Point;
      Tap_Hint(Spread_Rects[i].center() - finger_to_bowl);
      break;
    }
  }
}

Vec2 Tost_Making_View::Cursor_Anchor(int step) {
  // The spoon is held by its handle; a slice or toast by the middle of its bread (the bread fills
  // the lower middle of its picture), so it does not leap up out of the toaster or off the plate.
  return step == kSpreading ? Vec2{0.7f, 0.5f} : Vec2{0.5f, 0.4f};
}

// ---- touches ----------------------------------------------------------------------------------------

void Tost_Making_View::Scene_Touch_Began(Vec2 at) {
  // Bounding boxes are in the parent's coordinates, so the touch is converted once for the plate's
  // children and once for the toaster's.
  const Vec2 world = to_world(at);
  const Vec2 on_plate = Toast_Plate->to_node(world);
  const Vec2 in_toaster = Toaster->to_node(world);
  if (Step_CNT == kBread_In) {
    for (int i = 0; i < 2; ++i) {
      Sprite* slice = Plate_Toasts[i];
      if (!slice->bounding_box().contains(on_plate) || !slice->visible() || slice->tag() != -1) continue;
      Held_Slice = i + 1;
      Click_Common_Action(slice, "TMV_Normal_toast.png", Touch_Point);
      return;
    }
    return;
  }
  if (Step_CNT == kToasts_Out) {
    auto can_take = [in_toaster](const Sprite* t) {
      return t->bounding_box().contains(in_toaster) && t->visible() && t->tag() == -1;
    };
    // The front toast comes out first.
    if (can_take(Toast_B)) {
      Held_Toast = 1;
      Click_Common_Action(Toast_B, "TMV_baked_toast.png", Touch_Point);
    } else if (can_take(Toast_A) && Toast_B->tag() == 1) {
      // Tag 1 on the front toast means Toast_Out has already put it on the plate. Toast_Out relies
      // on this order, since it marks the toasts by count and not by which one is held.
      Held_Toast = 2;
      Click_Common_Action(Toast_A, "TMV_baked_toast.png", Touch_Point);
    }
    return;
  }
  if (Step_CNT == kSpreading && Hit(Cheese_Spoon, at) && Cheese_Spoon->visible() && Cheese_Spoon->tag() == -1)
    Click_Common_Action(Cheese_Spoon, "TMV_Cheese_Spoon.png", Touch_Point);
}

Rect Tost_Making_View::Cursor_Rect() const {
  const Rect box = Tool_Cursor->bounding_box();
  return {box.min_x(), box.center().y, 70.0f, 70.0f};
}

void Tost_Making_View::Tool_Moved(Vec2 at) {
  // The bread hangs above the finger: it goes in when the held bread reaches its place, or when
  // the finger itself is there (where the hand showed it).
  auto over = [this, at](const Rect& place) { return Cursor_Rect().intersects(place) || place.contains(at); };
  // The counts are tested as well as the step: after the second piece Step_CNT stays the same for
  // another 0.51 s, and a further move must not bring in a third.
  if (Step_CNT == kBread_In && Slices_In < 2 && over(Slots_Rect))
    Slice_In();
  else if (Step_CNT == kToasts_Out && Toasts_Out < 2 && over(Plate_Rect))
    Toast_Out();
  else if (Step_CNT == kSpreading)
    Spread();
}

void Tost_Making_View::Praise(Node* parent, Vec2 at) {
  Appriciation();
  Particle(parent, at, 0.2f, false, 1);
}

void Tost_Making_View::Slice_In() {
  Reset_Began();
  BridgeClass::Vibrate(35);
  Tool_Cursor->set_visible(false);
  ++Slices_In;
  // Keeps this plate slice from being picked up again.
  if (Held_Slice >= 1) Plate_Toasts[Held_Slice - 1]->set_tag(1);
  // The back slot fills first, whichever slice was carried.
  Sprite* slot = Slices_In == 1 ? Toast_A : Toast_B;
  slot->set_visible(true);
  Praise(Toaster, slot->position());
  if (Slices_In == 1) {
    Schedule_Tool_Indication(0.2f);
  } else {
    Schedule_Tool_Entry_Exit(0.51f);
  }
}

void Tost_Making_View::Toast_Out() {
  Reset_Began();
  Tool_Cursor->set_visible(false);
  ++Toasts_Out;
  BridgeClass::Vibrate(35);
  const int i = Toasts_Out - 1;
  // The plate's own slices, hidden since they were carried off, come back with a browned picture.
  // The first toast takes place 0 and the second place 1.
  Plate_Toasts[i]->set_visible(true);
  Plate_Toasts[i]->set_picture(i == 0 ? "TMV_Plate_Backed_1.png" : "TMV_Plate_Backed_2.png");
  (Toasts_Out == 1 ? Toast_B : Toast_A)->set_tag(1);
  Praise(Toast_Plate, Plate_Toasts[i]->position());
  if (Toasts_Out == 1) {
    Schedule_Tool_Indication(0.2f);
  } else {
    Schedule_Tool_Entry_Exit(0.51f);
  }
}

// Runs on each move of the spoon. A hit adds 15 of 255, so a toast needs 17 moves. The bowl is 70
// wide and the two areas are 78 apart (x 198 to 276), so one move feeds one toast.
void Tost_Making_View::Spread() {
  const Rect spoon = Cursor_Rect();
  for (int i = 0; i < 2; ++i) {
    Sprite* spread = Plate_Spreads[i];
    if (spread->opacity() >= 255 || !spoon.intersects(Spread_Rects[i])) continue;
    if (Hand_Indication* hand = Hand()) hand->HideHand();
    // One spreading sound at a time: the background's wait is the gate.
    if (!Scene_Bg->is_running_action()) {
      Scene_Bg->run(act::delay(1.06f));
      Play_Effect("apply_Cream.mp3");
    }
    // Added up as int, because a sum such as 250 + 15 would wrap in 8 bits; the cap makes it end
    // on exactly 255, the value tested as finished.
    const int grown = spread->opacity() + 15;
    spread->set_opacity(static_cast<std::uint8_t>(grown > 255 ? 255 : grown));
    if (spread->opacity() == 255) Praise(Toast_Plate, spread->position());
  }
  if (Plate_Spreads[0]->opacity() == 255 && Plate_Spreads[1]->opacity() == 255) {
    // Set before the spoon flies back: with tag 1 Scene_Touch_Began refuses it, so it cannot be
    // picked up in the 0.51 s before the step changes and end the step a second time.
    Cheese_Spoon->set_tag(1);
    Tool_End();
    Schedule_Tool_Entry_Exit(0.51f);
  }
}

// Sends what the current step has in hand back to its place; Spread also uses it to put the
// finished spoon away. Slice_In and Toast_Out call Reset_Began alone instead, because their piece
// has arrived.
void Tost_Making_View::Tool_End() {
  Tool_Cursor->stop_all_actions();
  Sprite* held = nullptr;
  if (Step_CNT == kBread_In && Held_Slice >= 1) held = Plate_Toasts[Held_Slice - 1];
  if (Step_CNT == kToasts_Out) held = Toast_B->tag() == -1 ? Toast_B : Toast_A;
  if (Step_CNT == kSpreading) held = Cheese_Spoon;
  if (held) {
    // The spoon is a child of the scene, so its position is already in layer coordinates; slices
    // and toasts sit inside the plate or the toaster and have to be converted.
    const Vec2 back = Step_CNT == kSpreading ? Cheese_Spoon->position() : Layer_Position(held);
    if (Step_CNT != kSpreading) Return_Point = back;
    Play_Effect("Tool_Exit.mp3");
    // The cursor hides on arrival and the real sprite shows after the same 0.5 s, so the two
    // change places without a gap. Keep both times equal.
    Tool_Cursor->run(act::seq(act::move_to(0.5f, back), act::hide()));
    held->run(act::seq(act::delay(0.5f), act::show()));
  }
  Reset_Began();
}

void Tost_Making_View::View_Done() { Burst_And_Pop(*this); }
