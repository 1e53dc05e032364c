// The fixed step as a whole: the order of its parts, determinism, screen fitting, node counts.
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/actions/action_runner.h"
#include "engine/actions/actions.h"
#include "engine/backend/screen_fit.h"
#include "engine/core/scheduler.h"
#include "engine/core/sprite.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

using Log = std::vector<std::string>;

struct Phases : Layer {
  Log* log = nullptr;
  void update(float) override { log->push_back("update"); }
};

struct Noted : Node {
  Noted(Log* l, std::string w) : log(l), what(std::move(w)) {}
  ~Noted() override {
    log->push_back(what +
                   (Engine::get().stage().in_transition() ? " (in transition)" : " (transition over)"));
  }
  Log* log;
  std::string what;
};

TEST(EngineStep, InputThenTimersThenUpdatesThenActionsThenTransitionThenRemovedNodesDie) {
  test::TestEngine t;
  Log log;
  Layer* old_layer = t.run_layer("Old");
  old_layer->add(std::make_unique<Noted>(&log, "old scene destroyed"));

  auto scene = std::make_unique<Scene>("New");
  auto* layer = scene->add(std::make_unique<Phases>());
  layer->log = &log;
  layer->schedule_update();
  layer->schedule_once("timer", 0.0f, [&] { log.push_back("timer"); });
  layer->listen_keys([&](int) {
    log.push_back("input");
    layer->schedule_once("made by input", 0.0f, [&] { log.push_back("timer made by input"); });
  });
  layer->run(act::call(
      [&] { log.push_back(std::string("action") + (t.stage().in_transition() ? " (in transition)" : "")); }));
  t.stage().replace(std::move(scene), Transition::Fade, 0.0f);
  t.input().set_enabled(true);  // let the key through despite the transition
  t.input().key_released(kKeyBack);
  t.step();
  EXPECT_EQ(log, (Log{"input", "timer", "update", "action (in transition)",
                      "old scene destroyed (transition over)"}));
  log.clear();
  t.step();
  EXPECT_EQ(log, (Log{"timer made by input", "update"}));
}

// A small scene that uses timers, actions, random numbers and touches, logging what it sees.
Log play(std::uint32_t seed) {
  EngineConfig config = test::test_config();
  config.seed = seed;
  test::TestEngine t(config);
  Layer* layer = t.run_layer();
  Log log;
  auto note = [&](const std::string& s) {
    std::ostringstream o;
    o << t.engine().steps() << ": " << s;
    log.push_back(o.str());
  };
  layer->schedule_every("spawn", 0.2f, 5, 0.1f, [&, layer](float) {
    auto* s = layer->add(Sprite::make_empty());
    const int x = t.engine().random().uniform_int(0, 640);
    s->set_position(static_cast<float>(x), 100);
    s->run(act::seq(act::move_by(0.3f, {0, 200}), act::call([&, s] {
                      note("landed " + std::to_string(static_cast<int>(s->x())) + "," +
                           std::to_string(static_cast<int>(s->y())));
                      s->remove_from_parent();
                    })));
    note("spawned at " + std::to_string(x));
  });
  layer->listen_touches(
      {.began =
           [&](const Touch& tc) {
             note("touch " + std::to_string(static_cast<int>(tc.location.x)));
             layer->schedule_once("after touch", 0.05f, [&] { note("after touch"); });
             return true;
           },
       .moved = [&](const Touch& tc) { note("move " + std::to_string(static_cast<int>(tc.delta().y))); },
       .ended = [&](const Touch&) { note("lift"); }});
  t.seconds(0.3);
  t.drag({100, 100}, {100, 300}, 3);
  t.seconds(0.5);
  t.tap({200, 200});
  t.seconds(1.0);
  note("children " + std::to_string(layer->child_count()));
  return log;
}

TEST(EngineStep, SameInputsGiveTheSameLogStepForStep) {
  const Log first = play(7);
  const Log second = play(7);
  EXPECT_EQ(first, second);
  EXPECT_GT(first.size(), 15u);
  EXPECT_EQ(first.back().substr(first.back().find(':')), ": children 0");
  EXPECT_NE(first, play(8));  // the seed does reach the scene
}

struct FitCase {
  Size window;
  Rect design;
  Rect pixels;
};

