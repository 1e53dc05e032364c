// Actions: what each one does over time, how they chain, and how they live and die with nodes.
#include "engine/actions/actions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/action_runner.h"
#include "engine/actions/progress_target.h"
#include "engine/core/sprite.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

using test::EngineTest;
using test::PictureTest;

// A sprite that also takes progress, so every action in the table can run on it.
class Probe : public Sprite, public ProgressTarget {
 public:
  float percentage() const override { return percent_; }
  // The setter stores p unclamped, so the 0..100 limits in the progress cases have to come from
  // the action. The limit applies to each value written, not to the target: from 20 towards 150
  // the midpoint is 85, where a target cut to 100 first would give 60.
  void set_percentage(float p) override { percent_ = p; }

 private:
  float percent_ = 0.0f;
};

// A failed sample prints its property as a number counted from X = 0, so Opacity shows as 5 and
// Running as 10.
enum class Prop { X, Y, ScaleX, ScaleY, Rotation, Opacity, Red, Percent, Tag, Visible, Running };

// Turns each property into a float, so one table type and one EXPECT_NEAR serve them all. The
// switch has no default, which lets the compiler warn when a new Prop has no case here.
float read(const Probe& n, Prop p) {
  switch (p) {
    case Prop::X:
      return n.x();
    case Prop::Y:
      return n.y();
    case Prop::ScaleX:
      return n.scale_x();
    case Prop::ScaleY:
      return n.scale_y();
    case Prop::Rotation:
      return n.rotation();
    case Prop::Opacity:
      return n.opacity();
    case Prop::Red:
      return n.color().r;
    case Prop::Percent:
      return n.percentage();
    case Prop::Tag:
      // A fresh probe has tag -1. The cases rely on that to tell "call-back not run yet" from a
      // tag that was set, and the counting case reads 0 after its first call.
      return static_cast<float>(n.tag());
    case Prop::Visible:
      return n.visible() ? 1.0f : 0.0f;
    case Prop::Running:
      return static_cast<float>(n.running_actions());
  }
  // NaN is within no tolerance of any number, so a Prop value without a case fails its sample
  // instead of passing by luck.
  return NAN;
}

// Steps count from the moment the action is run, not from the sample before. Several samples may
// share a step to check different properties at the same instant.
struct Sample {
  int step;  // steps of 1/60 s after the action was run
  Prop prop;
  float want;
  // Wide enough for float error over a second or so of steps. Cases that add up many moves or use
  // rounded curve values give their own.
  float tol = 1e-3f;
};

// One row of the table. setup puts the probe in its start state, make builds the action, and the
// samples are then read while the steps go by.
struct Case {
  const char* name;
  std::function<void(Probe&)> setup;
  // Gets the probe so that call-backs can capture it by reference. Such an action must be stopped
  // before the probe is destroyed.
  std::function<ActionPtr(Probe&)> make;
  std::vector<Sample> samples;  // in step order
};

// The setup for cases that start from a probe's default state.
void none(Probe&) {}

