// The scene stack: replace, push and pop, suspension, transitions and the app-wide input switch.
#include <cstring>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

using test::EngineTest;

// A scene whose layer counts its per-frame updates and notes its timers.
struct Counting : Layer {
  int updates = 0;
  void update(float) override { ++updates; }
};

struct Made {
  std::unique_ptr<Scene> scene;
  Counting* layer;
};

Made make_scene(const std::string& name) {
  auto s = std::make_unique<Scene>(name);
  auto* l = s->add(std::make_unique<Counting>());
  l->schedule_update();
  return {std::move(s), l};
}

TEST_F(EngineTest, PushedUnderSceneStandsStillAndPopResumesItWhereItStood) {
  auto hub = make_scene("Hub");
  Counting* h = hub.layer;
  t.stage().run_first(std::move(hub.scene));
  std::uint64_t hub_timer_at = 0;
  h->schedule_once("next hint", 1.0f, [&] { hub_timer_at = t.engine().steps(); });
  int hub_keys = 0;
  h->listen_keys([&](int) { ++hub_keys; });
  Node* walker = h->add(std::make_unique<Node>());
  walker->run(act::move_by(1.0f, {60, 0}));

  t.seconds(0.5);  // 30 steps
  auto close_up = make_scene("CloseUp");
  Counting* c = close_up.layer;
  t.stage().push(std::move(close_up.scene));
  EXPECT_TRUE(h->scene()->suspended());
  t.seconds(2.0);
  t.back();
  EXPECT_EQ(hub_timer_at, 0u);
  EXPECT_EQ(h->updates, 30);
  EXPECT_EQ(hub_keys, 0);
  EXPECT_NEAR(walker->x(), 30.0f, 1e-3f);
  EXPECT_GT(c->updates, 100);

  Weak<Node> close_up_weak(c);
  t.stage().pop();
  EXPECT_EQ(t.stage().top(), h->scene());
  EXPECT_FALSE(h->scene()->suspended());
  const std::uint64_t popped_at = t.engine().steps();
  t.step();
  EXPECT_FALSE(close_up_weak);  // the popped scene is gone
  t.seconds(1.0);
  // Half a second was left on the hub's timer when it was pushed under.
  EXPECT_EQ(hub_timer_at, popped_at + 30);
  EXPECT_EQ(h->updates, 30 + 61);
  EXPECT_NEAR(walker->x(), 60.0f, 1e-3f);
  t.back();
  EXPECT_EQ(hub_keys, 1);
}

TEST_F(EngineTest, PushTransitionKeepsTheSceneBeneathRunningUntilItEnds) {
  auto hub = make_scene("Hub");
  Counting* h = hub.layer;
  t.stage().run_first(std::move(hub.scene));
  t.seconds(0.25);  // 15 updates
  auto top = make_scene("Top");
  Counting* c = top.layer;
  t.stage().push(std::move(top.scene), Transition::Fade, 0.5f);
  EXPECT_EQ(t.stage().top(), c->scene());
  t.seconds(1.0);
  // The beneath scene ran through the 30 steps of the transition, then stopped; the incoming one
  // ran from the start.
  EXPECT_EQ(h->updates, 15 + 30);
  EXPECT_EQ(c->updates, 60);
  EXPECT_TRUE(h->scene()->suspended());
}

TEST_F(EngineTest, ReplaceTransitionRunsBothScenesThenDestroysTheOutgoing) {
  auto a = make_scene("A");
  Counting* la = a.layer;
  t.stage().run_first(std::move(a.scene));
  auto b = make_scene("B");
  Counting* lb = b.layer;
  bool b_timer = false;
  lb->schedule_once("early", 0.1f, [&] { b_timer = true; });
  Weak<Node> wa(la);
  t.stage().replace(std::move(b.scene), Transition::CrossFade, 0.5f);
  EXPECT_EQ(t.stage().depth(), 1u);
  EXPECT_EQ(t.stage().live_scenes().size(), 2u);
  t.seconds(0.25);
  EXPECT_TRUE(b_timer);
  ASSERT_TRUE(wa);
  EXPECT_EQ(la->updates, 15);
  t.seconds(0.25);
  EXPECT_FALSE(wa);
  EXPECT_FALSE(t.stage().in_transition());
  EXPECT_EQ(lb->updates, 30);
}

