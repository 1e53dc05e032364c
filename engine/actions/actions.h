#pragma once
// Action building blocks. Every function returns a new action to pass to Node::run or to nest.
//   node->run(act::seq(act::delay(0.5f), act::back_out(act::move_by(0.5f, {-1000, 0})), act::hide()));
//
// Time: durations are in seconds and are kept exactly across a chain (0.18 s frames do not round
// up to 11 steps each). A zero-length interval (delay 0) still takes one step when run on its
// own. Instants take no time: inside a sequence they act in the same step as what comes before
// them. "to" actions capture their start values when they start; the "by" moves apply changes,
// so they add up with moves made by code meanwhile.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/math.h"
#include "engine/core/node.h"

namespace eng::act {

// ---- interval actions --------------------------------------------------------------------------
ActionPtr move_to(float t, Vec2 p);
ActionPtr move_by(float t, Vec2 d);  // stacks with position changes made by code meanwhile
// `jumps` arcs of `height` (negative: dips downwards; 0 or jumps <= 0: glides in a straight line).
ActionPtr jump_to(float t, Vec2 p, float height, int jumps);
ActionPtr jump_by(float t, Vec2 d, float height, int jumps);
ActionPtr scale_to(float t, float s);
ActionPtr scale_to(float t, float sx, float sy);
ActionPtr scale_by(float t, float s);
ActionPtr scale_by(float t, float sx, float sy);
ActionPtr rotate_to(float t, float deg);  // the shortest way round; ends on exactly `deg`
ActionPtr rotate_by(float t, float deg);
ActionPtr fade_to(float t, std::uint8_t opacity);
ActionPtr fade_in(float t);
ActionPtr fade_out(float t);
ActionPtr tint_to(float t, Color c);
ActionPtr tint_by(float t, int dr, int dg, int db);
ActionPtr delay(float t);
// Progress bars (engine/ui/progress_bar.h): percentage clamped to 0..100.
ActionPtr progress_to(float t, float percent);
ActionPtr progress_from_to(float t, float from, float to);

// ---- instant actions (take no step inside a sequence) --------------------------------------------
ActionPtr call(std::function<void()> fn);  // may stop its node's actions or change scenes
ActionPtr place(Vec2 p);
ActionPtr show();
ActionPtr hide();
ActionPtr remove_self();    // leaves the tree now; the node is destroyed at the end of the step
ActionPtr flip_x(bool on);  // flips a Sprite's picture; on other nodes it does nothing
ActionPtr flip_y(bool on);

// ---- composition -------------------------------------------------------------------------------
ActionPtr sequence(std::vector<ActionPtr> steps);
template <class... A>
ActionPtr seq(A... a) {
  return sequence(std::vector<ActionPtr>{std::move(a)...});
}
// Runs all at once; lasts as long as the longest.
ActionPtr spawn(std::vector<ActionPtr> parts);
template <class... A>
ActionPtr together(A... a) {
  return spawn(std::vector<ActionPtr>{std::move(a)...});
}
// Counts iterations (does not multiply durations). kForever / (uint32)-1 repeats until stopped.
// 0 times does nothing for one step. An iteration that takes no time (a repeated call-back) runs
// once a step.
ActionPtr repeat(ActionPtr a, RepeatCount times);
ActionPtr forever(ActionPtr a);

// ---- frame animations ------------------------------------------------------------------------------
struct Frames {
  std::vector<std::string> pictures;  // in play order
  float frame_time = 0.1f;
};
// Builds frames from "%s%d.png" for i in [first, last] (or down from last to first when reverse),
// skipping numbers whose file is not in the engine's resource search path.
Frames numbered_frames(const std::string& prefix, int first, int last, float frame_time,
                       bool reverse = false);
// Plays the frames once on a Sprite target; each frame sets the picture (and so the content
// size). The sprite keeps the last frame. Empty frames: does nothing for 0 s.
ActionPtr animate(const Frames& frames);

// ---- easing ------------------------------------------------------------------------------------------
enum class Ease {
  Linear,
  In,     // t^rate
  Out,    // t^(1/rate)
  InOut,  // rate-based in-out
  SineIn,
  SineOut,
  SineInOut,
  BackIn,  // overshoot 1.70158
  BackOut,
  BackInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
  ElasticIn,
  ElasticOut,
  ElasticInOut,
  ExpoIn,
  ExpoOut,
  ExpoInOut,
  QuadIn,
  QuadOut,
  QuadInOut,
};
// Pure easing function: 0 at t <= 0, exactly 1 at t >= 1, and may leave 0..1 in between
// (back, elastic). `rate` is used by In, Out and InOut.
float ease_value(Ease e, float t, float rate = 2.0f);
// Interval actions (and spawns of them) follow the curve, overshoot included. A sequence or repeat
// is eased by warping the time it gets, which only ever moves forward.
ActionPtr ease(ActionPtr inner, Ease e, float rate = 2.0f);
inline ActionPtr back_in(ActionPtr a) { return ease(std::move(a), Ease::BackIn); }
inline ActionPtr back_out(ActionPtr a) { return ease(std::move(a), Ease::BackOut); }
inline ActionPtr bounce_out(ActionPtr a) { return ease(std::move(a), Ease::BounceOut); }
inline ActionPtr ease_in_out(ActionPtr a, float rate) { return ease(std::move(a), Ease::InOut, rate); }
inline ActionPtr ease_in(ActionPtr a, float rate) { return ease(std::move(a), Ease::In, rate); }
inline ActionPtr ease_out(ActionPtr a, float rate) { return ease(std::move(a), Ease::Out, rate); }

}  // namespace eng::act
