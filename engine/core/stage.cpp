/*
 * Keeps a stack of owned scenes and changes its top, either at once or over a timed transition. A
 * change first finishes a transition still running, then puts the new scene in place, settles the
 * old one or records it in `running`, and last tells the observers. advance_transition() adds up
 * time until finish() suspends or buries the outgoing scene, and draw() mixes the two pictures by
 * the share of time elapsed. `raw` mirrors the stack as plain pointers, so a change to the stack
 * has to be followed by sync().
 */
#include "engine/core/stage.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/draw.h"
#include "engine/core/engine.h"
#include "engine/core/layer.h"
#include "engine/platform/log.h"

namespace eng {

const char* scene_op_name(SceneOp op) {
  switch (op) {
    case SceneOp::Run:
      return "run";
    case SceneOp::Replace:
      return "replace";
    case SceneOp::Push:
      return "push";
    case SceneOp::Pop:
      return "pop";
    case SceneOp::End:
      return "end";
  }
  return "?";
}

namespace {

// The fades through black show the scene coming in only for their second half.
bool shows_incoming_later(Transition kind) {
  // Both coming_seconds_left() and draw() ask this, so the countdown and the hand-over of the
  // coming picture stay in agreement.
  return kind == Transition::Fade || kind == Transition::TileFadeTopRight ||
         kind == Transition::TileFadeBottomLeft || kind == Transition::FadeUpTiles;
}

void set_input(bool on) {
  if (Engine::exists()) Engine::get().input().set_enabled(on);
}

// ---- transition pictures ------------------------------------------------------------------------

// Appends `src` to `out`, with every vertex alpha multiplied by `alpha` and x squeezed towards the
// middle of the screen by `sx` (for the flip).
void append(DrawList& out, const DrawList& src, float alpha, float sx = 1.0f) {
  // Commands count vertices from the start of their own list, so `first` is shifted by what `out`
  // already held: with 8 vertices there, a command starting at 4 now starts at 12.
  const auto base = static_cast<std::uint32_t>(out.vertices.size());
  const float cx = kDesignSize.w * 0.5f;
  for (DrawVertex v : src.vertices) {
    v.a = static_cast<std::uint8_t>(std::lround(v.a * alpha));
    v.x = cx + (v.x - cx) * sx;
    out.vertices.push_back(v);
  }
  for (DrawCmd c : src.cmds) {
    c.first += base;
    if (c.kind == DrawCmd::Kind::ClipPush) {
      // Clip rects are squeezed like the vertices, or the narrowed picture would be cut at its
      // full-width place. The swap keeps the width from going negative should `sx` be negative.
      float x0 = cx + (c.clip.min_x() - cx) * sx, x1 = cx + (c.clip.max_x() - cx) * sx;
      if (x0 > x1) std::swap(x0, x1);
      c.clip = Rect{x0, c.clip.min_y(), x1 - x0, c.clip.size.h};
    }
    out.cmds.push_back(std::move(c));
  }
}

void black(DrawList& out, Rect r, float alpha, bool veil = false) {
  const auto a = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  // Tiles that are fully open cost no quad: an alpha below about 0.002 rounds to 0.
  if (a == 0) return;
  const DrawVertex v[4] = {
      {r.min_x(), r.min_y(), 0, 1, 0, 0, 0, a},
      {r.max_x(), r.min_y(), 1, 1, 0, 0, 0, a},
      {r.max_x(), r.max_y(), 1, 0, 0, 0, 0, a},
      {r.min_x(), r.max_y(), 0, 0, 0, 0, 0, a},
  };
  if (veil) {
    out.add_veil(r, a);
  } else {
    out.add_quad("", v, false);
  }
}

// Black tiles that close over the outgoing picture in the first half and open over the incoming
// one in the second, in the order given by `key` (0 first, 1 last).
template <class Key>
void tiles(DrawList& out, float progress, Key key) {
  constexpr int kCols = 8, kRows = 14;
  const float tw = kDesignSize.w / kCols, th = kDesignSize.h / kRows;
  const bool closing = progress < 0.5f;
  // q runs from 0 to 1 once in each half: progress 0.25 and 0.75 both give 0.5.
  const float q = closing ? progress * 2.0f : (progress - 0.5f) * 2.0f;
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kCols; ++i) {
      // A key of 0 fades while q goes from 0 to 0.25, a key of 1 from 0.75 to 1. At q = 0.5 a tile
      // with key 0.5 is half done: (0.5 - 0.375) / 0.25 = 0.5. Keys beyond 0 to 1 would leave
      // tiles unfinished at the end of a half.
      const float k = key(i, j, kCols, kRows);
      // Each tile takes a quarter of the half to fade, starting when the sweep reaches it.
      const float local = std::clamp((q - k * 0.75f) / 0.25f, 0.0f, 1.0f);
      // The extra 0.5 makes neighbouring tiles overlap, so no gap shows between them.
      black(out, Rect{i * tw, j * th, tw + 0.5f, th + 0.5f}, closing ? local : 1.0f - local);
    }
  }
}

}  // namespace

