// Touch and key dispatch: widgets first, then one-by-one listeners, then all-at-once listeners.
#include <string>
#include <vector>

#include "engine/input/widget.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

using test::EngineTest;

using Log = std::vector<std::string>;

// Claims touches that start inside its box, as a scene's began handler does.
ListenerId listen_inside(Node* n, Log& log, const std::string& name) {
  // The box is looked up when the touch arrives, so a node moved after registering is still hit
  // correctly. A miss is logged too, which lets tests tell a listener that declined from one that
  // was never asked. The log is held by reference and must outlive any dispatch to the listener.
  return n->listen_touches({
      .began =
          [&log, n, name](const Touch& t) {
            const bool in = n->world_box().contains(t.location);
            log.push_back(name + " began" + (in ? " claims" : ""));
            // Returning true claims the touch; without it the moved, ended and cancelled handlers
            // stay silent for this touch.
            return in;
          },
      .moved = [&log, name](const Touch&) { log.push_back(name + " moved"); },
      .ended = [&log, name](const Touch&) { log.push_back(name + " ended"); },
      .cancelled = [&log, name](const Touch&) { log.push_back(name + " cancelled"); },
  });
}

// All-at-once handlers return nothing, so they cannot claim a touch; they receive the touches as a
// list.
void listen_all(Node* n, Log& log, const std::string& name) {
  n->listen_all_touches({
      .began = [&log, name](const std::vector<Touch>&) { log.push_back(name + " all began"); },
      .moved = [&log, name](const std::vector<Touch>&) { log.push_back(name + " all moved"); },
      .ended = [&log, name](const std::vector<Touch>&) { log.push_back(name + " all ended"); },
      .cancelled = {},
  });
}

// A plain Node is anchored at its lower-left corner, so the origin of the rectangle can serve as
// the position unchanged. The parent owns the result.
Node* box(Node* parent, Rect r, int z = 0) {
  auto* n = parent->add(std::make_unique<Node>(), z);
  n->set_position(r.origin);
  n->set_content_size(r.size);
  return n;
}

TEST_F(EngineTest, ClaimingDoesNotSwallowAndOnlyClaimersHearTheRest) {
  Layer* layer = t.run_layer();
  Log log;
  Node* back = box(layer, {0, 0, 640, 1136}, 0);
  Node* front = box(layer, {100, 100, 100, 100}, 3);  // the HUD sits in front
  Node* beside = box(layer, {400, 400, 100, 100}, 1);
  listen_inside(back, log, "back");
  listen_inside(front, log, "front");
  listen_inside(beside, log, "beside");
  listen_all(front, log, "hud");
  // The start lies inside the front box and the full-screen one but outside the one at (400, 400).
  // That one is asked, declines, and hears nothing further.
  t.drag({150, 150}, {160, 170}, 2);
  // One-by-one listeners are asked from front to back by z: 3, 1, 0. The claim of the front one
  // does not keep the touch from those behind it, and the all-at-once listener comes after them in
  // each phase.
  EXPECT_EQ(log, (Log{"front began claims", "beside began", "back began claims", "hud all began",
                      "front moved", "back moved", "hud all moved",  //
                      "front moved", "back moved", "hud all moved",  //
                      "front ended", "back ended", "hud all ended"}));
}

TEST_F(EngineTest, TouchCarriesLocationPreviousStartAndDelta) {
  Layer* layer = t.run_layer();
  std::vector<Touch> seen;
  layer->listen_touches({.began =
                             [&](const Touch& tc) {
                               seen.push_back(tc);
                               return true;
                             },
                         .moved = [&](const Touch& tc) { seen.push_back(tc); },
                         .ended = [&](const Touch& tc) { seen.push_back(tc); },
                         .cancelled = {}});
  t.input().touch_down(3, {10, 20});
  t.input().touch_move(3, {15, 30});
  t.input().touch_up(3, {18, 31});
  // One step delivers all three queued events, in order and without merging them.
  t.step();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].previous, Vec2(10, 20));
  // The delta runs from the previous location, (15 - 10, 30 - 20), while start stays at the first
  // contact through to the end.
  EXPECT_EQ(seen[1].delta(), Vec2(5, 10));
  EXPECT_EQ(seen[2].start, Vec2(10, 20));
  EXPECT_EQ(seen[2].location, Vec2(18, 31));
  EXPECT_EQ(seen[2].id, 3);
}

