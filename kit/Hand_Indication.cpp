/*
 * Plays hint gestures by running one action sequence on a sprite that otherwise waits at
 * Park_Point. Each hand gesture first calls HideHand, sets rotation and scale, then waits out its
 * delay before the repeated motion starts. The hand is shown and hidden through opacity, the arrow
 * through visibility, so each needs its own way of being cleared.
 */
#include "kit/Hand_Indication.h"

#include "app/globals.h"
#include "engine/actions/actions.h"

namespace act = eng::act;

namespace {

// "Pressed" size of a pulse: worked out in double and kept as float, so the hint pulses to
// exactly the same size on every build.
float Pressed(float scale) { return static_cast<float>(static_cast<double>(scale) - 0.1); }

// The cast turns -1 into the largest unsigned count, so steps placed after such a repeat are in
// practice not reached, and the gesture ends when its sprite's actions are stopped.
eng::RepeatCount Times(int times) { return static_cast<eng::RepeatCount>(times); }

// Wraps the change in a call so that it happens when the sequence reaches this step, not while the
// sequence is being built.
eng::ActionPtr Opacity(eng::Node* node, std::uint8_t value) {
  return act::call([node, value] { node->set_opacity(value); });
}

}  // namespace

std::unique_ptr<Hand_Indication> Hand_Indication::create() {
  auto hand = std::make_unique<Hand_Indication>();
  if (!hand->init()) return nullptr;
  return hand;
}

bool Hand_Indication::init() {
  Hand_Sprite = add(eng::Sprite::make("Hand_indication.png"));
  Hand_Sprite->set_scale(0.0f, 0.0f);
  // A gesture's coordinates mark a spot on the top edge of the picture, 60% of the way across, not
  // its centre.
  Hand_Sprite->set_anchor({0.6f, 1.0f});
  Hand_Sprite->set_opacity(0);

  Ring_Sprite = add(eng::Sprite::make("Round_Indication.png"));
  Ring_Sprite->set_scale(Item_Scale, Item_Scale);
  Ring_Sprite->set_opacity(0);

  Ring2_Sprite = add(eng::Sprite::make_empty());
  Ring2_Sprite->set_scale(0.0f, 0.0f);
  Ring2_Sprite->set_opacity(0);

  Arrow_Sprite = add(eng::Sprite::make("Arrow_Indication.png"));
  Arrow_Sprite->set_scale(1.0f);
  Arrow_Sprite->set_anchor({0.5f, 0.0f});
  Arrow_Sprite->set_visible(false);

  for (eng::Sprite* s : {Hand_Sprite, Ring_Sprite, Ring2_Sprite, Arrow_Sprite}) s->set_position(Park_Point);
  return true;
}

// Actions stop first, otherwise a running move or fade would go on changing the sprite after it
// was parked.
void Hand_Indication::Park(eng::Sprite* sprite) {
  sprite->stop_all_actions();
  sprite->set_opacity(0);
  sprite->set_position(Park_Point);
}

void Hand_Indication::HideHand() { Park(Hand_Sprite); }
void Hand_Indication::HideRound1() { Park(Ring_Sprite); }
void Hand_Indication::HideRound2() { Park(Ring2_Sprite); }

void Hand_Indication::HideArrow1() {
  Arrow_Sprite->stop_all_actions();
  Arrow_Sprite->set_visible(false);
  Arrow_Sprite->set_position(Park_Point);
}

void Hand_Indication::TapEffect(eng::Vec2 at, float delay, float scale, int times, int rotation) {
  HideHand();
  Hand_Sprite->set_rotation(static_cast<float>(rotation));
  Hand_Sprite->set_scale(scale);
  Hand_Sprite->set_opacity(0);
  // The hand stays transparent at Park_Point during the delay and turns opaque only once it is in
  // place. One pulse takes 0.6 s: scale 0.8 shrinks to 0.7 and grows back, so five pulses last 3
  // s.
  Hand_Sprite->run(act::seq(
      act::delay(delay), act::place(at), Opacity(Hand_Sprite, 255),
      act::repeat(act::seq(act::scale_to(0.3f, Pressed(scale)), act::scale_to(0.3f, scale)), Times(times))));
}

