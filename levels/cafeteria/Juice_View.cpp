/*
 * Runs the juice close-up as a chain of steps: the cap comes off the jug, fruits are dragged in,
 * the cap goes back on, the switch starts and stops the mixer, the cap comes off again, the jug is
 * poured into the glass and the cap is seated a last time. Step_CNT decides what a touch, a drag
 * and the hint hand mean, and Up_Sequence moves it on. Fruits and the jug are dragged through
 * Tool_Cursor, and Tool_End brings the carried object back. Since Tool_End picks that object by
 * the current step, the callbacks that finish a drag call it before Up_Sequence.
 */
#include "levels/cafeteria/Juice_View.h"

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Plate n stands at index n - 1, so the plates fill two columns of four rows from the top down.
constexpr Vec2 kPlate_At[Juice_View::kPlates] = {{99, 613},  {258, 610}, {93, 419}, {251, 421},
                                                 {101, 233}, {260, 236}, {100, 62}, {253, 63}};
// Filled left to right in the order the fruits are added, whichever plates they come from.
constexpr Vec2 kSlot_At[Juice_View::kFruitsNeeded] = {{152, 782}, {309, 783}, {477, 780}};
// The pieces of the n-th fruit added, in the jug's own picture.
constexpr Vec2 kPieces_At[Juice_View::kFruitsNeeded][3] = {
    {{94, 66}, {145, 67}, {107, 97}}, {{78, 115}, {104, 48}, {160, 81}}, {{88, 55}, {154, 113}, {141, 67}}};
// The cap's seat on the jug and its place on the table, in the jug's picture.
constexpr Vec2 kCap_Seat{119, 284};
// An offset from the seat, used upwards when the cap comes off and negated when it goes back on.
constexpr Vec2 kCap_Lift{0, 120};
// A target for jump_to, not an offset. It is in the jug's picture, so the negative y lies below
// the jug.
constexpr Vec2 kCap_On_Table{0, -350};
// The hints: the cap on the jug, just above the cap on the table, the switch, the jug's body.
constexpr Vec2 kCap_Hint{-20, 200};
// Hint points are offsets added to the layer position of the object they belong to, so they follow
// when that object is placed elsewhere.
constexpr Vec2 kLoose_Cap_Hint{0, 40};
constexpr Vec2 kSwitch_Hint{-7, 100};
constexpr Vec2 kJug_Hint{-20, 70};
// Layer point where the cursor starts its cuts; each cut swings 35 to the left, to x 501, and
// back.
constexpr Vec2 kSlicing_At{536, 568};
constexpr Vec2 kPouring_At{385, 230};

// Maps 0..255 channels to 0..1, for example 51 to 0.2, and always gives full opacity.
ColorF To_ColorF(Color c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

}  // namespace

// The step count ends at kDone, and the scene pops itself at the end, which uncovers the scene
// below it.
Juice_View::Juice_View() : Activity_Scene("Juice_View", JV_STN, JV_Hand) {
  Config.Direction = 1;
  Config.Report_Screen_Name = false;
  Config.Step_Count = kDone;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Pop_Scene;
  Config.Next_Scene_Delay = 2.0f;
}

// Gives a number from 1 to the size of Liquid_Colours, falling back to 1 for any other selection.
// Picture names use it as it is; the colour table needs it minus one.
int Juice_View::Liquid() {
  return Selected_Liquid >= 1 && Selected_Liquid <= static_cast<int>(Liquid_Colours.size()) ? Selected_Liquid
                                                                                            : 1;
}

bool Juice_View::init() {
  // Zero means no fruit is held. Added_Count is the 1-based number of the next fruit to add, not
  // the number already in the jug.
  Held_Fruit = 0;
  Added_Count = 1;
  if (!Activity_Scene::init()) return false;
  Step_CNT = kOpen;
  // The hand and the HUD lie over the glass, which comes forward while it is filled.
  if (Hand_Indication* hand = Hand()) hand->set_z(5);
  // Both stay above z 3, which the glass takes when pouring starts.
  if (Setting_Panel* hud = STN()) hud->set_z(5);
  // Anchored at the bottom middle like the jug, so the carried picture stands above the finger.
  Tool_Cursor->set_anchor({0.5f, 0.0f});
  Schedule_Tool_Indication(0.5f);
  return true;
}