struct Stage::Impl {
  std::vector<std::unique_ptr<Scene>> stack;
  std::vector<Scene*> raw;

  struct Running {
    Transition kind = Transition::None;
    SceneOp op = SceneOp::Replace;
    float duration = 0.0f;
    float elapsed = 0.0f;
    // Neither pointer owns. The stack owns the incoming scene; the outgoing one belongs to
    // outgoing_owned after a replace, but still to the stack after a push.
    Scene* incoming = nullptr;
    Scene* outgoing = nullptr;
    std::unique_ptr<Scene> outgoing_owned;  // replace: dies when the transition ends
  };
  std::optional<Running> running;

  void sync() {
    raw.clear();
    for (auto& s : stack) raw.push_back(s.get());
  }
  Scene* top() const { return stack.empty() ? nullptr : stack.back().get(); }

  // Attaches the scene only once it is on the stack and synced, so whatever the attach sets off
  // already sees it as top() and not suspended.
  void place(std::unique_ptr<Scene> s) {
    Scene* p = s.get();
    Stage::suspend(p, false);
    stack.push_back(std::move(s));
    sync();
    Stage::attach(p, true);
  }

  void finish() {
    if (!running) return;
    // The record is moved out and cleared before the scenes are touched, so in_transition() is
    // already false for anything that burying sets off. For a push outgoing_owned is null, which
    // bury() ignores.
    Running r = std::move(*running);
    running.reset();
    if (r.op == SceneOp::Push && r.outgoing) Stage::suspend(r.outgoing, true);
    Stage::bury(std::move(r.outgoing_owned));
    set_input(true);
  }
};

void Stage::attach(Scene* s, bool on) { s->attach_state_changed(on); }
void Stage::suspend(Scene* s, bool on) { s->suspended_ = on; }
// Detaches the scene while it is still whole, then passes ownership to the engine. With no engine
// the scene is simply destroyed with the parameter.
void Stage::bury(std::unique_ptr<Scene> s) {
  if (!s) return;
  s->attach_state_changed(false);
  if (Engine::exists()) Engine::get().bury(std::move(s));
}

Stage::Stage() : impl_(std::make_unique<Impl>()) {}

// Destroys the scenes directly, without bury() or the observers. The outgoing scene of a running
// replace is not on the stack, so `running` is let go separately.
Stage::~Stage() {
  // Top first, so scenes beneath never see a half-destroyed scene above them.
  impl_->running.reset();
  while (!impl_->stack.empty()) impl_->stack.pop_back();
  impl_->raw.clear();
}

// Falls back to replace() when a scene is already there, as replace() falls back to this on an
// empty stack. The two conditions exclude each other, so the calls cannot go round in circles.
void Stage::run_first(std::unique_ptr<Scene> scene) {
  if (!scene) return;
  if (!impl_->stack.empty()) {
    replace(std::move(scene));
    return;
  }
  Scene* s = scene.get();
  impl_->place(std::move(scene));
  for (auto& o : observers_) o(SceneOp::Run, s);
}

// Example: while a push from A to B is in transition, A still runs but top() is B, so a change
// asked for by A is refused and logged. With nobody acting, requests pass.
bool Stage::may_change(const char* what) const {
  if (will_change()) return true;
  log_once("stage", std::string("a scene that is leaving or covered asked to ") + what + "; refused");
  return false;
}

