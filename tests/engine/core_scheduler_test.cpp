// One-shot and repeating timers, per-frame updates and the fixed step.
#include <string>
#include <vector>

#include "engine/core/scheduler.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

using test::EngineTest;

// Drives timers and per-frame updates through a test engine and checks the exact fixed step at
// which each call-back runs. Call-backs note a key and the engine's step count, and the tests
// compare the collected notes. Time passes only when a test asks for steps or seconds, at 60 steps
// to the second, so 0.1 s ends on step 6 and 0.5 s on step 30. Timers belong to a node and a key,
// which is why the tests also add, drop and cancel through nodes.
struct Fired {
  std::string key;
  std::uint64_t step;
  bool operator==(const Fired&) const = default;
};

TEST_F(EngineTest, TimersRunInTheOrderTheyFallDueTiesInSchedulingOrder) {
  Layer* layer = t.run_layer();
  Node* other = layer->add(std::make_unique<Node>());
  std::vector<Fired> fired;
  // Builds a call-back that reads the step count when it fires, not when it is scheduled. The key
  // is kept as a bare pointer, which is fine for string literals.
  auto note = [&](const char* k) { return [&fired, k, this] { fired.push_back({k, t.engine().steps()}); }; };
  layer->schedule_once("half", 0.5f, note("half"));
  layer->schedule_once("tenth", 0.1f, note("tenth"));
  layer->schedule_once("one step", kStep, note("one step"));
  layer->schedule_once("zero", 0.0f, note("zero"));
  other->schedule_once("tenth", 0.1f, note("other tenth"));  // same key, other node: its own timer
  // 0.105 s is 6.3 steps, and a timer fires on the first step that has reached its due time.
  layer->schedule_once("between", 0.105f, note("between"));  // due between steps 6 and 7
  t.seconds(1.0);
  // "zero" and "one step" both fire on step 1, but "zero" is due earlier and goes first although
  // it was scheduled later. The two tenths are due at the same moment, so scheduling order
  // decides, even across nodes.
  EXPECT_EQ(
      fired,
      (std::vector<Fired>{
          {"zero", 1}, {"one step", 1}, {"tenth", 6}, {"other tenth", 6}, {"between", 7}, {"half", 30}}));
}

TEST_F(EngineTest, DelayZeroMadeDuringAStepRunsOnTheNextOne) {
  Layer* layer = t.run_layer();
  std::vector<Fired> fired;
  layer->schedule_once("outer", 0.0f, [&] {
    fired.push_back({"outer", t.engine().steps()});
    // Held back to step 2: if it could run within the same step, a zero-delay timer that schedules
    // itself again would never let the step end.
    layer->schedule_once("inner", 0.0f, [&] { fired.push_back({"inner", t.engine().steps()}); });
  });
  layer->listen_keys([&](int) {
    layer->schedule_once("from input", 0.0f, [&] { fired.push_back({"from input", t.engine().steps()}); });
  });
  t.step();
  // The key waits for step 2 to be dispatched, so the timer its handler makes runs on step 3.
  t.input().key_released(kKeyBack);
  t.step(3);
  EXPECT_EQ(fired, (std::vector<Fired>{{"outer", 1}, {"inner", 2}, {"from input", 3}}));
}

TEST_F(EngineTest, ReschedulingAPendingKeyDoesNothingAndCancelStopsIt) {
  Layer* layer = t.run_layer();
  std::vector<Fired> fired;
  layer->schedule_once("Tool_Indication", 0.5f, [&] { fired.push_back({"first", t.engine().steps()}); });
  t.seconds(0.25);
  // Still pending: neither the new delay nor the new call-back replace the first.
  layer->schedule_once("Tool_Indication", 0.0f, [&] { fired.push_back({"second", t.engine().steps()}); });
  EXPECT_TRUE(layer->is_scheduled("Tool_Indication"));
  t.seconds(0.5);
  // 45 steps have passed by now; the one note is from step 30, the original due time.
  ASSERT_EQ(fired, (std::vector<Fired>{{"first", 30}}));
  EXPECT_FALSE(layer->is_scheduled("Tool_Indication"));
  // Once it has run the key is free again.
  layer->schedule_once("Tool_Indication", 0.0f, [&] { fired.push_back({"again", t.engine().steps()}); });
  t.step();
  // One step after the 45 already taken.
  EXPECT_EQ(fired.back(), (Fired{"again", 46}));

  // Cancelled before it is due; and cancelled by a timer that falls due earlier in the same step.
  layer->schedule_once("cancelled", 0.2f, [&] { fired.push_back({"cancelled", 0}); });
  layer->schedule_once("victim", 0.1f, [&] { fired.push_back({"victim", 0}); });
  // Due after 5.5 steps, so it fires on the same step as the victim, due after 6, but ahead of it.
  // The scheduler must notice a cancellation made while it is working through the timers of a
  // step.
  layer->schedule_once("killer", 0.1f - kStep / 2, [&] { layer->unschedule("victim"); });
  t.seconds(0.05);
  layer->unschedule("cancelled");
  // Cancelling an unknown key does nothing.
  layer->unschedule("never scheduled");
  t.seconds(0.5);
  EXPECT_EQ(fired.back(), (Fired{"again", 46}));
  EXPECT_EQ(t.engine().scheduler().pending_count(), 0u);
}