TEST_F(EngineTest, ReplaceSwapsOnlyTheTopScene) {
  auto a = make_scene("A");
  Scene* sa = a.scene.get();
  t.stage().run_first(std::move(a.scene));
  t.stage().push(make_scene("B").scene);
  t.stage().replace(make_scene("C").scene);
  t.step();
  ASSERT_EQ(t.stage().depth(), 2u);
  EXPECT_EQ(t.stage().stack()[0], sa);
  EXPECT_EQ(t.stage().top()->class_name(), "C");
  EXPECT_TRUE(sa->suspended());
  t.stage().pop();
  EXPECT_EQ(t.stage().top(), sa);
  EXPECT_FALSE(t.stage().ended());
  t.stage().pop();  // nothing beneath: the app ends
  EXPECT_TRUE(t.stage().ended());
}

TEST_F(EngineTest, ReplaceAllLeavesNoHubSuspendedBeneath) {
  t.stage().run_first(make_scene("Hub").scene);
  Weak<Node> hub(t.stage().top());
  t.stage().push(make_scene("CloseUp").scene, Transition::Fade, 0.5f);
  t.step(10);  // mid-transition: the hub still runs as the outgoing scene
  const std::size_t before = Engine::live_nodes();
  auto next = make_scene("Map");
  Counting* map = next.layer;
  t.stage().replace_all(std::move(next.scene), Transition::Fade, 0.5f);
  t.step(40);
  ASSERT_EQ(t.stage().depth(), 1u);
  EXPECT_EQ(t.stage().top()->class_name(), "Map");
  EXPECT_FALSE(hub);  // destroyed, not left suspended
  EXPECT_LT(Engine::live_nodes(), before);
  EXPECT_GT(map->updates, 0);
  EXPECT_TRUE(t.engine().input().enabled());
}

// A scene on its way out (or covered by a close-up) keeps running its timers and actions, but
// the scene changes they ask for are refused; the top scene's own requests go ahead.
TEST_F(EngineTest, OnlyTheTopSceneMayChangeScenes) {
  auto hub = make_scene("Hub");
  Counting* hub_layer = hub.layer;
  t.stage().run_first(std::move(hub.scene));
  hub_layer->schedule_once("push", 0.2f, [] { Engine::get().stage().push(make_scene("Late").scene); });
  hub_layer->run(act::seq(act::delay(0.3f),
                          act::call([] { Engine::get().stage().replace(make_scene("Later").scene); })));
  t.stage().replace(make_scene("Title").scene, Transition::Fade, 1.0f);  // the hub is now leaving
  t.step(70);
  ASSERT_EQ(t.stage().depth(), 1u);
  EXPECT_EQ(t.stage().top()->class_name(), "Title");

  // During a push the hub beneath still runs until the transition ends; its requests are refused too.
  Counting* title = static_cast<Counting*>(t.stage().top()->children().front());
  t.stage().push(make_scene("CloseUp").scene, Transition::Fade, 0.5f);
  title->schedule_once("again", 0.0f, [] { Engine::get().stage().push(make_scene("Again").scene); });
  t.step(40);
  EXPECT_EQ(t.stage().depth(), 2u);
  EXPECT_EQ(t.stage().top()->class_name(), "CloseUp");
}

// A refused change builds nothing: the scene a maker would build (whose init may set globals
// and call the host) is never made, and a covered scene cannot end the app either.
TEST_F(EngineTest, ARefusedChangeNeverBuildsTheSceneNorEndsTheApp) {
  auto hub = make_scene("Hub");
  Counting* hub_layer = hub.layer;
  t.stage().run_first(std::move(hub.scene));
  int built = 0;
  auto maker = [&built] {
    ++built;
    return make_scene("Title").scene;
  };
  bool asked = false;
  hub_layer->schedule_once("leave", 0.2f, [&] {
    asked = true;
    EXPECT_FALSE(Engine::get().stage().will_change());
    Engine::get().stage().replace(maker, Transition::Fade, 1.0f);
    Engine::get().stage().push(maker);
    Engine::get().stage().replace_all(maker);
    Engine::get().stage().end_app();
  });
  t.stage().push(make_scene("CloseUp").scene, Transition::Fade, 0.5f);  // the hub runs on under it
  t.step(40);
  ASSERT_TRUE(asked);
  EXPECT_EQ(built, 0);
  EXPECT_FALSE(t.stage().ended());
  EXPECT_EQ(t.stage().depth(), 2u);
  EXPECT_EQ(t.stage().top()->class_name(), "CloseUp");

  // The top scene's own change builds its scene once, when it is taken.
  EXPECT_TRUE(t.stage().will_change());
  t.stage().replace_all(maker, Transition::Fade, 0.5f);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(t.stage().depth(), 1u);
  EXPECT_EQ(t.stage().top()->class_name(), "Title");
}

