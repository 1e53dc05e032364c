#pragma once
// A fresh engine with the headless backend for each engine test, plus a few helpers to run a
// scene, advance time in fixed steps and touch the screen in design units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    auto base = std::filesystem::temp_directory_path();
    do {
      path_ = base / ("tb_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    } while (std::filesystem::exists(path_));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes just the PNG signature and header chunk: enough for the engine to learn a picture's size.
inline void write_png_header(const std::string& path, int w, int h) {
  std::ofstream out(path, std::ios::binary);
  const unsigned char head[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  for (int v : {w, h}) {
    const unsigned char be[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                 static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    out.write(reinterpret_cast<const char*>(be), 4);
  }
  const unsigned char rest[5] = {8, 6, 0, 0, 0};
  out.write(reinterpret_cast<const char*>(rest), sizeof rest);
}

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
    backend_->set_clock([e = engine_.get()] { return e->time(); });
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

// An engine whose resource folder is a fresh temp folder; `picture` adds a file of a given size.
class PictureTest : public ::testing::Test {
 protected:
  PictureTest() : t(config()) {}
  void picture(const std::string& name, int w, int h) { write_png_header(dir.file(name), w, h); }
  EngineConfig config() {
    EngineConfig c = test_config();
    c.resource_paths.insert(c.resource_paths.begin(), dir.str());
    return c;
  }
  TempDir dir;  // declared before t: it must exist when the engine is made
  TestEngine t;
};

}  // namespace eng::test