TEST_F(EngineTest, RepeatingTimersCountExtraCallsAndCanStopThemselves) {
  Layer* layer = t.run_layer();
  std::vector<std::uint64_t> steps;
  std::vector<float> dts;
  // An interval of 0.25 s, two calls beyond the first, and a first delay of 0.5 s: three calls, on
  // steps 30, 45 and 60.
  layer->schedule_every("blink", 0.25f, 2, 0.5f, [&](float dt) {
    steps.push_back(t.engine().steps());
    dts.push_back(dt);
  });
  t.seconds(2.0);
  EXPECT_EQ(steps, (std::vector<std::uint64_t>{30, 45, 60}));
  ASSERT_EQ(dts.size(), 3u);
  // The call-back is given the time since its previous call, or since scheduling for the first
  // one, not the length of a step.
  EXPECT_NEAR(dts[0], 0.5f, 1e-4f);
  EXPECT_NEAR(dts[1], 0.25f, 1e-4f);
  EXPECT_FALSE(layer->is_scheduled("blink"));

  int calls = 0;
  layer->schedule_every("spawn", 0.0f, kForever, 0.0f, [&](float) {
    // The timer is removed from inside its own call-back; the 60 steps run below would otherwise
    // give far more than 10 calls.
    if (++calls == 10) layer->unschedule("spawn");
  });
  t.seconds(1.0);
  EXPECT_EQ(calls, 10);  // every step, until it unscheduled itself
}

struct Ticker : Node {
  int updates = 0;
  float last_dt = 0;
  void update(float dt) override {
    ++updates;
    last_dt = dt;
  }
};

TEST_F(EngineTest, PerFrameUpdatesRunEveryStepAfterTheTimers) {
  Layer* layer = t.run_layer();
  auto* ticker = layer->add(std::make_unique<Ticker>());
  int updates_seen_by_timer = -1;
  ticker->schedule_update();
  ticker->schedule_update();  // once is enough
  ticker->schedule_once("peek", 0.0f, [&] { updates_seen_by_timer = ticker->updates; });
  t.step();
  // The timer ran in the same step as the first update and still saw a count of 0.
  EXPECT_EQ(updates_seen_by_timer, 0);
  EXPECT_EQ(ticker->updates, 1);
  EXPECT_FLOAT_EQ(ticker->last_dt, kStep);
  t.step(59);
  // 1 + 59 steps. Had the second schedule_update() counted, this would be 120.
  EXPECT_EQ(ticker->updates, 60);
  ticker->unschedule_update();
  t.step(10);
  EXPECT_EQ(ticker->updates, 60);
}

TEST_F(EngineTest, TimersOfDetachedNodesWaitAndDieWithTheirNode) {
  Layer* layer = t.run_layer();
  // Made before it is added to a scene (as scene set-up does): the clock starts when it is attached.
  auto fresh = std::make_unique<Node>();
  bool ran = false;
  fresh->schedule_once("k", 0.1f, [&] { ran = true; });
  t.seconds(1.0);
  EXPECT_FALSE(ran);
  layer->add(std::move(fresh));
  // The full second spent detached does not count; the 0.1 s are measured from here.
  t.seconds(0.1);
  EXPECT_TRUE(ran);

  {
    auto loose = std::make_unique<Node>();
    loose->schedule_once("k", 0.0f, [] {});
    loose->schedule_update();
    // A waiting timer of a detached node is counted as pending, while the per-frame update is not:
    // the count is 1, not 2.
    EXPECT_EQ(t.engine().scheduler().pending_count(), 1u);
  }
  EXPECT_EQ(t.engine().scheduler().pending_count(), 0u);
  t.step();  // the dead node's update entry must not be touched
}

TEST_F(EngineTest, StoppedLoopStandsStillAndResumesWithoutATimeJump) {
  Layer* layer = t.run_layer();
  std::uint64_t at = 0;
  layer->schedule_once("k", 0.5f, [&] { at = t.engine().steps(); });
  t.seconds(0.25);
  t.engine().stop_loop();
  t.seconds(5.0);
  EXPECT_EQ(t.engine().steps(), 15u);
  // 0 means not fired yet, since the first step is number 1.
  EXPECT_EQ(at, 0u);
  t.engine().start_loop();
  t.seconds(0.25);
  // 15 steps before the stop and 15 after it. Making up for the five stopped seconds would have
  // fired the timer on step 16.
  EXPECT_EQ(at, 30u);
}

}  // namespace
}  // namespace eng
