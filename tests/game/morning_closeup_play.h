#pragma once
// Playing a bathroom close-up the way a child does: put the finger where the hint arrow or hand
// shows, and rub the held tool over what it points at. Everything is read from the nodes, so it
// works whatever size the pictures have.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "kit/Activity_Scene.h"
#include "kit/Hand_Indication.h"
#include "support/driver.h"
#include "support/hint_play.h"

namespace closeup {

using eng::Rect;
using eng::Vec2;

using play::Box_In;
using play::Count;
using play::In_Order;
using play::Is_Praise;
using play::Screen_Names;
using play::Vibrations;

// The point a child touches for the hint arrow: straight below the arrow (straight above when
// it points up), the first point that lies on `target`. Empty when the arrow is not shown or
// does not point at the target.
inline std::optional<Vec2> Under_Arrow(const eng::Node* layer, const Hand_Indication* hand,
                                       const eng::Node* target) {
  const eng::Sprite* arrow = hand->Arrow_Sprite;
  if (!arrow->visible()) return std::nullopt;
  const Vec2 tip = layer->to_node(arrow->parent()->to_world(arrow->position()));
  const float dir = (arrow->rotation() == 0.0f) ? 1.0f : -1.0f;  // 180: pointing down
  const Rect box = Box_In(layer, target);
  for (float d = 0; d <= 400.0f; d += 1.0f) {
    const Vec2 p{tip.x, tip.y + dir * d};
    if (box.contains(p)) return p;
  }
  return std::nullopt;
}

// Where the hint hand is, in the scene layer's space.
inline Vec2 Hand_At(const eng::Node* layer, const Hand_Indication* hand) {
  const eng::Sprite* s = hand->Hand_Sprite;
  return layer->to_node(s->parent()->to_world(s->position()));
}

// A finger that stays down, tracked in the scene layer's space. Uses its own touch id so two
// moves can be sent within one step.
struct Finger {
  Driver& d;
  const eng::Node* layer;
  Vec2 at;
  int id = 900;
  bool down = false;

  Finger(Driver& drv, const eng::Node* l) : d(drv), layer(l) {}
  void Down(Vec2 p) {
    at = p;
    ++id;
    down = true;
    d.engine().input().touch_down(id, layer->to_world(p));
    d.step();
  }
  // Queues a move without stepping.
  void Queue_Move(Vec2 p) {
    at = p;
    d.engine().input().touch_move(id, layer->to_world(p));
  }
  void Move(Vec2 p) {
    Queue_Move(p);
    d.step();
  }
  void Up() {
    d.engine().input().touch_up(id, layer->to_world(at));
    down = false;
    d.step();
  }
};

// Rubs the held tool over a target: each move puts the tool's working point (`hot`, from the
// cursor's box) on the target's centre, a few units to and fro, one move per step. Stops when
// `done` holds or after `max_moves`; returns the moves made.
inline int Rub(Finger& f, const eng::Sprite* cursor, const std::function<Rect()>& target,
               const std::function<Vec2(Rect)>& hot, const std::function<bool()>& done, int max_moves) {
  int moves = 0;
  while (moves < max_moves && !done()) {
    const Rect box = Box_In(f.layer, cursor);
    const Vec2 wobble{(moves % 2 == 0) ? 3.0f : -3.0f, 0.0f};
    f.Move(f.at + (target().center() - hot(box)) + wobble);
    ++moves;
  }
  return moves;
}

}  // namespace closeup