TEST(EngineFit, DesignToPixelsStretchesExactly) {
  const FitCase cases[] = {
      {{640, 1136}, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {{1080, 1920}, {320, 568, 64, 64}, {540, 960, 108, 108.169014f}},
      {{1536, 2048}, {0, 0, 640, 1136}, {0, 0, 1536, 2048}},
      {{1080, 2340}, {100, 1000, 50, 100}, {168.75f, 2059.859155f, 84.375f, 205.985915f}},
  };
  for (const FitCase& c : cases) {
    EngineConfig config;
    config.window_pixels = c.window;
    test::TestEngine t(config);
    const Rect px = t.engine().design_to_pixels(c.design);
    EXPECT_NEAR(px.origin.x, c.pixels.origin.x, 1e-2f);
    EXPECT_NEAR(px.origin.y, c.pixels.origin.y, 1e-2f);
    EXPECT_NEAR(px.size.w, c.pixels.size.w, 1e-2f);
    EXPECT_NEAR(px.size.h, c.pixels.size.h, 1e-2f);
    // A click at the top-left pixel is the top-left of the design space.
    const Vec2 d = t.engine().pixels_to_design({0, 0});
    EXPECT_NEAR(d.x, 0.0f, 1e-3f);
    EXPECT_NEAR(d.y, 1136.0f, 1e-3f);
  }
}

// The picture area a backend paints into: the device's shape, as large as the surface allows,
// centred, with bars on the long sides.
TEST(EngineFit, LetterboxCentresTheDeviceShapeInTheSurface) {
  struct Case {
    int out_w, out_h;
    Size device;
    PixelRect area;
  };
  const Case cases[] = {
      {640, 1136, {640, 1136}, {0, 0, 640, 1136}},     // exact fit
      {1000, 1000, {640, 1136}, {218, 0, 563, 1000}},  // bars left and right
      {1280, 1136, {640, 1136}, {320, 0, 640, 1136}},  // a wide window
      {640, 2000, {640, 1136}, {0, 432, 640, 1136}},   // bars above and below
      {1536, 2048, {1536, 2048}, {0, 0, 1536, 2048}},  // a 4:3 tablet fitted to itself
      {800, 600, {1440, 3200}, {265, 0, 270, 600}},    // a 20:9 phone in a landscape window
      {0, 600, {640, 1136}, {0, 0, 1, 1}},             // no surface yet: one pixel, never zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letterbox(c.out_w, c.out_h, c.device), c.area) << c.out_w << "x" << c.out_h;
  }
  // Design units land on the area: the top-left corner of the design is the area's top-left.
  const DesignToPixels m = DesignToPixels::over({218, 0, 563, 1000}, {640, 1136});
  EXPECT_FLOAT_EQ(m.px(0), 218.0f);
  EXPECT_FLOAT_EQ(m.py(1136), 0.0f);
  EXPECT_FLOAT_EQ(m.px(640), 781.0f);
  EXPECT_FLOAT_EQ(m.py(0), 1000.0f);
}

TEST(EngineStep, ReplacedScenesLeaveNoNodesTimersListenersOrActionsBehind) {
  test::TestEngine t;
  const std::size_t base = Engine::live_nodes();
  for (int i = 0; i < 5; ++i) {
    auto scene = std::make_unique<Scene>("S");
    Layer* layer = scene->add(Layer::make());
    for (int k = 0; k < 10; ++k) {
      Node* n = layer->add(std::make_unique<Node>());
      n->schedule_once("k", 10.0f, [] {});
      n->run(act::forever(act::rotate_by(1.0f, 360)));
      n->listen_touches({.began = [](const Touch&) { return true; }});
    }
    t.stage().replace(std::move(scene), i % 2 ? Transition::CrossFade : Transition::None, 0.1f);
    t.seconds(0.5);
  }
  t.stage().replace(std::make_unique<Scene>("Empty"));
  t.step();
  EXPECT_EQ(Engine::live_nodes(), base + 1);
  EXPECT_EQ(t.engine().scheduler().pending_count(), 0u);
  EXPECT_EQ(t.engine().actions().total(), 0u);
  EXPECT_EQ(t.input().listener_count(), 0u);
}

// Real time in, fixed steps out: what a host's display frames of various lengths run.
TEST(EngineFrame, RunsTheStepsThatAreDueAndCarriesTheRest) {
  struct Case {
    std::vector<double> frames;
    std::vector<int> steps;  // steps run by each frame
  };
  const Case cases[] = {
      {{1.0 / 60, 1.0 / 60, 1.0 / 60}, {1, 1, 1}},   // one step a frame, nothing carried
      {{0.010, 0.010, 0.010, 0.010}, {0, 1, 0, 1}},  // a fast display: a step every other frame
      {{1.0 / 30, 1.0 / 30}, {2, 2}},                // a slow display: two steps a frame
      {{0.025, 0.025}, {1, 2}},                      // the left-over 0.0083 s counts next time
      {{0.0, -1.0}, {0, 0}},                         // no time, or time running backwards
      {{1.0, 0.010}, {8, 0}},                        // a stall: 8 steps, the rest is dropped
      {{0.120, 0.015}, {7, 1}},                      // just under the limit: nothing dropped
  };
  for (const Case& c : cases) {
    test::TestEngine t;
    t.run_layer();
    std::vector<int> got;
    for (double s : c.frames) got.push_back(t.engine().frame(s));
    EXPECT_EQ(got, c.steps) << "first frame " << c.frames.front();
    int total = 0;
    for (int n : got) total += n;
    EXPECT_EQ(t.engine().steps(), static_cast<std::uint64_t>(total));
  }
}

TEST(EngineFrame, StopsForTheBackgroundTheHostAndTheEndOfTheGame) {
  test::TestEngine t;
  Layer* layer = t.run_layer();
  // In the background nothing runs and the time is not kept for later.
  t.engine().stop_loop();
  EXPECT_EQ(t.engine().frame(0.1), 0);
  t.engine().start_loop();
  EXPECT_EQ(t.engine().frame(0.0), 0);

  // The host's hook sees every step first; saying no ends the frame.
  int asked = 0;
  t.engine().set_before_step([&] { return ++asked < 3; });
  EXPECT_EQ(t.engine().frame(0.1), 2);
  EXPECT_EQ(asked, 3);
  t.engine().set_before_step({});

  // A step that ends the game is the frame's last.
  layer->schedule_once("end", 0.0f, [&] { t.stage().end_app(); });
  EXPECT_EQ(t.engine().frame(0.1), 1);
}

TEST(EngineRender, TheOverlayIsDrawnOverTheStage) {
  test::TestEngine t;
  Layer* layer = t.run_layer();
  auto* dot = layer->add(Sprite::make("dot.png"));
  dot->set_position({100, 100});
  std::size_t stage_commands = 0;
  t.engine().set_overlay([&](DrawList& list, Backend&) {
    stage_commands = list.cmds.size();
    const DrawVertex quad[4] = {{0, 0, 0, 0, 1, 2, 3, 4},
                                {10, 0, 0, 0, 1, 2, 3, 4},
                                {10, 10, 0, 0, 1, 2, 3, 4},
                                {0, 10, 0, 0, 1, 2, 3, 4}};
    list.add_quad("overlay", quad);
  });
  t.engine().render();
  const DrawList& shown = t.backend().last_frame();
  ASSERT_GT(stage_commands, 0u);
  ASSERT_EQ(shown.cmds.size(), stage_commands + 1);
  EXPECT_EQ(shown.cmds.back().texture, "overlay");
  EXPECT_EQ(t.backend().frames_presented(), 1u);
}

// A host's own file source (a browser's preloaded files, a phone's asset manager): pictures
// are measured from its bytes and nothing is looked for on disk.
TEST(EngineFiles, TheHostsFileSourceIsWhatTheEngineAndItsBackendRead) {
  struct Preloaded : FileSource {
    std::map<std::string, std::string> files;
    std::optional<std::string> read(const std::string& name) const override {
      auto it = files.find(name);
      return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool exists(const std::string& name) const override { return files.count(name) > 0; }
  };
  auto source = std::make_shared<Preloaded>();
  // The signature and header chunk of a 7 x 9 PNG.
  source->files["dot.png"] =
      std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x07\0\0\0\x09\x08\x06\0\0\0", 29);
  EngineConfig config;
  config.files = source;
  test::TestEngine t(config);
  Layer* layer = t.run_layer();
  EXPECT_EQ(layer->add(Sprite::make("dot.png"))->content_size(), (Size{7, 9}));
  EXPECT_EQ(t.backend().picture_size("dot.png"), (Size{7, 9}));
  EXPECT_EQ(t.backend().picture_size("LD_BG.png"), std::nullopt);
  EXPECT_EQ(t.backend().files(), &t.engine().files());
}

}  // namespace
}  // namespace eng
