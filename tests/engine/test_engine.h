#pragma once
// A fresh engine with the headless backend for each engine test, plus a few helpers to run a
// scene, advance time in fixed steps and touch the screen in design units.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/backend/headless/headless_backend.h"
#include "engine/core/engine.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/stage.h"
#include "engine/input/input.h"

namespace eng::test {

inline EngineConfig test_config() {
  EngineConfig c;
#ifdef TB_TEST_DATA
  c.resource_paths.push_back(TB_TEST_DATA);
#endif
  return c;
}

class TestEngine {
 public:
  explicit TestEngine(EngineConfig config = test_config()) {
    auto b = std::make_unique<HeadlessBackend>();
    backend_ = b.get();
    engine_ = std::make_unique<Engine>(std::move(b), std::move(config));
  }

  Engine& engine() { return *engine_; }
  HeadlessBackend& backend() { return *backend_; }
  RecordingAudio& audio() { return backend_->recording_audio(); }
  Stage& stage() { return engine_->stage(); }
  Input& input() { return engine_->input(); }

  // Runs a new scene holding one layer as the first scene; returns the layer.
  Layer* run_layer(const std::string& class_name = "TestScene") {
    auto scene = std::make_unique<Scene>(class_name);
    Layer* layer = scene->add(Layer::make());
    stage().run_first(std::move(scene));
    return layer;
  }

  void step(std::uint64_t n = 1) { engine_->run_steps(n); }
  // Advances by `s` seconds of game time, rounded to whole 1/60 s steps.
  void seconds(double s) { engine_->run_steps(static_cast<std::uint64_t>(std::llround(s * 60.0))); }

  // Finger down and up at `p` (design units), delivered in the next step.
  void tap(Vec2 p, int id = 0) {
    input().touch_down(id, p);
    input().touch_up(id, p);
    step();
  }
  // Finger down at `from`, moved through `to` in `moves` steps (one event per step), lifted at `to`.
  void drag(Vec2 from, Vec2 to, int moves = 4, int id = 0) {
    input().touch_down(id, from);
    step();
    for (int i = 1; i <= moves; ++i) {
      float f = static_cast<float>(i) / static_cast<float>(moves);
      input().touch_move(id, from + (to - from) * f);
      step();
    }
    input().touch_up(id, to);
    step();
  }
  void back() {
    input().key_released(kKeyBack);
    step();
  }

 private:
  HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<Engine> engine_;
};

// Base for tests that want `t` ready in every test.
class EngineTest : public ::testing::Test {
 protected:
  TestEngine t;
};

}  // namespace eng::test