TEST_F(EngineTest, ObserversSeeEveryChangeWithTheNewTopScene) {
  std::vector<std::string> log;
  t.stage().add_observer([&](SceneOp op, Scene* s) {
    log.push_back(std::string(scene_op_name(op)) + " " + (s ? s->class_name() : "-"));
  });
  t.stage().run_first(make_scene("Loading").scene);
  t.stage().replace(make_scene("Title").scene, Transition::Fade, 0.3f);
  t.stage().push(make_scene("Popup").scene);  // ends the running transition first
  t.stage().pop();
  t.stage().end_app();
  EXPECT_EQ(log, (std::vector<std::string>{"run Loading", "replace Title", "push Popup", "pop Title",
                                           "end Title"}));
}

struct SwitchCase {
  Transition kind;
  float duration;
  bool push;
};

TEST(StageTransitions, InputIsOffWhileATransitionRunsAndForcedOnWhenItEnds) {
  const SwitchCase cases[] = {
      {Transition::Fade, 0.0f, false},
      {Transition::Fade, 0.5f, false},
      {Transition::CrossFade, 1.0f / 60, true},
      {Transition::TileFadeTopRight, 0.4f, false},
      {Transition::TileFadeBottomLeft, 0.4f, true},
      {Transition::FadeUpTiles, 0.0f, true},
      {Transition::FlipX, 0.3f, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " duration " << c.duration);
    test::TestEngine t;
    t.stage().run_first(make_scene("From").scene);
    auto to = make_scene("To");
    int taps = 0;
    to.layer->listen_touches({.began = [&](const Touch&) { return ++taps > 0; }});
    // The game had switched input off itself: the end of the transition switches it on anyway.
    t.input().set_enabled(false);
    if (c.push)
      t.stage().push(std::move(to.scene), c.kind, c.duration);
    else
      t.stage().replace(std::move(to.scene), c.kind, c.duration);
    EXPECT_FALSE(t.input().enabled());
    const auto steps = static_cast<int>(std::lround(c.duration * 60.0f));
    for (int i = 1; i < steps; ++i) {
      t.tap({320, 568});  // dropped, never delivered later
      EXPECT_FALSE(t.input().enabled()) << "step " << i;
    }
    t.step();
    EXPECT_TRUE(t.input().enabled());
    EXPECT_FALSE(t.stage().in_transition());
    EXPECT_EQ(taps, 0);
    t.tap({320, 568});
    EXPECT_EQ(taps, 1);
  }
}

TEST(StageTransitions, EveryKindDrawsAndEndsOnTheIncomingScene) {
  const Transition kinds[] = {
      Transition::Fade,        Transition::TileFadeTopRight, Transition::TileFadeBottomLeft,
      Transition::FadeUpTiles, Transition::CrossFade,        Transition::FlipX};
  set_log_to_stderr(false);  // the placeholders are meant
  for (Transition k : kinds) {
    SCOPED_TRACE(static_cast<int>(k));
    test::TestEngine t;
    auto from = std::make_unique<Scene>("From");
    from->add(Layer::make())->add(Sprite::make("From_BG.png"));
    t.stage().run_first(std::move(from));
    auto to = std::make_unique<Scene>("To");
    to->add(Layer::make())->add(Sprite::make("To_BG.png"));
    t.stage().replace(std::move(to), k, 0.5f);
    std::vector<std::vector<DrawVertex>> frames;
    for (int i = 0; i < 30; ++i) {
      t.engine().render();
      frames.push_back(t.engine().last_draw_list().vertices);
      t.step();
    }
    t.engine().render();
    const DrawList& last = t.engine().last_draw_list();
    // Only the incoming scene is left: its one placeholder of 4 quads, nothing else.
    EXPECT_EQ(last.quad_count(), 4u);
    auto same = [](const std::vector<DrawVertex>& a, const std::vector<DrawVertex>& b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].a != b[i].a || a[i].r != b[i].r) return false;
      return true;
    };
    // Mid-way the picture is something else: black tiles, a fade or a squeezed flip.
    EXPECT_FALSE(same(frames[15], last.vertices));
  }
  set_log_to_stderr(true);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// A backend whose read-ahead is still busy for the next `pending` frames it paints, and which then