// Back-out at t = 0.6 is 1.0993517 (overshoot 1.70158); back-in at t = 0.2 is -0.0464506.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"move_to: nothing before the first step, then linear, then exact",
       none,
       [](Probe&) {
         // One second is 60 steps, so the first step covers 100 / 60 of the way. The sample at
         // step 61 checks that nothing moves the node once the action has ended.
         return act::move_to(1.0f, {100, -60});
       },
       {{0, Prop::X, 0},
        {1, Prop::X, 100.0f / 60},
        {30, Prop::X, 50},
        {30, Prop::Y, -30},
        {60, Prop::X, 100},
        {60, Prop::Running, 0},
        {61, Prop::X, 100}}},
      {"back-out move overshoots and settles exactly",
       [](Probe& n) { n.set_x(1000); },
       [](Probe&) {
         // Step 15 of 30 is t = 0.5, where back-out gives 1.0876975, so x is 1000 - 1087.7 =
         // -87.7, well past the goal. It must still end on 0.
         return act::back_out(act::move_by(0.5f, {-1000, 0}));
       },
       {{15, Prop::X, 1000 - 1087.6975f, 0.05f},
        {18, Prop::X, 1000 - 1099.3517f, 0.05f},
        {30, Prop::X, 0},
        {30, Prop::Running, 0}}},
      {"back-in move first backs away",
       none,
       [](Probe&) {
         // Step 12 of 60 is t = 0.2, so x is 100 * -0.0464506 = -4.645, behind the start.
         return act::back_in(act::move_to(1.0f, {100, 0}));
       },
       {{12, Prop::X, -4.64506f, 0.01f}, {60, Prop::X, 100}}},
      {"jump_by: two arcs, on the line at every landing",
       none,
       [](Probe&) {
         // Each arc takes 30 steps, so the peaks are at steps 15 and 45 and the landings at 30 and
         // 60. The way along x stays linear throughout.
         return act::jump_by(1.0f, {120, 0}, 50, 2);
       },
       {{15, Prop::Y, 50},
        {15, Prop::X, 30},
        {30, Prop::Y, 0},
        {45, Prop::Y, 50},
        {60, Prop::Y, 0},
        {60, Prop::X, 120}}},
      {"jump with negative height dips below the line",
       none,
       [](Probe&) {
         return act::jump_by(1.0f, {0, 0}, -40, 1);
       },
       {{30, Prop::Y, -40}, {60, Prop::Y, 0}}},
      {"jump with height 0 glides",
       none,
       [](Probe&) {
         // With three jumps an arc lasts 20 steps, so step 10 would be a peak and step 20 a
         // landing. With height 0 both lie on the straight line: 30 * 10 / 60 = 5 and 30 * 20 / 60
         // = 10.
         return act::jump_by(1.0f, {60, 30}, 0, 3);
       },
       {{10, Prop::Y, 5}, {20, Prop::Y, 10}, {30, Prop::X, 30}, {60, Prop::Y, 30}}},
      {"jump_to aims from where the node is when it starts",
       [](Probe& n) { n.set_position(10, 10); },
       [](Probe&) {
         // Halfway from (10, 10) to (70, 40) the line is at (40, 25), and the peak of the single
         // arc adds 20 to y.
         return act::jump_to(1.0f, {70, 40}, 20, 1);
       },
       {{30, Prop::X, 40}, {30, Prop::Y, 25 + 20}, {60, Prop::X, 70}, {60, Prop::Y, 40}}},
      {"jump_to with bounce-out lands and stays",
       [](Probe& n) { n.set_position(0, 120); },
       [](Probe&) {
         return act::bounce_out(act::jump_to(1.0f, {0, -350}, 30, 1));
       },
       {{60, Prop::Y, -350}, {61, Prop::Y, -350}}},
      {"scale_to uniform",
       none,
       [](Probe&) { return act::scale_to(0.5f, 2.0f); },
       {{15, Prop::ScaleX, 1.5f}, {15, Prop::ScaleY, 1.5f}, {30, Prop::ScaleY, 2}}},
      {"scale_to per axis, from a mirrored start",
       [](Probe& n) { n.set_scale(-1, 1); },
       [](Probe&) { return act::scale_to(1.0f, 0.5f, 3.0f); },
       {{30, Prop::ScaleX, -0.25f}, {30, Prop::ScaleY, 2}, {60, Prop::ScaleX, 0.5f}}},
      {"scale_by multiplies the start scale",
       [](Probe& n) { n.set_scale(0.5f, 0.6f); },
       [](Probe&) { return act::scale_by(1.0f, 2.0f, 0.5f); },
       {{60, Prop::ScaleX, 1.0f}, {60, Prop::ScaleY, 0.3f}}},
      {"rotate_to goes the short way across 0",
       [](Probe& n) { n.set_rotation(350); },
       [](Probe&) { return act::rotate_to(1.0f, 10); },
       {{30, Prop::Rotation, 360}, {60, Prop::Rotation, 10}}},
      {"rotate_to goes the short way the other side",
       [](Probe& n) { n.set_rotation(180); },
       [](Probe&) { return act::rotate_to(1.0f, -90); },
       {{30, Prop::Rotation, 225}, {60, Prop::Rotation, -90}}},
      {"rotate_by turns the whole amount",
       none,
       [](Probe&) { return act::rotate_by(1.0f, 720); },
       {{30, Prop::Rotation, 360}, {60, Prop::Rotation, 720}}},
      {"fade_out and fade_to",
       none,
       [](Probe&) { return act::seq(act::fade_out(1.0f), act::fade_to(0.5f, 200)); },
       {{30, Prop::Opacity, 128},
        {60, Prop::Opacity, 0},
        {75, Prop::Opacity, 100},
        {90, Prop::Opacity, 200}}},
      {"fade_in from transparent",
       [](Probe& n) { n.set_opacity(0); },
       [](Probe&) { return act::fade_in(0.5f); },
       {{30, Prop::Opacity, 255}}},
      {"tint_to and tint_by, clamped to a byte",
       none,
       [](Probe&) {
         // Red starts at 255 and is 127.5 halfway down, which must round to 128. tint_by then adds
         // 400 in all: 200 after half its time, and 400 held to 255 at the end rather than
         // wrapping round.
         return act::seq(act::tint_to(1.0f, {0, 0, 0}), act::tint_by(1.0f, 400, 0, 0));
       },
       {{30, Prop::Red, 128}, {60, Prop::Red, 0}, {90, Prop::Red, 200}, {120, Prop::Red, 255}}},
      {"eased fades stay inside 0..255",
       [](Probe& n) { n.set_opacity(0); },
       [](Probe&) { return act::back_out(act::fade_to(0.2f, 255)); },
       {{8, Prop::Opacity, 255}, {12, Prop::Opacity, 255}}},
      {"progress_to from the bar's value, clamped at 100",
       [](Probe& n) { n.set_percentage(20); },
       [](Probe&) { return act::progress_to(1.0f, 150); },
       {{30, Prop::Percent, 85}, {60, Prop::Percent, 100}}},
      {"progress_from_to clamps at 0",
       none,
       [](Probe&) { return act::progress_from_to(1.0f, -50, 50); },
       {{15, Prop::Percent, 0}, {45, Prop::Percent, 25}, {60, Prop::Percent, 50}}},
      {"delay 0 runs until the next step",
       none,
       [](Probe&) { return act::delay(0); },
       {{0, Prop::Running, 1}, {1, Prop::Running, 0}}},
      {"repeat -1 repeats until stopped",
       none,
       [](Probe&) {
         // 0.1 s is 6 steps, so 600 steps hold 100 rounds of 10 units each. The wider tolerance
         // allows for the error of that many float additions.
         return act::repeat(act::move_by(0.1f, {10, 0}), static_cast<RepeatCount>(-1));
       },
       {{6, Prop::X, 10}, {600, Prop::X, 1000, 0.01f}, {600, Prop::Running, 1}}},
      {"repeat counts iterations",
       none,
       [](Probe&) {
         // Each round takes 15 steps, so the third ends exactly at step 45. One step of loss
         // between rounds would leave the action running there.
         return act::repeat(act::move_by(0.25f, {4, 0}), 3);
       },
       {{44, Prop::Running, 1}, {45, Prop::X, 12}, {45, Prop::Running, 0}, {90, Prop::X, 12}}},
      {"repeat 0 does nothing for one step",
       none,
       [](Probe&) {
         // The inner move must not start at all, yet the action still counts as running until the
         // next step, as delay 0 does.
         return act::repeat(act::move_by(1.0f, {10, 0}), 0);
       },
       {{0, Prop::Running, 1}, {1, Prop::Running, 0}, {1, Prop::X, 0}}},
      {"forever calls a call-back once a step",
       none,
       [](Probe& n) { return act::forever(act::call([&n] { n.set_tag(n.tag() + 1); })); },
       {{1, Prop::Tag, 0}, {10, Prop::Tag, 9}}},
      {"spawn lasts as long as its longest part",
       none,
       [](Probe& n) {
         // The scale is done at step 15 and must hold its value while the move goes on. The
         // call-back waits for the longer part and then runs in the same step that ends it.
         return act::seq(act::together(act::move_by(1.0f, {60, 0}), act::scale_to(0.25f, 2)),
                         act::call([&n] { n.set_tag(7); }));
       },
       {{15, Prop::ScaleX, 2},
        {30, Prop::ScaleX, 2},
        {30, Prop::X, 30},
        {59, Prop::Tag, -1},
        {60, Prop::Tag, 7},
        {60, Prop::Running, 0}}},
      {"instants between moves cost no frame; trailing instants finish with the last move",
       none,
       [](Probe& n) {
         // The call and the hide run in step 30, the step that ends the first move, so the second
         // move already shows y = 1 at step 31. In step 60 show and place run right after the last
         // move, and place overrides the position it reached.
         return act::seq(act::move_by(0.5f, {30, 0}), act::call([&n] { n.set_tag(1); }), act::hide(),
                         act::move_by(0.5f, {0, 30}), act::show(), act::place({5, 5}));
       },
       {{29, Prop::Tag, -1},
        {30, Prop::X, 30},
        {30, Prop::Tag, 1},
        {30, Prop::Visible, 0},
        {31, Prop::Y, 1},
        {59, Prop::Visible, 0},
        {60, Prop::Visible, 1},
        {60, Prop::X, 5},
        {60, Prop::Running, 0}}},
      {"a sequence of instants completes in one step",
       none,
       [](Probe& n) { return act::seq(act::hide(), act::call([&n] { n.set_tag(3); }), act::show()); },
       {{0, Prop::Tag, -1},
        {0, Prop::Running, 1},
        {1, Prop::Tag, 3},
        {1, Prop::Visible, 1},
        {1, Prop::Running, 0}}},
      {"0.3 s is 18 steps, and two in a row are 36",
       none,
       [](Probe&) {
         // As a float 0.3 is slightly more than 0.3, so a strict comparison with the elapsed time
         // could cost a 19th step. The move showing x = 1 at step 19 proves that the delay took
         // 18.
         return act::seq(act::delay(0.3f), act::move_by(0.3f, {18, 0}));
       },
       {{18, Prop::X, 0},
        {19, Prop::X, 1},
        {35, Prop::Running, 1},
        {36, Prop::Running, 0},
        {36, Prop::X, 18}}},
      {"ease over a sequence warps its time but still ends it",
       none,
       [](Probe&) {
         // Step 15 is t = 0.25, which ease-in-out with rate 2 maps to 0.125 of the whole second.
         // That is a quarter of the first move, hence x = 2.5.
         return act::ease_in_out(act::seq(act::move_by(0.5f, {10, 0}), act::move_by(0.5f, {0, 10})), 2);
       },
       {{15, Prop::X, 2.5f, 0.3f}, {60, Prop::X, 10}, {60, Prop::Y, 10}, {60, Prop::Running, 0}}},
  };
  return all;
}