TEST_F(EngineTest, ListenerSwitchesRemovalAndDetachedNodes) {
  Layer* layer = t.run_layer();
  Log log;
  Node* a = box(layer, {0, 0, 640, 1136});
  Node* b = box(layer, {0, 0, 640, 1136});
  ListenerId la = listen_inside(a, log, "a");
  ListenerId lb = listen_inside(b, log, "b");
  // Switching off keeps the registration, so the same id can switch it on again further down;
  // remove_listener() is final.
  a->set_listener_enabled(la, false);
  t.tap({5, 5});
  EXPECT_EQ(log, (Log{"b began claims", "b ended"}));
  log.clear();
  a->set_listener_enabled(la, true);
  b->remove_listener(lb);
  // A hidden node still listens (hidden boxes serve as hit areas); a removed one does not.
  a->set_visible(false);
  t.tap({5, 5});
  EXPECT_EQ(log, (Log{"a began claims", "a ended"}));
  log.clear();
  a->remove_from_parent();
  t.tap({5, 5});
  EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, AppWideSwitchDropsTouchesAndKeysThatArriveWhileOff) {
  Layer* layer = t.run_layer();
  Log log;
  listen_inside(layer, log, "scene");
  listen_all(layer, log, "hud");
  layer->listen_keys([&](int code) { log.push_back("key " + std::to_string(code)); });
  t.input().set_enabled(false);
  t.tap({5, 5});
  t.back();
  t.input().touch_down(0, {5, 5});  // begins while off ...
  t.step();
  t.input().set_enabled(true);
  t.input().touch_move(0, {6, 6});  // ... so its rest is dropped too
  t.input().touch_up(0, {6, 6});
  t.step();
  EXPECT_TRUE(log.empty());
  // The same key that was dropped while off now arrives, so the listener itself survived the
  // switch.
  t.back();
  EXPECT_EQ(log, (Log{"key 6"}));
  // A touch that began while off must not stay counted as down after its release was dropped.
  EXPECT_EQ(t.input().touches_down(), 0u);
}

TEST_F(EngineTest, HandlersMayRemoveListenersAndNodesMidDispatch) {
  Layer* layer = t.run_layer();
  Log log;
  Node* front = box(layer, {0, 0, 640, 1136}, 2);
  Node* back = box(layer, {0, 0, 640, 1136}, 1);
  ListenerId lb = listen_inside(back, log, "back");
  front->listen_touches({.began =
                             [&](const Touch&) {
                               log.push_back("front began");
                               // The back listener is next in line for this very touch, so the
                               // dispatcher has to check that a listener still exists before
                               // calling it.
                               back->remove_listener(lb);
                               // The front node removes itself while its own handler is running.
                               // Although it then claims the touch, it hears no end of it.
                               front->remove_from_parent();
                               return true;
                             },
                         .moved = {},
                         .ended = [&](const Touch&) { log.push_back("front ended"); },
                         .cancelled = {}});
  t.tap({5, 5});
  EXPECT_EQ(log, (Log{"front began"}));
}

// A widget that takes touches inside its box, like a button.
struct Pad : Widget {
  // With watch set, the pad acts as a parent that follows touches taken by its children. The log
  // is borrowed.
  Pad(Log* log, std::string name, bool watch = false) : log_(log), name_(std::move(name)), watch_(watch) {}
  bool on_touch_began(const Touch& t) override {
    // With takes_ off the pad is a mere container: touches pass through it, but its children can
    // still take them.
    const bool in = takes_ && world_box().contains(t.location);
    if (in) log_->push_back(name_ + " took");
    return in;
  }
  void on_touch_moved(const Touch&) override { log_->push_back(name_ + " moved"); }
  void on_touch_ended(const Touch&) override { log_->push_back(name_ + " ended"); }
  void on_touch_cancelled(const Touch&) override { log_->push_back(name_ + " cancelled"); }
  bool intercepts_child_touches() const override { return watch_; }
  // Called before the child gets the move, so the parent can take the touch away first. The
  // distance is measured from the first contact, not from the last move, so a slow drag adds up.
  void on_child_touch_moved(const Touch& t) override {
    log_->push_back(name_ + " sees child move");
    // A scrolling list takes the touch once the finger has gone far enough.
    if (t.location.distance(t.start) > 20) take_over(t);
  }
  bool clips_children() const override { return clip_; }
  Log* log_;
  std::string name_;
  bool watch_;
  bool clip_ = false;
  bool takes_ = true;
};

// One reason per row why the button should or should not get the touch. With inside_clip false the
// list is shrunk until the button lies outside it.
struct WidgetCase {
  const char* what;
  bool enabled, visible, parent_visible, inside_clip;
  bool button_takes;
};