bool Juice_View::Build_Scene() {
  for (int i = 0; i < 3; ++i) {
    // The pictures CA_BG_2 to CA_BG_4 get z -2, -1 and 0, which keeps them stacked in that order.
    Sprite* bg = add(Sprite::make(Numbered("CA_BG_%d.png", i + 2)), i - 2);
    bg->set_position(320, 568);
    Backgrounds[static_cast<std::size_t>(i)] = bg;
  }
  Scene_Bg = Backgrounds[0];

  Popup_Panel = add(Sprite::make("JV_Popup.png"));
  Popup_Panel->set_scale(Item_Scale);
  Popup_Panel->set_position(320, 418);

  for (int n = 1; n <= kPlates; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    Sprite* plate = add(Sprite::make("CA_Fruit_Plate.png"));
    plate->set_scale(Item_Scale);
    plate->set_position(kPlate_At[i]);
    const Size size = plate->content_size();
    Sprite* fruit = plate->add(Sprite::make(Numbered("CA_Fruit_%d.png", n)));
    fruit->set_position(size.w * 0.5f, size.h * 0.5f + 30.0f);
    Fruit_Plates[i] = plate;
    Plate_Fruits[i] = fruit;
    // The first passes of the plate loop also make the slots. Their pictures are placeholders at
    // zero scale until Fruit_Action puts in the fruit really chosen.
    if (n <= kFruitsNeeded) {
      Sprite* slot = add(Sprite::make(Numbered("CA_Fruit_%d.png", n)));
      slot->set_scale(0.0f);
      slot->set_position(kSlot_At[i]);
      Fruit_Slots[i] = slot;
    }
  }

  Mixture_Create();

  Pour_Glass = add(Sprite::make("CA_Juice_Glass_Back.png"));
  Pour_Glass->set_scale(Item_Scale);
  Pour_Glass->set_position(562, 116);
  const Size glass = Pour_Glass->content_size();
  Glass_Fill = Pour_Glass->add(Sprite::make(Numbered("CA_Juice_%d.png", Liquid())));
  Glass_Fill->set_anchor({0.5f, 0.15f});
  Glass_Fill->set_position(75, 50);
  // Zero height makes the glass look empty. The fill grows from near its lower edge, because the
  // anchor sits at 0.15 of its height.
  Glass_Fill->set_scale(0.45f, 0.0f);
  Stream_Particle = Pour_Glass->add(ParticleSystem::make("CA_Liquid_Flow.plist"));
  Stream_Particle->set_position(glass.w * 0.5f, glass.h * 0.5f + 200.0f);
  // Cancels the scale inherited from the glass, so the stream keeps its own size on screen.
  Stream_Particle->set_scale(1.0f / Item_Scale);
  Stream_Particle->stop();
  Glass_Front = Pour_Glass->add(Sprite::make("CA_Juice_Glass_Up.png"));
  Glass_Front->set_position(glass.w * 0.5f, glass.h * 0.5f);
  return true;
}

