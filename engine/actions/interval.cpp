/*
 * Adds step times up in a double and hands update() the resulting fraction, which done() and
 * leftover() judge against the same total.
 */
#include "engine/actions/interval.h"

#include <algorithm>

namespace eng {

void Interval::start(Node* target) {
  Action::start(target);
  elapsed_ = 0.0;
  stepped_ = false;
  begin();
}

void Interval::step(float dt) {
  elapsed_ += std::max(dt, 0.0f);
  stepped_ = true;
  float t = 1.0f;
  // Within the slack t stays exactly 1, so the step that finishes the interval also sets the end
  // values.
  if (duration_ > 0.0f && elapsed_ + kTimeSlack < duration_) t = static_cast<float>(elapsed_ / duration_);
  update(t);
}

bool Interval::done() const { return stepped_ && elapsed_ + kTimeSlack >= duration_; }

float Interval::leftover() const {
  if (!done()) return 0.0f;
  return static_cast<float>(std::max(0.0, elapsed_ - duration_));
}

}  // namespace eng