void Stage::replace(std::unique_ptr<Scene> scene, Transition t, float duration) {
  if (!scene || !may_change("replace the scene")) return;
  Impl& m = *impl_;
  // There is room for one transition, so the earlier one is settled now: its outgoing scene is
  // buried or suspended and input comes back on before the new change starts.
  m.finish();
  if (m.stack.empty()) {
    run_first(std::move(scene));
    return;
  }
  std::unique_ptr<Scene> old = std::move(m.stack.back());
  m.stack.pop_back();
  Scene* s = scene.get();
  m.place(std::move(scene));
  if (t == Transition::None) {
    bury(std::move(old));
  } else {
    Impl::Running r;
    r.kind = t;
    r.op = SceneOp::Replace;
    // A negative duration counts as 0. Even then the transition is recorded and input is off until
    // the next advance_transition() finishes it.
    r.duration = std::max(0.0f, duration);
    r.incoming = s;
    r.outgoing = old.get();
    r.outgoing_owned = std::move(old);
    m.running = std::move(r);
    set_input(false);
  }
  // Observers come last, so they see the new top() and, if there is a transition, in_transition()
  // already true.
  for (auto& o : observers_) o(SceneOp::Replace, s);
}

void Stage::replace_all(std::unique_ptr<Scene> scene, Transition t, float duration) {
  if (!scene || !may_change("replace the scene")) return;
  Impl& m = *impl_;
  // Must precede the loop: after a push the outgoing scene lies on the stack beneath the top, and
  // `running` would go on pointing to it after its burial.
  m.finish();
  // Topmost first, as when the scenes are popped one by one.
  while (m.stack.size() > 1) {
    // Takes the scene just below the top. With A, B, C on the stack, C on top, B goes first, then
    // A, and C is left for replace().
    std::unique_ptr<Scene> beneath = std::move(m.stack[m.stack.size() - 2]);
    m.stack.erase(m.stack.end() - 2);
    bury(std::move(beneath));
  }
  m.sync();
  replace(std::move(scene), t, duration);
}

void Stage::push(std::unique_ptr<Scene> scene, Transition t, float duration) {
  if (!scene || !may_change("push a scene")) return;
  Impl& m = *impl_;
  m.finish();
  if (m.stack.empty()) {
    run_first(std::move(scene));
    return;
  }
  // Read before place(), which makes the new scene the top.
  Scene* beneath = m.top();
  Scene* s = scene.get();
  m.place(std::move(scene));
  if (t == Transition::None) {
    suspend(beneath, true);
  } else {
    Impl::Running r;
    r.kind = t;
    r.op = SceneOp::Push;
    r.duration = std::max(0.0f, duration);
    r.incoming = s;
    r.outgoing = beneath;
    // outgoing_owned stays null, as the stack keeps owning the scene beneath. That scene runs on
    // until finish() suspends it.
    m.running = std::move(r);
    set_input(false);
  }
  for (auto& o : observers_) o(SceneOp::Push, s);
}

// Asks before calling make(), so a refused change builds no scene. If make() returns null, the
// overload it is passed to changes nothing.
void Stage::replace(const SceneMaker& make, Transition t, float duration) {
  if (!make || !may_change("replace the scene")) return;
  replace(make(), t, duration);
}

void Stage::push(const SceneMaker& make, Transition t, float duration) {
  if (!make || !may_change("push a scene")) return;
  push(make(), t, duration);
}

void Stage::replace_all(const SceneMaker& make, Transition t, float duration) {
  if (!make || !may_change("replace the scene")) return;
  replace_all(make(), t, duration);
}

void Stage::pop() {
  if (!may_change("pop")) return;
  Impl& m = *impl_;
  m.finish();
  if (m.stack.size() <= 1) {
    // Nothing to go back to: popping the last scene ends the app.
    end_app();
    return;
  }
  std::unique_ptr<Scene> old = std::move(m.stack.back());
  m.stack.pop_back();
  // The old scene is off the stack and out of `raw` before it is buried. The one beneath was
  // suspended but never detached by push(), so clearing the flag is enough to resume it.
  m.sync();
  bury(std::move(old));
  Scene* s = m.top();
  suspend(s, false);
  for (auto& o : observers_) o(SceneOp::Pop, s);
}

void Stage::end_app() {
  if (ended_ || !may_change("end the app")) return;
  // Set before the observers run, so a request to end made by one of them returns at once. The
  // scenes stay on the stack.
  ended_ = true;
  for (auto& o : observers_) o(SceneOp::End, top());
}

Scene* Stage::top() const { return impl_->top(); }
std::size_t Stage::depth() const { return impl_->stack.size(); }
const std::vector<Scene*>& Stage::stack() const { return impl_->raw; }
bool Stage::in_transition() const { return impl_->running.has_value(); }