// Builds base, switch and jug. The cap, liquid and fruit pieces are children of the jug, so they
// shake with it while mixing and use its picture coordinates.
void Juice_View::Mixture_Create() {
  Mixer_Base = add(Sprite::make("CA_Mixture_Base.png"));
  Mixer_Base->set_scale(Item_Scale);
  Mixer_Base->set_anchor({0.5f, 0.0f});
  Mixer_Base->set_position(502, 258);
  const Size base = Mixer_Base->content_size();
  Mixer_Switch = Mixer_Base->add(Sprite::make("CA_Mixture_Off.png"));
  Mixer_Switch->set_position(base.w * 0.5f, base.h * 0.5f);

  Mixer_Jug = add(Sprite::make("CA_Mixture_Jug_Back.png"));
  Mixer_Jug->set_scale(Item_Scale);
  Mixer_Jug->set_anchor({0.5f, 0.0f});
  Mixer_Jug->set_position(522, 420);
  const Size jug = Mixer_Jug->content_size();

  Jug_Liquid = Mixer_Jug->add(Sprite::make(Numbered("CA_Mixture_Jug_Liquid_%d.png", Liquid())));
  // The anchor on the bottom edge lets the liquid rise from the jug's floor as its vertical scale
  // grows from zero.
  Jug_Liquid->set_anchor({0.48f, 0.0f});
  Jug_Liquid->set_position(117, 7);
  Jug_Liquid->set_scale(0.75f, 0.0f);

  Jug_Cap = Mixer_Jug->add(Sprite::make("CA_Mixture_Cap.png"));
  Jug_Cap->set_position(kCap_Seat);

  for (int g = 0; g < kFruitsNeeded; ++g) {
    for (int i = 0; i < 3; ++i) {
      // Pieces start hidden with a placeholder picture; the group's index is the order of adding,
      // not the number of the fruit.
      Sprite* piece = Mixer_Jug->add(Sprite::make(Numbered("CA_Use_Fruit_%d.png", g + 1)));
      piece->set_position(kPieces_At[g][i]);
      piece->set_scale(0.0f);
      piece->set_visible(false);
      Jug_Pieces[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)] = piece;
    }
  }

  Jug_Particle = Mixer_Jug->add(ParticleSystem::make("CA_Jug_Fruit_Particle.plist"));
  Jug_Particle->set_position(jug.w * 0.5f - 25.0f, jug.h * 0.5f + 140.0f);
  Jug_Particle->set_scale(1.0f / Item_Scale);
  Jug_Particle->stop();

  Jug_Front = Mixer_Jug->add(Sprite::make("CA_Mixture_Jug_Up.png"));
  Jug_Front->set_position(jug.w * 0.5f, jug.h * 0.5f);

  // Stands for the cap lying on the table while the jug itself is carried.
  Loose_Cap = add(Sprite::make("CA_Mixture_Cap.png"));
  Loose_Cap->set_scale(Item_Scale);
  Loose_Cap->set_position(431, 210);
  Loose_Cap->set_visible(false);
}

// ---- steps -------------------------------------------------------------------------------------------

void Juice_View::Up_Sequence() {
  // The step before the increment is what counts: leaving kShut means the last cap is on, so the
  // end of the view is scheduled.
  const int old = Step_CNT++;
  if (old == kShut) Schedule_View_Done(1.0f);
}

void Juice_View::Tool_Indication() {
  // Old hints go first, so a step without a case below simply leaves the screen without one.
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (!hand) return;
  const Vec2 cap = Mixer_Jug->position() + kCap_Hint;
  switch (Step_CNT) {
    case kOpen:
    case kReopen:
      hand->TapEffect(cap, 0.0f, 0.7f, -1, 180);
      break;
    case kFruits:
      for (Sprite* plate : Fruit_Plates) {
        // Tag -1 marks a plate whose fruit has not been used; the hand points at the first such
        // plate.
        if (plate->tag() != -1) continue;
        hand->OneWayMove(plate->position(), cap, -45, 0.0f, 0.7f, -1);
        break;
      }
      break;
    case kClose:
    case kShut:
      // Loose_Cap gives the cap's place on the table in layer coordinates even while it is
      // invisible; Jug_Cap's own position is relative to the jug.
      hand->TapEffect(Loose_Cap->position() + kLoose_Cap_Hint, 0.0f, 0.7f, -1, 180);
      break;
    case kBlend:
      hand->TapEffect(Mixer_Base->position() + kSwitch_Hint, 0.0f, 0.7f, -1, 180);
      break;
    case kPour:
      hand->OneWayMove(Mixer_Jug->position() + kJug_Hint, Pour_Glass->position(), -45, 0.0f, 0.7f, -1);
      break;
    default:
      break;
  }
}

// ---- touches -------------------------------------------------------------------------------------------

