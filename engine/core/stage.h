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
  FlipX,  // horizontal flip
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

  // The same, building the new scene only once the change is sure to go ahead: a scene's init
  // (its host calls, the globals it sets) runs only for a scene that then really shows. Scenes
  // that move on use these.
  using SceneMaker = std::function<std::unique_ptr<Scene>()>;
  void replace(const SceneMaker& make, Transition t = Transition::None, float duration = 0.0f);
  void push(const SceneMaker& make, Transition t = Transition::None, float duration = 0.0f);
  void replace_all(const SceneMaker& make, Transition t = Transition::None, float duration = 0.0f);

  void pop();
  // Ends the app: the program's loop stops after this step. Refused, like a scene change, when
  // asked for by a scene that is leaving or covered.
  void end_app();
  // Whether a scene change (or the app's end) asked for now would go ahead (see Acting). Code
  // that changes globals on its way out of a scene asks this first.
  bool will_change() const { return !acting_ || acting_ == top(); }
  bool ended() const { return ended_; }

  Scene* top() const;  // the running scene (the incoming one during a transition)
  std::size_t depth() const;
  const std::vector<Scene*>& stack() const;
  bool in_transition() const;
  // How long the running transition lasts in all (0 when none runs, or one of no length).
  float transition_seconds() const;
  // How long until the scene that draw() hands on as coming shows (0 when none is coming).
  float coming_seconds_left() const;

  // While a timer, update or call-back of some scene runs, that scene is "acting". Scene changes
  // asked for by a scene that is no longer the top one (the outgoing scene of a transition, or a
  // hub covered by a close-up) are refused: a leaving scene cannot push or replace what follows it.
  class Acting {
   public:
    explicit Acting(Scene* s) : previous_(acting_) { acting_ = s; }
    ~Acting() { acting_ = previous_; }
    Acting(const Acting&) = delete;
    Acting& operator=(const Acting&) = delete;

   private:
    Scene* previous_;
  };
  static Scene* acting() { return acting_; }

  // Called after every scene change, with the new top scene.
  using Observer = std::function<void(SceneOp, Scene*)>;
  void add_observer(Observer o) { observers_.push_back(std::move(o)); }

  // Engine internals: advance the running transition by one step, fill the draw list (and
  // `coming`, if given, with the scene a fade brings in while it does not show yet).
  void advance_transition(float dt);
  void draw(DrawList& out, DrawList* coming = nullptr) const;
  // Scenes whose trees are live this step (the top one and, during a transition, the outgoing one).
  std::vector<Scene*> live_scenes() const;

 private:
  struct Impl;
  static void attach(Scene* s, bool on);
  static void suspend(Scene* s, bool on);
  static void bury(std::unique_ptr<Scene> s);
  std::unique_ptr<Impl> impl_;
  // Whether a scene change asked for now may go ahead (see Acting).
  bool may_change(const char* what) const;

  std::vector<Observer> observers_;
  bool ended_ = false;
  static inline Scene* acting_ = nullptr;
};

}  // namespace eng