TEST_F(EngineTest, ActionsSampledAtChosenInstants) {
  Layer* layer = t.run_layer();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The layer owns the probe; n is only borrowed and must not be used after the removal below.
    Probe* n = layer->add(std::make_unique<Probe>());
    c.setup(*n);
    n->run(c.make(*n));
    int at = 0;
    for (const Sample& s : c.samples) {
      // Steps only the difference to the sample before. Samples must therefore be in step order: a
      // negative difference would turn into a huge unsigned count. Samples at the same step ask
      // for 0 steps, and one at step 0 sees the node before the action has done anything.
      t.step(static_cast<std::uint64_t>(s.step - at));
      at = s.step;
      EXPECT_NEAR(read(*n, s.prop), s.want, s.tol)
          << "at step " << s.step << ", property " << static_cast<int>(s.prop);
    }
    // Some cases never end by themselves, and their call-backs hold a reference to this probe.
    n->stop_all_actions();
    n->remove_from_parent();
    // Removed nodes are destroyed within a step, so this one clears the old probe away before the
    // next case begins.
    t.step();
  }
}

TEST(Easing, CurvesStartAtZeroEndAtOneAndHaveTheirShape) {
  // Listed by hand, so a new curve has to be added here to be checked.
  const act::Ease every[] = {
      act::Ease::Linear,      act::Ease::In,        act::Ease::Out,        act::Ease::InOut,
      act::Ease::SineIn,      act::Ease::SineOut,   act::Ease::SineInOut,  act::Ease::BackIn,
      act::Ease::BackOut,     act::Ease::BackInOut, act::Ease::BounceIn,   act::Ease::BounceOut,
      act::Ease::BounceInOut, act::Ease::ElasticIn, act::Ease::ElasticOut, act::Ease::ElasticInOut,
      act::Ease::ExpoIn,      act::Ease::ExpoOut,   act::Ease::ExpoInOut,  act::Ease::QuadIn,
      act::Ease::QuadOut,     act::Ease::QuadInOut};
  for (act::Ease e : every) {
    SCOPED_TRACE(static_cast<int>(e));
    // Exact on purpose, at both ends. A plain formula can miss: 2^(10(t - 1)) is about 0.001 at t
    // = 0, and an eased action would then not start or land exactly.
    EXPECT_EQ(act::ease_value(e, 0.0f), 0.0f);
    EXPECT_EQ(act::ease_value(e, 1.0f), 1.0f);
    // Pure: the same input always gives the same output.
    EXPECT_EQ(act::ease_value(e, 0.37f, 3.0f), act::ease_value(e, 0.37f, 3.0f));
  }
  struct Point {
    act::Ease e;
    float t, rate, want;
  };
  // Out and QuadOut are different curves. Out with rate 2 is t^(1/2), so 0.25 gives 0.5, while
  // QuadOut is 1 - (1 - t)^2, so 0.5 gives 0.75. Bounce-in mirrors bounce-out: 1 - 0.765625 =
  // 0.234375.
  const Point points[] = {
      {act::Ease::BackOut, 0.6f, 2, 1.0993517f},  {act::Ease::BackIn, 0.2f, 2, -0.0464506f},
      {act::Ease::BounceOut, 0.5f, 2, 0.765625f}, {act::Ease::BounceIn, 0.5f, 2, 0.234375f},
      {act::Ease::InOut, 0.25f, 2, 0.125f},       {act::Ease::InOut, 0.75f, 2, 0.875f},
      {act::Ease::In, 0.5f, 3, 0.125f},           {act::Ease::Out, 0.25f, 2, 0.5f},
      {act::Ease::SineOut, 0.5f, 2, 0.70710678f}, {act::Ease::SineInOut, 0.5f, 2, 0.5f},
      {act::Ease::QuadInOut, 0.25f, 2, 0.125f},   {act::Ease::QuadOut, 0.5f, 2, 0.75f},
      {act::Ease::ExpoOut, 0.5f, 2, 0.96875f},    {act::Ease::ExpoIn, 0.5f, 2, 0.03125f},
  };
  for (const Point& p : points) {
    EXPECT_NEAR(act::ease_value(p.e, p.t, p.rate), p.want, 1e-5f) << static_cast<int>(p.e) << " at " << p.t;
  }
  // Elastic-out overshoots 1 on the way; elastic-in dips below 0.
  float hi = 0, lo = 0;
  // Leaves out both ends, where the value is fixed at 0 and 1, and looks only at the 99 points
  // between.
  for (int i = 1; i < 100; ++i) {
    hi = std::max(hi, act::ease_value(act::Ease::ElasticOut, i / 100.0f));
    lo = std::min(lo, act::ease_value(act::Ease::ElasticIn, i / 100.0f));
  }
  EXPECT_GT(hi, 1.1f);
  EXPECT_LT(lo, -0.1f);
}