// paints the scene coming ahead for `painting` more. It counts the frames it was handed the new
// scene to paint ahead while the one before stayed.
class SlowReader : public HeadlessBackend {
 public:
  int pending = 0, painting = 0, held_with_new = 0;
  bool pictures_pending() override { return pending > 0; }
  bool painting_ahead() override { return painting > 0; }
  void present(const DrawList& list) override {
    HeadlessBackend::present(list);
    if (pending > 0) {
      --pending;
    } else if (painting > 0) {
      --painting;
    }
  }
  void present_holding(const DrawList& list, const DrawList& coming) override;
};

// Which scene a painted frame shows: the old one has one missing picture (its placeholder is
// four quads), the new one two.
std::string shown(const DrawList& list) {
  return list.quad_count() == 4 ? "From_BG.png" : list.quad_count() == 8 ? "To_BG.png" : "";
}

void SlowReader::present_holding(const DrawList& list, const DrawList& coming) {
  if (shown(coming) == "To_BG.png") ++held_with_new;
  present(list);
}

// A scene that comes at once (a level's first scene after the loading screen) is shown once its
// pictures are read and it is painted ahead, the frame before it staying up meanwhile (and the
// backend handed the new scene), for a bounded number of frames; a scene brought in by a
// transition, or an engine that holds nothing, shows every step as is.
TEST(StageHold, AnInstantChangeKeepsTheFrameBeforeWhilePicturesAreReadAndNoLonger) {
  struct Case {
    const char* what;
    int hold;
    float fade;
    int pending, painting;
    int old_frames;  // frames still showing the old scene after the change
  };
  const Case cases[] = {
      {"read in three frames", 30, 0.0f, 3, 0, 3},
      {"read in three frames, painted ahead in two", 30, 0.0f, 3, 2, 5},
      {"read already, painted ahead in four", 30, 0.0f, 0, 4, 4},
      {"read slower than the hold", 5, 0.0f, 100, 0, 5},
      {"painted ahead slower than the hold", 5, 0.0f, 2, 100, 5},
      {"read already", 30, 0.0f, 0, 0, 0},
      {"holding off", 0, 0.0f, 3, 2, 0},
  };
  set_log_to_stderr(false);  // the placeholders are meant
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owned = std::make_unique<SlowReader>();
    SlowReader* backend = owned.get();
    EngineConfig config = test::test_config();
    config.hold_frames_for_pictures = c.hold;
    Engine engine(std::move(owned), config);
    auto from = std::make_unique<Scene>("From");
    from->add(Layer::make())->add(Sprite::make("From_BG.png"));
    engine.stage().run_first(std::move(from));
    engine.step();
    engine.render();
    auto to = std::make_unique<Scene>("To");
    Layer* layer = to->add(Layer::make());
    layer->add(Sprite::make("To_BG.png"));
    layer->add(Sprite::make("To_Chair.png"));
    engine.stage().replace(std::move(to), Transition::Fade, c.fade);
    backend->pending = c.pending;
    backend->painting = c.painting;
    int old_frames = 0, held = 0;
    for (int i = 0; i < 40; ++i) {
      engine.step();
      engine.render();
      if (shown(backend->last_frame()) == "From_BG.png") ++old_frames;
      if (engine.held_last_frame()) ++held;
    }
    EXPECT_EQ(old_frames, c.old_frames);
    EXPECT_EQ(backend->held_with_new, c.old_frames);
    EXPECT_EQ(held, c.old_frames);
    EXPECT_EQ(shown(backend->last_frame()), "To_BG.png") << backend->last_frame().quad_count();
    // The steps ran all along: the new scene is the one on the stage.
    EXPECT_EQ(engine.stage().top()->class_name(), "To");
  }
  // A fade reads the pictures while it runs: nothing is held, the fade is seen.
  {
    auto owned = std::make_unique<SlowReader>();
    SlowReader* backend = owned.get();
    EngineConfig config = test::test_config();
    config.hold_frames_for_pictures = 30;
    Engine engine(std::move(owned), config);
    auto from = std::make_unique<Scene>("From");
    from->add(Layer::make())->add(Sprite::make("From_BG.png"));
    engine.stage().run_first(std::move(from));
    engine.render();
    auto to = std::make_unique<Scene>("To");
    Layer* layer = to->add(Layer::make());
    layer->add(Sprite::make("To_BG.png"));
    layer->add(Sprite::make("To_Chair.png"));
    engine.stage().replace(std::move(to), Transition::Fade, 0.5f);
    backend->pending = 100;
    bool saw_new = false;
    for (int i = 0; i < 30; ++i) {
      engine.step();
      engine.render();
      saw_new = saw_new || shown(backend->last_frame()) == "To_BG.png";
    }
    EXPECT_TRUE(saw_new);
  }
  set_log_to_stderr(true);
}