void Hand_Indication::OneWayMove(eng::Vec2 from, eng::Vec2 to, int rotation, float delay, float scale,
                                 int times) {
  HideHand();
  Hand_Sprite->set_rotation(static_cast<float>(rotation));
  Hand_Sprite->set_scale(scale);
  Hand_Sprite->set_position(from);
  // Every pass must set opacity to 255 again because the one before faded it to 0. The return to
  // `from` comes after the fade, so the jump back is not seen. A pass takes 1.5 s.
  Hand_Sprite->run(act::seq(act::delay(delay), act::place(from),
                            act::repeat(act::seq(Opacity(Hand_Sprite, 255), act::move_to(1.0f, to),
                                                 act::fade_to(0.5f, 0), act::place(from)),
                                        Times(times)),
                            Opacity(Hand_Sprite, 0), act::place(Park_Point)));
}

void Hand_Indication::TowWayMove(eng::Vec2 from, eng::Vec2 to, int rotation, float delay, float scale,
                                 int times) {
  HideHand();
  Hand_Sprite->set_rotation(static_cast<float>(rotation));
  Hand_Sprite->set_scale(scale);
  Hand_Sprite->set_position(from);
  // Each swing ends where it began, so no place step is needed between repeats, and with no fade
  // inside the loop opacity is set just once. A swing takes 2 s.
  Hand_Sprite->run(
      act::seq(act::delay(delay), Opacity(Hand_Sprite, 255),
               act::repeat(act::seq(act::move_to(1.0f, to), act::move_to(1.0f, from)), Times(times)),
               Opacity(Hand_Sprite, 0), act::place(Park_Point)));
}

void Hand_Indication::FourMove(eng::Vec2 p1, eng::Vec2 p2, eng::Vec2 p3, eng::Vec2 p4, int rotation,
                               float delay, float scale, int times) {
  HideHand();
  Hand_Sprite->set_rotation(static_cast<float>(rotation));
  Hand_Sprite->set_scale(scale);
  // The first move goes to where the hand already stands, which holds it at p1 for 0.1 s. With
  // three moves and a fade of 0.8 s each, a pass takes 3.3 s.
  Hand_Sprite->run(act::seq(
      act::delay(delay), act::place(p1),
      act::repeat(
          act::seq(Opacity(Hand_Sprite, 255), act::move_to(0.1f, p1), act::move_to(0.8f, p2),
                   act::move_to(0.8f, p3), act::move_to(0.8f, p4), act::fade_to(0.8f, 0), act::place(p1)),
          Times(times)),
      Opacity(Hand_Sprite, 0), act::place(Park_Point)));
}

void Hand_Indication::Arrow1Indi(eng::Vec2 at, float delay, float scale, float rotation, int times,
                                 bool side) {
  // The arrow is not parked first, but a new arrow gesture still replaces a running one.
  Arrow_Sprite->stop_all_actions();
  Arrow_Sprite->set_scale(scale);
  Arrow_Sprite->set_position(at);
  Arrow_Sprite->set_rotation(rotation);
  // Both bounces are relative and end where they started, so repeats don't drift away from the
  // position set above. Either takes 0.4 s, so `times` gives the same duration for both: 5 lasts 2
  // s.
  eng::ActionPtr bounce =
      side ? act::seq(act::move_by(0.2f, {10.0f, 0.0f}), act::move_by(0.2f, {-10.0f, 0.0f}))
           : act::jump_by(0.4f, {0.0f, 0.0f}, 10.0f, 1);
  Arrow_Sprite->run(act::seq(act::delay(delay), act::show(), act::repeat(bounce, Times(times)), act::hide(),
                             act::place(Park_Point)));
}