TEST_F(EngineTest, MoveByStacksWithMovesMadeByCode) {
  Layer* layer = t.run_layer();
  Node* car = layer->add(std::make_unique<Node>());
  Node* eased = layer->add(std::make_unique<Node>());
  // The action has to add each step's share to the position it finds. If it wrote start plus
  // progress instead, the nudges on y would be lost.
  car->run(act::move_by(1.0f, {60, 0}));
  eased->run(act::back_out(act::move_by(1.0f, {0, 60})));
  for (int i = 0; i < 60; ++i) {
    // Code nudges both every frame while the actions run (the road scrolls under the car).
    car->set_position(car->x(), car->y() - 12);
    // The eased move takes back its overshoot with negative shares late on, and these must stack
    // as well: 60 from the action and 60 from the nudges make 120.
    eased->set_y(eased->y() + 1);
    t.step();
  }
  EXPECT_NEAR(car->x(), 60, 1e-3);
  EXPECT_NEAR(car->y(), -720, 1e-3);
  EXPECT_NEAR(eased->y(), 120, 1e-3);
  // A move_to does not stack: it ends where it was told.
  car->run(act::move_to(0.5f, {0, 0}));
  for (int i = 0; i < 30; ++i) {
    car->set_x(car->x() + 5);
    t.step();
  }
  // The push comes before each step, so the action writes last and the end is exact.
  EXPECT_EQ(car->position(), Vec2(0, 0));
}

