// Per-step costs of the engine core on the headless backend.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/actions/actions.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/core/engine.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"

namespace {

using namespace eng;

std::unique_ptr<Engine> make_engine() {
  set_log_to_stderr(false);
  return std::make_unique<Engine>(std::make_unique<HeadlessBackend>(), EngineConfig{});
}

Layer* run_layer(Engine& e) {
  auto scene = std::make_unique<Scene>("Bench");
  Layer* layer = scene->add(Layer::make());
  e.stage().run_first(std::move(scene));
  return layer;
}

// 400 sprites, each looping a sequence of a move, a scale with easing, a fade and a call-back.
void BM_Step_400SpritesWithActionSequences(benchmark::State& state) {
  auto engine = make_engine();
  Layer* layer = run_layer(*engine);
  int calls = 0;
  for (int i = 0; i < 400; ++i) {
    auto* s = layer->add(Sprite::make("Bench_Item.png"));
    s->set_position(static_cast<float>(i % 20) * 32.0f, static_cast<float>(i / 20) * 56.0f);
    s->run(act::forever(act::seq(act::move_by(0.5f, {10, 0}), act::back_out(act::scale_to(0.3f, 1.2f)),
                                 act::fade_to(0.2f, 128), act::call([&calls] { ++calls; }),
                                 act::move_by(0.5f, {-10, 0}), act::scale_to(0.3f, 1.0f),
                                 act::fade_to(0.2f, 255))));
  }
  for (auto _ : state) engine->frame(eng::kStepSeconds);
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_Step_400SpritesWithActionSequences);

// The same scene's draw submission (flattening the tree into a draw list).
void BM_Render_400Sprites(benchmark::State& state) {
  auto engine = make_engine();
  Layer* layer = run_layer(*engine);
  for (int i = 0; i < 400; ++i) {
    auto* s = layer->add(Sprite::make("Bench_Item.png"));
    s->set_position(static_cast<float>(i % 20) * 32.0f, static_cast<float>(i / 20) * 56.0f);
    s->set_rotation(static_cast<float>(i));
  }
  for (auto _ : state) engine->render();
}
BENCHMARK(BM_Render_400Sprites);

// 1000 pending one-shot timers that never fall due during the run: the cost of waiting.
void BM_Step_1000PendingTimers(benchmark::State& state) {
  auto engine = make_engine();
  Layer* layer = run_layer(*engine);
  for (int i = 0; i < 1000; ++i) {
    Node* n = layer->add(std::make_unique<Node>());
    n->schedule_once("Tool_Indication", 1e6f, [] {});
  }
  for (auto _ : state) engine->frame(eng::kStepSeconds);
}
BENCHMARK(BM_Step_1000PendingTimers);

// Scheduling and cancelling a keyed timer on 1000 nodes, as scenes do with their hints.
void BM_ScheduleAndCancel1000(benchmark::State& state) {
  auto engine = make_engine();
  Layer* layer = run_layer(*engine);
  std::vector<Node*> nodes;
  for (int i = 0; i < 1000; ++i) nodes.push_back(layer->add(std::make_unique<Node>()));
  for (auto _ : state) {
    for (Node* n : nodes) n->schedule_once("hint", 0.5f, [] {});
    for (Node* n : nodes) n->unschedule("hint");
    engine->frame(eng::kStepSeconds);
  }
}
BENCHMARK(BM_ScheduleAndCancel1000);

// A touch (down, move, up) through a tree of 400 nodes, 40 of them with one-by-one listeners.
void BM_Touch_Through400Nodes(benchmark::State& state) {
  auto engine = make_engine();
  Layer* layer = run_layer(*engine);
  int claimed = 0;
  for (int g = 0; g < 40; ++g) {
    Node* group = layer->add(std::make_unique<Node>());
    group->set_content_size({64, 64});
    group->set_position(static_cast<float>(g % 10) * 64.0f, static_cast<float>(g / 10) * 64.0f);
    group->listen_touches({.began =
                               [group, &claimed](const Touch& t) {
                                 const bool in = group->world_box().contains(t.location);
                                 claimed += in;
                                 return in;
                               },
                           .moved = [](const Touch&) {},
                           .ended = [](const Touch&) {}});
    for (int k = 0; k < 9; ++k) group->add(std::make_unique<Node>())->set_content_size({8, 8});
  }
  for (auto _ : state) {
    engine->input().touch_down(0, {100, 100});
    engine->input().touch_move(0, {110, 105});
    engine->input().touch_up(0, {110, 105});
    engine->frame(eng::kStepSeconds);
  }
  benchmark::DoNotOptimize(claimed);
}
BENCHMARK(BM_Touch_Through400Nodes);

}  // namespace