float Stage::transition_seconds() const { return impl_->running ? impl_->running->duration : 0.0f; }

float Stage::coming_seconds_left() const {
  if (!impl_->running) return 0.0f;
  const Impl::Running& r = *impl_->running;
  // Counts down to the midpoint: with a duration of 1 s and 0.2 s elapsed, 0.3 s are left. From
  // the midpoint on it is 0.
  return shows_incoming_later(r.kind) && r.incoming ? std::max(0.0f, 0.5f * r.duration - r.elapsed) : 0.0f;
}

void Stage::advance_transition(float dt) {
  Impl& m = *impl_;
  if (!m.running) return;
  m.running->elapsed += dt;
  // A little slack so that a transition of n steps ends on step n despite float sums.
  if (m.running->elapsed + 1e-5f >= m.running->duration) m.finish();
}

// The outgoing scene comes before the top one. Scenes lying deeper are left out.
std::vector<Scene*> Stage::live_scenes() const {
  std::vector<Scene*> out;
  if (impl_->running && impl_->running->outgoing) out.push_back(impl_->running->outgoing);
  if (Scene* t = top()) out.push_back(t);
  return out;
}

void Stage::draw(DrawList& out, DrawList* coming) const {
  const Impl& m = *impl_;
  if (!m.running) {
    if (Scene* t = top()) t->draw_tree(out, Affine::identity());
    return;
  }
  const Impl::Running& r = *m.running;
  // A transition of no length counts as complete, which also avoids dividing by zero: a Fade then
  // shows the incoming scene with no black over it.
  const float p = r.duration > 0.0f ? std::clamp(r.elapsed / r.duration, 0.0f, 1.0f) : 1.0f;
  DrawList in, old;
  if (r.incoming) r.incoming->draw_tree(in, Affine::identity());
  if (r.outgoing) r.outgoing->draw_tree(old, Affine::identity());
  const Rect screen{0, 0, kDesignSize.w, kDesignSize.h};
  const bool first_half = p < 0.5f;
  // The fades through black show the scene coming in as it is for their second half: until then
  // it is handed on as it will be drawn.
  const bool shown_later = shows_incoming_later(r.kind);
  if (coming && shown_later && first_half) append(*coming, in, 1.0f);
  switch (r.kind) {
    case Transition::None:
    case Transition::Fade:
      append(out, first_half ? old : in, 1.0f);
      // Black rises to full at the midpoint, where the picture beneath is swapped, and falls
      // again: p = 0.25 and p = 0.75 both give 0.5.
      black(out, screen, first_half ? p * 2.0f : (1.0f - p) * 2.0f, true);
      break;
    case Transition::CrossFade:
      append(out, old, 1.0f);
      // The old picture stays at full alpha beneath; fading it too would let the background
      // through midway.
      append(out, in, p);
      break;
    case Transition::FlipX: {
      // The width goes 1, 0, 1 as p goes 0, 0.5, 1, so the pictures are swapped when the width is
      // nil. The floor of 0.001 keeps it from collapsing to exactly zero.
      const float sx = std::fabs(std::cos(p * kPi));
      append(out, first_half ? old : in, 1.0f, std::max(sx, 0.001f));
      break;
    }
    case Transition::TileFadeTopRight:
      append(out, first_half ? old : in, 1.0f);
      tiles(out, p, [](int i, int j, int cols, int rows) {
        // With 8 x 14 tiles the divisor is 20: the top-right tile (7, 13) gets 0 and goes first,
        // the bottom-left one (0, 0) gets 20 / 20 = 1 and goes last.
        return static_cast<float>((cols - 1 - i) + (rows - 1 - j)) / static_cast<float>(cols + rows - 2);
      });
      break;
    case Transition::TileFadeBottomLeft:
      append(out, first_half ? old : in, 1.0f);
      tiles(out, p, [](int i, int j, int cols, int rows) {
        return static_cast<float>(i + j) / static_cast<float>(cols + rows - 2);
      });
      break;
    case Transition::FadeUpTiles:
      append(out, first_half ? old : in, 1.0f);
      // Rows go from the bottom, j = 0, to the top, so the black both closes and opens upwards.
      tiles(out, p,
            [](int, int j, int, int rows) { return static_cast<float>(j) / static_cast<float>(rows - 1); });
      break;
  }
}

}  // namespace eng
