// Actions that take no time: they act on the step that reaches them.
#include <algorithm>

#include "engine/actions/actions.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/core/stage.h"
#include "engine/platform/log.h"

namespace eng::act {
namespace {

class Instant : public Action {
 public:
  void start(Node* target) override {
    Action::start(target);
    fired_ = false;
    left_ = 0.0f;
  }
  void step(float dt) override {
    if (fired_) return;
    fired_ = true;
    left_ = std::max(dt, 0.0f);
    fire();
  }
  bool done() const override { return fired_; }
  float leftover() const override { return fired_ ? left_ : 0.0f; }

 protected:
  virtual void fire() = 0;

 private:
  bool fired_ = false;
  float left_ = 0.0f;
};

class Call : public Instant {
 public:
  explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
  ActionPtr clone() const override { return std::make_shared<Call>(fn_); }

 protected:
  void fire() override {
    // The call-back may stop this very action (and drop the last owner of its sequence);
    // run a copy so the function object stays alive until it returns.
    if (!fn_) return;
    auto fn = fn_;
    Stage::Acting acting(target_ ? target_->scene() : nullptr);
    fn();
  }

 private:
  std::function<void()> fn_;
};

class Place : public Instant {
 public:
  explicit Place(Vec2 p) : p_(p) {}
  ActionPtr clone() const override { return std::make_shared<Place>(p_); }

 protected:
  void fire() override { target_->set_position(p_); }

 private:
  Vec2 p_;
};

class SetVisible : public Instant {
 public:
  explicit SetVisible(bool v) : v_(v) {}
  ActionPtr clone() const override { return std::make_shared<SetVisible>(v_); }

 protected:
  void fire() override { target_->set_visible(v_); }

 private:
  bool v_;
};

class RemoveSelf : public Instant {
 public:
  ActionPtr clone() const override { return std::make_shared<RemoveSelf>(); }

 protected:
  // The node leaves the tree now and is destroyed at the end of the step.
  void fire() override {
    if (target_->parent()) target_->remove_from_parent();
  }
};

class Flip : public Instant {
 public:
  Flip(bool horizontal, bool on) : horizontal_(horizontal), on_(on) {}
  ActionPtr clone() const override { return std::make_shared<Flip>(horizontal_, on_); }

 protected:
  void fire() override {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) {
      log_once("actions", "a flip action ran on a node without a picture; nothing flipped");
      return;
    }
    if (horizontal_) {
      sprite->set_flip_x(on_);
    } else {
      sprite->set_flip_y(on_);
    }
  }

 private:
  bool horizontal_;
  bool on_;
};

}  // namespace

ActionPtr call(std::function<void()> fn) { return std::make_shared<Call>(std::move(fn)); }
ActionPtr place(Vec2 p) { return std::make_shared<Place>(p); }
ActionPtr show() { return std::make_shared<SetVisible>(true); }
ActionPtr hide() { return std::make_shared<SetVisible>(false); }
ActionPtr remove_self() { return std::make_shared<RemoveSelf>(); }
ActionPtr flip_x(bool on) { return std::make_shared<Flip>(true, on); }
ActionPtr flip_y(bool on) { return std::make_shared<Flip>(false, on); }

}  // namespace eng::act