void Juice_View::Scene_Touch_Began(Vec2 at) {
  switch (Step_CNT) {
    case kOpen:
    case kClose:
    case kReopen:
    case kShut:
      // The running-action test ignores taps while the cap is still travelling, so two cap moves
      // cannot overlap.
      if (Object_Touch(this, Jug_Cap, at) && !Jug_Cap->is_running_action()) Cap_Touched();
      break;
    case kFruits:
      for (int n = 1; n <= kPlates; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        // The whole plate takes the touch, but a plate whose fruit is hidden, as while it is being
        // carried, is passed over.
        if (!Hit(Fruit_Plates[i], at) || !Plate_Fruits[i]->visible()) continue;
        Held_Fruit = n;
        Click_Common_Action(Plate_Fruits[i], Numbered("CA_Fruit_%d.png", n), Touch_Point);
        break;
      }
      break;
    case kBlend:
      if (Object_Touch(this, Mixer_Switch, at) && !Mixer_Switch->is_running_action()) Switch_Touched();
      break;
    case kPour:
      if (Hit(Mixer_Jug, at)) {
        // The jug hides, and the cap lying beside it with it: the loose cap stays on the table.
        Click_Common_Action(Mixer_Jug, Numbered("CA_Mixture_Jug_With_L_%d.png", Liquid()), Touch_Point);
        Loose_Cap->set_visible(true);
      }
      break;
    default:
      break;
  }
}

// The cap's position is in the jug's space, so it is converted to the layer before the burst is
// placed there.
void Juice_View::Cap_Burst() { Tool_Done_Particle(Layer_Position(Jug_Cap)); }

void Juice_View::Cap_Touched() {
  Tap_Sound();
  if (Step_CNT == kOpen || Step_CNT == kReopen) {
    // Lifted off, the cap is drawn over the jug's front on its way down to the table.
    Jug_Cap->set_z(Step_CNT == kOpen ? 1 : 3);
    // The front drops to z 0, below the cap's 1 or 3, and goes back to 4 once the cap is seated
    // again.
    Jug_Front->set_z(0);
    Jug_Cap->run(act::seq(act::move_by(0.15f, kCap_Lift), act::call([] { Play_Effect("Tool_Exit.mp3"); }),
                          act::bounce_out(act::jump_to(1.0f, kCap_On_Table, 30.0f, 1)),
                          act::call([this] { Cap_Burst(); })));
  } else {
    // The return mirrors the way off: a jump to 120 above the seat, at (119, 404), then straight
    // down to (119, 284).
    Jug_Cap->run(act::seq(act::call([] { Play_Effect("Tool_Exit.mp3"); }),
                          act::jump_to(0.35f, kCap_Seat + kCap_Lift, 0.0f, 1),
                          act::move_by(0.15f, -kCap_Lift), act::call([this] {
                            // Seated, the cap sinks behind the jug's front.
                            Jug_Front->set_z(4);
                            Cap_Burst();
                          })));
  }
  // The step advances at the tap, not at the end of the animation, so it must come after the
  // branch above has read it. On the last cap, seating takes 0.5 seconds, inside the 1 second
  // before the view is done.
  Up_Sequence();
  Schedule_Tool_Indication(0.3f);
}

// Both presses belong to kBlend, so the switch's tag tells them apart: -1 is not yet started, 1 is
// running, 2 is finished. Only the second press advances the step.
void Juice_View::Switch_Touched() {
  Tap_Sound();
  BridgeClass::Vibrate(25);
  if (Mixer_Switch->tag() == -1) {
    Mixer_Switch->set_picture("CA_Mixture_On.png");
    Mixer_Switch->set_tag(1);
    Mixture_Action();
    // The switch cannot be pressed again before the juice is blended.
    Mixer_Switch->run(act::delay(5.0f));
    // Comes just after the 5 second lock ends, when a press on the switch counts again.
    Schedule_Tool_Indication(5.1f);
  } else if (Mixer_Switch->tag() == 1) {
    Engine::get().audio().stop_effect(Effect_ID);
    // Stopping leaves the jug wherever its shaking had got to, so scale and rotation are put back
    // by hand.
    Mixer_Jug->stop_all_actions();
    Mixer_Jug->set_scale(Item_Scale);
    Mixer_Jug->set_rotation(0.0f);
    Mixer_Base->stop_all_actions();
    Mixer_Base->set_scale(Item_Scale);
    Mixer_Switch->set_picture("CA_Mixture_Off.png");
    Mixer_Switch->set_tag(2);
    Tool_Done_Particle(Mixer_Jug->position());
    Up_Sequence();
    Schedule_Tool_Indication(0.1f);
  }
}