// A backend that notes, frame by frame, the scene it was told is coming (none: no commands).
class ComingNoter : public HeadlessBackend {
 public:
  std::vector<DrawList> frames, coming;
  std::vector<int> frames_left;  // 0 where none was coming
  void present(const DrawList& list) override { present_with_coming(list, DrawList{}, 0); }
  void present_with_coming(const DrawList& list, const DrawList& next, int left) override {
    frames_left.push_back(left);
    HeadlessBackend::present(list);
    frames.push_back(list);
    coming.push_back(next);
  }
};

// The fades through black show the incoming scene only from their midpoint on: until then the
// backend is handed it as it will be drawn (so it may paint it ahead), and the midpoint frame
// begins with exactly that. The transitions that show it from the start hand nothing on.
TEST(StageTransitions, AFadeHandsOnTheSceneComingInUntilItsMidpoint) {
  const struct {
    Transition kind;
    bool hands_on;
  } cases[] = {
      {Transition::Fade, true},
      {Transition::TileFadeTopRight, true},
      {Transition::TileFadeBottomLeft, true},
      {Transition::FadeUpTiles, true},
      {Transition::CrossFade, false},
      {Transition::FlipX, false},
  };
  set_log_to_stderr(false);  // the placeholders are meant
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    auto owned = std::make_unique<ComingNoter>();
    ComingNoter* backend = owned.get();
    Engine engine(std::move(owned), test::test_config());
    auto from = std::make_unique<Scene>("From");
    from->add(Layer::make())->add(Sprite::make("From_BG.png"));
    engine.stage().run_first(std::move(from));
    auto to = std::make_unique<Scene>("To");
    Layer* layer = to->add(Layer::make());
    layer->add(Sprite::make("To_BG.png"))->set_position({100.5f, 300.25f});
    layer->add(Sprite::make("To_Chair.png"))->set_position({410.75f, 200.0f});
    engine.stage().replace(std::move(to), c.kind, 0.5f);
    // 30 frames of fade: the first 15 before its midpoint.
    for (int i = 0; i < 30; ++i) {
      engine.render();
      engine.step();
    }
    ASSERT_EQ(backend->coming.size(), 30u);
    for (int i = 0; i < 30; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      EXPECT_EQ(!backend->coming[i].cmds.empty(), c.hands_on && i < 15);
      // With it, how many frames are left before it shows, this one included: 15 down to 1.
      EXPECT_EQ(backend->frames_left[i], c.hands_on && i < 15 ? 15 - i : 0);
    }
    if (!c.hands_on) continue;
    const DrawList &next = backend->coming[14], &mid = backend->frames[15];
    EXPECT_EQ(next.quad_count(), 8u);  // the two placeholders of the scene coming in
    ASSERT_GE(mid.cmds.size(), next.cmds.size());
    ASSERT_GE(mid.vertices.size(), next.vertices.size());
    EXPECT_EQ(
        std::memcmp(mid.vertices.data(), next.vertices.data(), next.vertices.size() * sizeof(DrawVertex)), 0);
    // (The tiles' black quads may join the scene's last command when it is of plain colour too.)
    for (std::size_t k = 0; k < next.cmds.size(); ++k) {
      EXPECT_EQ(mid.cmds[k].kind, next.cmds[k].kind);
      EXPECT_EQ(mid.cmds[k].texture, next.cmds[k].texture);
      EXPECT_EQ(mid.cmds[k].first, next.cmds[k].first);
      if (k + 1 < next.cmds.size()) {
        EXPECT_EQ(mid.cmds[k].count, next.cmds[k].count);
      } else {
        EXPECT_GE(mid.cmds[k].count, next.cmds[k].count);
      }
    }
  }
  set_log_to_stderr(true);
}

}  // namespace
}  // namespace eng