TEST_F(PictureTest, FrameAnimationSkipsMissingFilesAndKeepsTheLastFrame) {
  // Each picture has its own size, so content_size shows that the sprite really changed frame and
  // not just its picture name.
  picture("Anim_1.png", 10, 20);
  picture("Anim_2.png", 30, 40);
  picture("Anim_4.png", 50, 60);  // 3 is missing
  picture("Still.png", 7, 7);
  // The gap takes no time either: three pictures at 0.1 s last 18 steps, not 24.
  act::Frames f = act::numbered_frames("Anim_", 1, 4, 0.1f);
  EXPECT_EQ(f.pictures, (std::vector<std::string>{"Anim_1.png", "Anim_2.png", "Anim_4.png"}));
  EXPECT_EQ(act::numbered_frames("Anim_", 1, 4, 0.1f, true).pictures,
            (std::vector<std::string>{"Anim_4.png", "Anim_2.png", "Anim_1.png"}));
  // A prefix that matches no file gives an empty list, not an error.
  EXPECT_TRUE(act::numbered_frames("Gone_", 1, 4, 0.1f).pictures.empty());

  Layer* layer = t.run_layer();
  Sprite* s = layer->add(Sprite::make("Still.png"));
  s->run(act::animate(f));
  struct At {
    int step;
    const char* picture;
    Size size;
  };
  // A frame lasts 6 steps and changes on the boundary step itself: Anim_1 is shown from step 1 to
  // 5, Anim_2 from 6, Anim_4 from 12. Step 30 lies well after the end at 18 and checks that the
  // last frame stays.
  const At timeline[] = {{0, "Still.png", {7, 7}},     {1, "Anim_1.png", {10, 20}},
                         {5, "Anim_1.png", {10, 20}},  {6, "Anim_2.png", {30, 40}},
                         {12, "Anim_4.png", {50, 60}}, {30, "Anim_4.png", {50, 60}}};
  int at = 0;
  for (const At& a : timeline) {
    t.step(static_cast<std::uint64_t>(a.step - at));
    at = a.step;
    EXPECT_EQ(s->picture(), a.picture) << "step " << a.step;
    EXPECT_EQ(s->content_size(), a.size) << "step " << a.step;
  }
  EXPECT_EQ(s->running_actions(), 0u);

  // Repeated with an uneven frame time the total is kept: 3 frames x 0.18 s x 4 = 2.16 s = 129.6 steps.
  s->run(act::repeat(act::animate(act::numbered_frames("Anim_", 1, 4, 0.18f)), 4));
  // One round lasts 0.54 s, or 32.4 steps. Rounding each round up to 33 would take 132 steps, so
  // ending at step 130 shows that the left-over time carries into the next round.
  t.step(129);
  EXPECT_EQ(s->running_actions(), 1u);
  t.step();
  EXPECT_EQ(s->running_actions(), 0u);
  EXPECT_EQ(s->picture(), "Anim_4.png");

  // No frames at all: the sprite keeps its picture, and the animation is over after one step.
  s->set_picture("Still.png");
  // The delay ends at step 6 and the empty animation must finish in that same step, so the
  // sequence is already gone after 6 steps.
  s->run(act::seq(act::delay(0.1f), act::animate(act::numbered_frames("Gone_", 1, 4, 0.1f))));
  t.step(6);
  EXPECT_EQ(s->running_actions(), 0u);
  EXPECT_EQ(s->picture(), "Still.png");
}

