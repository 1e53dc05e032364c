#pragma once
// Playing a bus scene the way a child does: wait for the hint arrow, touch what it points at,
// and rub or drag the held tool where the next hint shows. Everything is read from the nodes.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/weak.h"
#include "kit/Hand_Indication.h"
#include "morning_closeup_play.h"
#include "morning_play.h"
#include "support/driver.h"

namespace bus {

using closeup::Finger;
using eng::Rect;
using eng::Vec2;

// The first point on `target` the arrow points at (down, up or sideways), scanning from the
// arrow's base along the way it points; empty while no arrow shows or it misses the target.
inline std::optional<Vec2> Arrow_On(const eng::Node* layer, const Hand_Indication* hand,
                                    const eng::Node* target) {
  const eng::Sprite* arrow = hand->Arrow_Sprite;
  if (!arrow->visible() || morning::Parked(arrow)) return std::nullopt;
  const Vec2 base = layer->to_node(arrow->parent()->to_world(arrow->position()));
  const Vec2 dir = morning::Pointing(arrow->rotation());
  const Rect box = closeup::Box_In(layer, target);
  for (float k = 0; k <= 400.0f; k += 1.0f) {
    const Vec2 p = base + dir * k;
    if (box.contains(p)) return p;
  }
  return std::nullopt;
}

// A fixture for one bus scene class V with its hand handle.
template <class V>
struct Scene_Play : ::testing::Test {
  Driver d;
  V* v = nullptr;

  explicit Scene_Play(eng::Weak<Hand_Indication>& hand, std::string class_name)
      : hand_(hand), class_name_(std::move(class_name)) {}
  void SetUp() override { Restart(); }
  // A fresh scene in place of the running one.
  void Restart() {
    d.start(class_name_);
    v = d.template find<V>();
    ASSERT_NE(v, nullptr);
  }
  Hand_Indication* Hand() const { return hand_.get(); }
  Rect Box(const eng::Node* n) const { return closeup::Box_In(v, n); }
  void Tap(Vec2 p) { d.tap(v->to_world(p)); }
  // Waits for the arrow on `target` and returns the point it shows (fails the test if none).
  Vec2 Hinted(const eng::Node* target, double seconds = 5.0) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      if (auto p = Arrow_On(v, Hand(), target)) return *p;
      d.step();
    }
    ADD_FAILURE() << "no hint arrow on the target";
    return Box(target).center();
  }
  void Pick_Up(Finger& f, const eng::Node* tool) {
    f.Down(Hinted(tool));
    ASSERT_TRUE(v->Tool_Active);
  }
  // Rubs the held tool's working point (`hot`, from the cursor's box) on `aim` until `done`.
  int Rub(Finger& f, Vec2 aim, const std::function<Vec2(Rect)>& hot, const std::function<bool()>& done,
          int max_moves = 400) {
    return closeup::Rub(
        f, v->Tool_Cursor,
        [aim] {
          return Rect{aim.x, aim.y, 0.0f, 0.0f};
        },
        hot, done, max_moves);
  }
  // Drags the held thing in even moves from where the finger is to `to`, stopping when `done`.
  void Drag_To(Finger& f, Vec2 to, const std::function<bool()>& done, int moves = 12) {
    const Vec2 from = f.at;
    for (int i = 1; i <= moves && !done(); ++i)
      f.Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
  }
  static Vec2 Middle(Rect b) { return b.center(); }

 private:
  eng::Weak<Hand_Indication>& hand_;
  std::string class_name_;
};

}  // namespace bus
