#pragma once
// The scene stack and transitions.
//
// - run_first / replace / push / pop, with an optional transition of a given duration (0 allowed).
// - The incoming scene's timers and actions run from the start of a transition; the outgoing
//   scene keeps running until the transition ends, then it is destroyed (replace) or suspended
//   (push).
// - The app-wide input switch is off while a transition runs and is forced on when it ends,
//   including 0 s transitions.
// - A pushed-under scene is suspended entirely; pop destroys the top scene (no transition) and
//   resumes the one beneath where it stood. Replace swaps only the top scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace eng {

enum class Transition {
  None,
  Fade,                // fade through black
  TileFadeTopRight,    // tiles fade out from the top-right corner
  TileFadeBottomLeft,  // tiles fade out from the bottom-left corner
  FadeUpTiles,         // rows of tiles fade upwards
  CrossFade,
  FlipX,               // horizontal flip
};

enum class SceneOp { Run, Replace, Push, Pop, End };
const char* scene_op_name(SceneOp op);

class Stage {
 public:
  Stage();
  ~Stage();

  void run_first(std::unique_ptr<Scene> scene);
  void replace(std::unique_ptr<Scene> scene, Transition t = Transition::None, float duration = 0.0f);
  void push(std::unique_ptr<Scene> scene, Transition t = Transition::None, float duration = 0.0f);
  // Leaves everything on the stack for a new scene: the scenes beneath the top (suspended hubs)
  // are destroyed at once, the top one is replaced as by replace().
  void replace_all(std::unique_ptr<Scene> scene, Transition t = Transition::None, float duration = 0.0f);
  void pop();
  // Ends the app: the program's loop stops after this step.
  void end_app();
  bool ended() const { return ended_; }

  Scene* top() const;  // the running scene (the incoming one during a transition)
  std::size_t depth() const;
  const std::vector<Scene*>& stack() const;
  bool in_transition() const;

  // Called after every scene change, with the new top scene.
  using Observer = std::function<void(SceneOp, Scene*)>;
  void add_observer(Observer o) { observers_.push_back(std::move(o)); }

  // Engine internals: advance the running transition by one step, fill the draw list.
  void advance_transition(float dt);
  void draw(DrawList& out) const;
  // Scenes whose trees are live this step (the top one and, during a transition, the outgoing one).
  std::vector<Scene*> live_scenes() const;

 private:
  struct Impl;
  static void attach(Scene* s, bool on);
  static void suspend(Scene* s, bool on);
  static void bury(std::unique_ptr<Scene> s);
  std::unique_ptr<Impl> impl_;
  std::vector<Observer> observers_;
  bool ended_ = false;
};

}  // namespace eng
