#pragma once
// Base of actions that last a fixed time and set their target from the fraction t of it.
// Derive, capture start values in begin() and set properties in update(t).
#include "engine/actions/action.h"

namespace eng {

class Interval : public Action {
 public:
  explicit Interval(float duration) : duration_(duration > 0.0f ? duration : 0.0f) {}

  void start(Node* target) override;
  void step(float dt) override;
  // A zero-length interval still needs one step (a delay of 0 runs until the next step).
  bool done() const override;
  float duration() const override { return duration_; }
  float leftover() const override;
  bool has_fraction() const override { return true; }

  // Time steps are 1/60 s given as floats; a duration within this of the elapsed time counts as
  // reached, so 0.3 s is 18 steps and not 19.
  static constexpr double kTimeSlack = 1e-5;

 protected:
  virtual void begin() {}
  double elapsed() const { return elapsed_; }

 private:
  float duration_;
  double elapsed_ = 0.0;
  bool stepped_ = false;
};

}  // namespace eng