// Each move of a held object tests whether it has reached its goal, the jug's mouth for a fruit or
// the glass for the jug, so the action starts without the finger being lifted.
void Juice_View::onTouchesMoved(const Touch& touch) {
  Touch_Point = Layer_Point(touch);
  if (!Tool_Active) return;
  Tool_Cursor->set_position(Touch_Point);
  if (Step_CNT == kFruits) Fruit_InterSect();
  if (Step_CNT == kPour) Juice_To_Glass();
}

void Juice_View::onTouchesEnded(const Touch& touch) {
  Touch_Point = Layer_Point(touch);
  if (Tool_Active) Tool_End();
}

// ---- fruits ----------------------------------------------------------------------------------------------

void Juice_View::Fruit_InterSect() {
  // Rejects a number outside the plates before it is used as an index.
  if (Held_Fruit < 1 || Held_Fruit > kPlates) return;
  if (!Tool_Cursor->bounding_box().intersects(Jug_Mouth)) return;
  // A fruit that is already in the jug is not taken twice.
  if (Fruit_Plates[static_cast<std::size_t>(Held_Fruit - 1)]->tag() != -1) return;
  Reset_Began();
  BridgeClass::Vibrate(25);
  auto slice = [] { Play_Effect("Slice_Fruit_Sfx.mp3"); };
  // The cursor takes 0.2 seconds to reach the slicing point, then makes three double cuts of 0.3
  // seconds each. Fruit_Action runs before the cuts, so Added_Count is already raised when the
  // last callback compares it.
  Tool_Cursor->run(act::seq(act::move_to(0.2f, kSlicing_At), act::call([this] { Fruit_Action(); }),
                            act::repeat(act::seq(act::call(slice), act::move_by(0.15f, {-35.0f, 0.0f}),
                                                 act::call(slice), act::move_by(0.15f, {35.0f, 0.0f})),
                                        3),
                            act::call([this] {
                              // Must precede Up_Sequence: Tool_End finds the fruit to bring back
                              // only while the step is still kFruits.
                              Tool_End();
                              if (Added_Count == kFruitsNeeded + 1) {
                                Tool_Done_Particle(Mixer_Jug->position());
                                Up_Sequence();
                              }
                            })));
}

// Puts the held fruit into the next free place. If fruit 5 is added second, k is 2: pieces group 1
// and slot 1 take the picture of fruit 5, and Added_Count becomes 3.
void Juice_View::Fruit_Action() {
  const int n = Held_Fruit;
  const int k = Added_Count;
  if (n < 1 || n > kPlates || k < 1 || k > kFruitsNeeded) return;
  const std::string piece_picture = Numbered("CA_Use_Fruit_%d.png", n);
  Jug_Particle->set_texture(piece_picture);
  Jug_Particle->restart();
  // Tool_End shows the fruit on its plate again even after slicing, so this tag, not visibility,
  // records that it has been used.
  Fruit_Plates[static_cast<std::size_t>(n - 1)]->set_tag(1);
  for (int i = 1; i <= 3; ++i) {
    Sprite* piece = Jug_Pieces[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)];
    piece->set_picture(piece_picture);
    // The pieces pop up 0.1 seconds apart; the third is full size after 0.6 seconds, while the
    // cutting still goes on.
    piece->run(act::seq(act::delay(0.1f * static_cast<float>(i)), act::show(), act::scale_to(0.3f, 1.0f)));
  }
  Sprite* slot = Fruit_Slots[static_cast<std::size_t>(k - 1)];
  slot->set_picture(Numbered("CA_Fruit_%d.png", n));
  slot->run(act::back_out(act::scale_to(0.3f, Item_Scale)));
  ++Added_Count;
}