TEST(InputWidgets, WidgetsComeFirstAndSwallowUnlessDisabledHiddenOrClipped) {
  const WidgetCase cases[] = {
      {"plain button", true, true, true, true, true},
      {"disabled", false, true, true, true, false},
      {"hidden", true, false, true, true, false},
      {"under a hidden parent", true, true, false, true, false},
      {"outside the list's clip", true, true, true, false, false},
  };
  for (const WidgetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine per row, so that no listeners or widgets are left over from the last one.
    test::TestEngine t;
    Layer* layer = t.run_layer();
    Log log;
    listen_inside(layer, log, "scene");
    listen_all(layer, log, "hud");
    auto* list =
        layer->add(std::make_unique<Pad>(&log, "list"), -5);  // drawn behind: widgets still come first
    // The button covers (100, 100) to (200, 200). A list of 50 x 50 ends before it, so a tap at
    // (150, 150) hits the button's own box but not the visible part of the list.
    list->set_content_size(c.inside_clip ? Size{640, 1136} : Size{50, 50});
    list->clip_ = true;
    // The list covers the tap in most rows and would swallow it in place of the button, hiding
    // what the row is meant to show.
    list->takes_ = false;
    list->set_visible(c.parent_visible);
    auto* button = list->add(std::make_unique<Pad>(&log, "button"));
    button->set_position(100, 100);
    button->set_content_size({100, 100});
    button->set_enabled(c.enabled);
    button->set_visible(c.visible);
    t.tap({150, 150});
    if (c.button_takes) {
      // A widget that takes a touch swallows it: unlike a claim between listeners, it leaves
      // neither kind of listener anything to hear.
      EXPECT_EQ(log, (Log{"button took", "button ended"}));
    } else {
      // With no widget taking it, the touch reaches the scene as if the widgets were not there.
      EXPECT_EQ(log, (Log{"scene began claims", "hud all began", "scene ended", "hud all ended"}));
    }
  }
}

TEST_F(EngineTest, FrontMostWidgetWinsAndAnInterceptingParentCanTakeOver) {
  Layer* layer = t.run_layer();
  Log log;
  auto* list = layer->add(std::make_unique<Pad>(&log, "list", true));
  list->set_content_size({640, 1136});
  auto* below = list->add(std::make_unique<Pad>(&log, "below"), 0);
  below->set_content_size({300, 300});
  // Both items cover the touch point, and the higher z is asked first. Since it takes the touch,
  // the one below never logs anything.
  auto* above = list->add(std::make_unique<Pad>(&log, "above"), 1);
  above->set_content_size({300, 300});

  t.input().touch_down(0, {100, 100});
  t.input().touch_move(0, {100, 110});  // small: the item keeps it
  t.input().touch_move(0, {100, 150});  // far: the list takes over
  t.input().touch_move(0, {100, 200});
  t.input().touch_up(0, {100, 200});
  t.step();
  // The first move is 10 from the start, within the limit of 20, so the item still gets it. The
  // second is 50 away: the list takes over and the item is cancelled. That move is used up by the
  // take-over; the single "list moved" comes from the one after it.
  EXPECT_EQ(log, (Log{"above took", "list sees child move", "above moved", "list sees child move",
                      "above cancelled", "list moved", "list ended"}));
}

TEST_F(EngineTest, ATouchStaysWithTheSceneItBeganIn) {
  Layer* first = t.run_layer("First");
  Log log;
  auto next = std::make_unique<Scene>("Next");
  Layer* second = next->add(Layer::make());
  listen_all(second, log, "next");
  first->listen_touches({.began = [&](const Touch&) {
    log.push_back("first began");
    // The scene is swapped while the touch is still being dispatched, with its move and release
    // already queued. Ownership of the new scene moves away here, so this handler can run only
    // once.
    t.stage().replace(std::move(next));
    return true;
  }});
  t.input().touch_down(0, {5, 5});
  t.input().touch_move(0, {6, 6});
  t.input().touch_up(0, {6, 6});
  t.step();
  t.tap({5, 5});
  // The new scene hears the fresh tap alone. The rest of the old touch is not passed on to it,
  // although it is by then the running scene.
  EXPECT_EQ(log, (Log{"first began", "next all began", "next all ended"}));
}

TEST_F(EngineTest, OnlyTheTopSceneHearsAndBackIsKeySix) {
  Layer* under = t.run_layer("Hub");
  Log log;
  under->listen_keys([&](int code) { log.push_back("hub key " + std::to_string(code)); });
  listen_inside(under, log, "hub");
  auto top = std::make_unique<Scene>("CloseUp");
  Layer* over = top->add(Layer::make());
  over->listen_keys([&](int code) { log.push_back("close-up key " + std::to_string(code)); });
  // Pushing keeps the scene underneath alive with its listeners, so it can go on listening after
  // the pop without registering again.
  t.stage().push(std::move(top));
  t.back();
  t.tap({5, 5});
  // The upper scene has no touch listener, yet the tap does not fall through to the hub below.
  EXPECT_EQ(log, (Log{"close-up key 6"}));
  t.stage().pop();
  t.back();
  EXPECT_EQ(log.back(), "hub key 6");
}

}  // namespace
}  // namespace eng