TEST_F(EngineTest, CallBackMayStopItsOwnSequenceAndStartActionsThatSurvive) {
  Layer* layer = t.run_layer();
  Node* n = layer->add(std::make_unique<Node>());
  Node* other = layer->add(std::make_unique<Node>());
  other->run(act::move_by(1.0f, {60, 0}));
  n->run(act::seq(act::move_by(0.1f, {6, 0}), act::call([&] {
                    // Stops the very sequence that is running this call-back. The sequence has to
                    // stay alive until the call-back returns, and must then not go on to its last
                    // two parts.
                    n->stop_all_actions();
                    other->stop_all_actions();
                    // Started after the stop, so the stop must not take it along.
                    n->run(act::move_by(0.1f, {0, 6}));
                  }),
                  act::move_by(0.1f, {100, 0}), act::call([&] { n->set_tag(9); })));
  t.step(6);
  EXPECT_EQ(n->x(), 6);
  // The one action left is the move started in the call-back.
  EXPECT_EQ(n->running_actions(), 1u);
  EXPECT_EQ(other->running_actions(), 0u);
  EXPECT_EQ(n->y(), 0);  // started in this step's call-back: its first step is the next one
  // Kept as a value, not checked against a number: what matters is that the node stays where it
  // was stopped.
  const float other_x = other->x();
  t.step();
  EXPECT_NEAR(n->y(), 1, 1e-4);
  // Long enough for the stopped sequence to have moved x by 100 and set the tag, had any of it
  // survived.
  t.step(30);
  EXPECT_EQ(n->x(), 6);
  EXPECT_EQ(n->tag(), -1);
  EXPECT_NEAR(n->y(), 6, 1e-4);
  EXPECT_EQ(other->x(), other_x);

  // The same from inside a repeat inside a spawn: the stop reaches the outermost action.
  int calls = 0;
  // The delay is 3 steps, so the call-back runs at step 3 and ends the whole group. Without the
  // stop there would be 20 calls in 60 steps.
  n->run(act::together(act::forever(act::seq(act::delay(0.05f), act::call([&] {
                                               ++calls;
                                               n->stop_all_actions();
                                             }))),
                       act::move_by(1.0f, {0, 60})));
  t.step(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(n->running_actions(), 0u);
  // y was 6 and the move adds 1 a step, so at most about 9 is reached before the stop. A move that
  // ran on would reach 66.
  EXPECT_LT(n->y(), 12);
}

TEST_F(EngineTest, CallBacksMayRemoveNodesAndChangeScenes) {
  Layer* layer = t.run_layer();
  Node* bubble = layer->add(std::make_unique<Node>());
  Node* victim = layer->add(std::make_unique<Node>());
  // Taken after both nodes were added, so the count has to fall by exactly these two.
  const std::size_t nodes_before = Engine::live_nodes();
  // One node removes itself; another node's call-back removes a node whose action comes later
  // in the same step.
  bubble->run(act::seq(act::delay(0.1f), act::remove_self()));
  victim->run(act::move_by(1.0f, {60, 0}));
  layer->run(act::seq(act::delay(0.1f), act::call([&] { victim->remove_from_parent(); })));
  t.step(6);
  EXPECT_EQ(layer->child_count(), 0u);
  EXPECT_EQ(Engine::live_nodes(), nodes_before - 2);
  // The victim's move had most of its second left, so removing a node must drop its actions too.
  EXPECT_EQ(t.engine().actions().total(), 0u);

  // A call-back replaces the scene; an action it starts in the new scene runs there.
  Node* fresh = nullptr;
  layer->run(act::seq(act::call([&] {
                        auto scene = std::make_unique<Scene>("Next");
                        // The pointer is taken before the scene is moved into the stage, which
                        // then keeps the node alive.
                        fresh = scene->add(std::make_unique<Node>());
                        // The new scene is not on the stage yet, so this action waits until it is.
                        fresh->run(act::move_by(0.5f, {30, 0}));
                        t.stage().replace(std::move(scene));
                      }),
                      act::delay(1.0f)));
  // Enough for the 30 steps of the new move, but fewer than the 60 of the old layer's delay. A
  // total of 0 afterwards therefore means that the delay went away with its scene.
  t.step(40);
  // An ASSERT, because the checks below read through the pointer.
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(t.stage().top()->class_name(), "Next");
  EXPECT_NEAR(fresh->x(), 30, 1e-3);
  EXPECT_EQ(t.engine().actions().total(), 0u);
}

TEST_F(EngineTest, ActionsStandStillInSuspendedScenesAndOnDetachedNodes) {
  Layer* hub = t.run_layer("Hub");
  Node* n = hub->add(std::make_unique<Node>());
  n->run(act::move_by(1.0f, {60, 0}));
  t.step(30);
  t.stage().push(std::make_unique<Scene>("CloseUp"));
  // More steps than the move has left, so any progress in the covered scene would show.
  t.step(100);
  EXPECT_NEAR(n->x(), 30, 1e-3);
  EXPECT_EQ(n->running_actions(), 1u);
  t.stage().pop();
  // 30 steps were done before the push, so 29 more leave exactly one. The pause neither costs nor
  // adds a step.
  t.step(29);
  EXPECT_EQ(n->running_actions(), 1u);
  t.step();
  EXPECT_NEAR(n->x(), 60, 1e-3);
  EXPECT_EQ(n->running_actions(), 0u);

  // A node that is not in the tree yet keeps its action waiting.
  auto loose = std::make_unique<Node>();
  loose->run(act::move_by(0.5f, {30, 0}));
  t.step(10);
  EXPECT_EQ(loose->x(), 0);
  // The layer takes ownership and loose is empty from here on, hence the new pointer.
  Node* placed = hub->add(std::move(loose));
  // The full 30 steps are needed: the 10 spent outside the tree did not count.
  t.step(30);
  EXPECT_NEAR(placed->x(), 30, 1e-3);
}

TEST_F(EngineTest, StoppingByActionAndTagAndRunningOneActionTwice) {
  Layer* layer = t.run_layer();
  Node* a = layer->add(std::make_unique<Node>());
  Node* b = layer->add(std::make_unique<Node>());
  // Kept in a variable so that it can be stopped by its address and run again later.
  ActionPtr slide = act::move_by(1.0f, {60, 0});
  ActionPtr grow = act::scale_to(1.0f, 2.0f);
  grow->set_tag(5);
  ActionPtr spin = act::rotate_by(1.0f, 90);
  spin->set_tag(5);
  a->run(slide);
  a->run(grow);
  a->run(spin);
  // One action object on two nodes: the second gets a copy, both move.
  b->run(slide);
  EXPECT_EQ(a->running_actions(), 3u);
  // Stops both actions with the tag before the first step, so scale and rotation must still be
  // exactly at their defaults at the end.
  a->stop_actions_with_tag(5);
  EXPECT_EQ(a->running_actions(), 1u);
  t.step(30);
  // The first node runs the slide object itself, so its address finds it there. The copy on the
  // second node is not touched and goes the whole 60.
  a->stop_action(slide.get());
  EXPECT_EQ(a->running_actions(), 0u);
  t.step(30);
  EXPECT_NEAR(a->x(), 30, 1e-3);
  EXPECT_NEAR(b->x(), 60, 1e-3);
  EXPECT_EQ(a->scale(), 1.0f);
  EXPECT_EQ(a->rotation(), 0.0f);
  // A finished action can be run again from the start.
  a->run(slide);
  // The slide was stopped halfway at x = 30. Running it again plays the whole second, 30 + 60 =
  // 90; carrying on from the middle would end at 60.
  t.step(60);
  EXPECT_NEAR(a->x(), 90, 1e-3);
}

TEST_F(EngineTest, FlipInstantsSetTheSpritesPictureFlip) {
  Layer* layer = t.run_layer();
  Sprite* s = layer->add(Sprite::make_empty());
  Node* plain = layer->add(std::make_unique<Node>());
  s->run(act::seq(act::flip_x(true), act::flip_y(true)));
  plain->run(act::flip_x(true));  // nothing to flip: harmless
  // Both flips are instants, so one step runs the pair.
  t.step();
  EXPECT_TRUE(s->flip_x());
  EXPECT_TRUE(s->flip_y());
  s->run(act::flip_x(false));
  t.step();
  EXPECT_FALSE(s->flip_x());
  // On a node without a picture the flip still has to finish, or the action would stay behind.
  EXPECT_EQ(plain->running_actions(), 0u);
}

}  // namespace
}  // namespace eng