void Juice_View::Mixture_Action() {
  // Keeps the handle of the looping sound so the second press can stop it. Pouring reuses the same
  // field, after this loop has ended.
  Effect_ID = Play_Effect("Machine_1.mp3", true);
  Mixer_Base->run(act::forever(act::seq(act::scale_to(0.15f, Item_Scale, Item_Scale + 0.02f),
                                        act::scale_to(0.15f, Item_Scale, Item_Scale))));
  Mixer_Jug->run(act::forever(act::seq(act::scale_to(0.15f, Item_Scale, Item_Scale + 0.05f),
                                       act::scale_to(0.15f, Item_Scale, Item_Scale))));
  // Runs beside the stretching above: a 0.5 second rocking against a 0.3 second pulse. Both are
  // endless until Switch_Touched stops them.
  Mixer_Jug->run(act::forever(act::seq(act::rotate_to(0.25f, 2.0f), act::rotate_to(0.25f, -1.0f))));
  // The groups fade one after another, starting at 0.6, 1.2 and 1.8 seconds, so the last is gone
  // at 2.8.
  for (int g = 0; g < kFruitsNeeded; ++g) {
    for (Sprite* piece : Jug_Pieces[static_cast<std::size_t>(g)])
      piece->run(act::seq(act::delay(0.6f * static_cast<float>(g + 1)), act::fade_out(1.0f)));
  }
  // Ends at 4.8 seconds, before the switch unlocks at 5, so the jug is full before it can be
  // stopped.
  Jug_Liquid->run(act::scale_to(4.8f, 1.0f));
}

// ---- pouring
// -----------------------------------------------------------------------------------------------

void Juice_View::Juice_To_Glass() {
  if (!Tool_Cursor->bounding_box().intersects(Pour_Glass->bounding_box())) return;
  Reset_Began();
  // The stream, the sound and the rising fill start together once the jug is tilted. The fill
  // takes 5 seconds, the same as the delay in the sequence below; change both together.
  auto start_pouring = [this] {
    Pour_Glass->set_z(3);
    const ColorF colour = To_ColorF(Liquid_Colours[static_cast<std::size_t>(Liquid() - 1)]);
    Stream_Particle->set_start_color(colour);
    Stream_Particle->set_end_color(colour);
    Stream_Particle->restart();
    Glass_Fill->run(act::scale_to(5.0f, 1.0f));
    Effect_ID = Play_Effect("Juice_Pouring.mp3", true);
  };
  auto stop_pouring = [this] {
    // The stream ends by itself.
    Engine::get().audio().stop_effect(Effect_ID);
    Tool_Cursor->set_picture("CA_Mixture_Jug_With_L_5.png");
  };
  Tool_Cursor->run(act::seq(act::move_to(0.2f, kPouring_At), act::rotate_to(0.2f, 55.0f),
                            act::call(start_pouring), act::delay(5.0f), act::call(stop_pouring),
                            act::rotate_to(0.2f, 0.0f), act::call([this] {
                              // Runs while the step is still kPour, so Tool_End takes the jug as
                              // its target; advancing first would leave the jug hidden.
                              Tool_End();
                              Up_Sequence();
                              // The real jug reappears 0.2 seconds later, so its liquid is already
                              // invisible by then.
                              Jug_Liquid->set_opacity(0);
                              Tool_Done_Particle(Pour_Glass->position());
                            })));
}

// Ends a drag, whether the finger let go early or the action finished. The cursor flies back to
// the object's place and hides as the object itself reappears.
void Juice_View::Tool_End() {
  // Drops whatever the cursor was doing, so the flight back does not compete with an older move.
  Tool_Cursor->stop_all_actions();
  Node* target = nullptr;
  if (Step_CNT == kFruits && Held_Fruit >= 1 && Held_Fruit <= kPlates) {
    target = Plate_Fruits[static_cast<std::size_t>(Held_Fruit - 1)];
  } else if (Step_CNT == kPour) {
    // A step other than these two has no carried object; then only the touch state and the hint
    // are renewed.
    target = Mixer_Jug;
  }
  if (target) {
    Play_Effect("Tool_Exit.mp3");
    Tool_Cursor->run(act::seq(act::move_to(0.2f, Layer_Position(target)), act::hide()));
    // The wait matches the cursor's flight. The test accepts steps after kPour because a finished
    // pour has advanced the step by now, while a jug let go early is still at kPour; in both cases
    // the jug is back with its own cap, so the loose one goes.
    target->run(act::seq(act::delay(0.2f), act::show(), act::call([this] {
                           if (Step_CNT >= kPour) Loose_Cap->set_visible(false);
                         })));
  }
  Reset_Began();
  // Slightly longer than the 0.2 second flight, so the hint appears after the object is back and
  // for the step that is then current.
  Schedule_Tool_Indication(0.21f);
}
