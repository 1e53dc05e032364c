// Easing curves: pure functions of t, and the action that applies one to another action.
#include <algorithm>
#include <cmath>

#include "engine/actions/actions.h"
#include "engine/actions/interval.h"

namespace eng::act {
namespace {

constexpr float kOvershoot = 1.70158f;
constexpr float kHalfPi = kPi * 0.5f;

float bounce_out(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float bounce_in(float t) { return 1.0f - bounce_out(1.0f - t); }

// Elastic curves oscillate with this period (as a fraction of the action).
float elastic_out(float t, float period) {
  return std::pow(2.0f, -10.0f * t) * std::sin((t - period / 4.0f) * 2.0f * kPi / period) + 1.0f;
}
float elastic_in(float t, float period) {
  float u = t - 1.0f;
  return -std::pow(2.0f, 10.0f * u) * std::sin((u - period / 4.0f) * 2.0f * kPi / period);
}

}  // namespace

float ease_value(Ease e, float t, float rate) {
  // Every curve starts at 0 and ends at exactly 1, so eased moves land where they should.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  if (rate <= 0.0f) rate = 1.0f;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::In:
      return std::pow(t, rate);
    case Ease::Out:
      return std::pow(t, 1.0f / rate);
    case Ease::InOut: {
      float u = t * 2.0f;
      if (u < 1.0f) return 0.5f * std::pow(u, rate);
      return 1.0f - 0.5f * std::pow(2.0f - u, rate);
    }
    case Ease::SineIn:
      return 1.0f - std::cos(t * kHalfPi);
    case Ease::SineOut:
      return std::sin(t * kHalfPi);
    case Ease::SineInOut:
      return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::BackIn:
      return t * t * ((kOvershoot + 1.0f) * t - kOvershoot);
    case Ease::BackOut: {
      float u = t - 1.0f;
      return u * u * ((kOvershoot + 1.0f) * u + kOvershoot) + 1.0f;
    }
    case Ease::BackInOut: {
      const float s = kOvershoot * 1.525f;
      float u = t * 2.0f;
      if (u < 1.0f) return 0.5f * u * u * ((s + 1.0f) * u - s);
      u -= 2.0f;
      return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::BounceIn:
      return bounce_in(t);
    case Ease::BounceOut:
      return bounce_out(t);
    case Ease::BounceInOut:
      if (t < 0.5f) return 0.5f * bounce_in(t * 2.0f);
      return 0.5f * bounce_out(t * 2.0f - 1.0f) + 0.5f;
    case Ease::ElasticIn:
      return elastic_in(t, 0.3f);
    case Ease::ElasticOut:
      return elastic_out(t, 0.3f);
    case Ease::ElasticInOut: {
      const float period = 0.45f;
      float u = t * 2.0f - 1.0f;
      float wave = std::sin((u - period / 4.0f) * 2.0f * kPi / period);
      if (u < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * u) * wave;
      return 0.5f * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
    }
    case Ease::ExpoIn:
      return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::ExpoOut:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::ExpoInOut:
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 10.0f * (t * 2.0f - 1.0f));
      return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t * 2.0f - 1.0f)));
    case Ease::QuadIn:
      return t * t;
    case Ease::QuadOut:
      return t * (2.0f - t);
    case Ease::QuadInOut:
      if (t < 0.5f) return 2.0f * t * t;
      return -1.0f + (4.0f - 2.0f * t) * t;
  }
  return t;
}

namespace {

// Applies a curve to another action. Interval actions (and spawns of them) are driven straight
// from the eased fraction, so overshoots show. Anything else (a sequence, a repeat) is eased by
// warping the time it is given, which cannot run backwards: the eased time only ever grows.
class Eased : public Action {
 public:
  Eased(ActionPtr inner, Ease e, float rate) : inner_(std::move(inner)), e_(e), rate_(rate) {}
  ActionPtr clone() const override { return std::make_shared<Eased>(inner_->clone(), e_, rate_); }

  void start(Node* target) override {
    Action::start(target);
    elapsed_ = 0.0;
    given_ = 0.0;
    stepped_ = false;
    inner_->start(target);
  }
  void step(float dt) override {
    if (stopped_) return;
    elapsed_ += std::max(dt, 0.0f);
    stepped_ = true;
    const double d = inner_->duration();
    const bool at_end = !(d > 0.0) || elapsed_ + Interval::kTimeSlack >= d;
    const float t = at_end ? 1.0f : static_cast<float>(elapsed_ / d);
    if (inner_->has_fraction()) {
      inner_->update(ease_value(e_, t, rate_));
      return;
    }
    if (!std::isfinite(d)) {  // an endless action has no fraction to ease
      inner_->step(dt);
      return;
    }
    double want = at_end ? d : ease_value(e_, t, rate_) * d;
    want = std::max(want, given_);
    const auto slice = static_cast<float>(want - given_);
    given_ = want;
    inner_->step(slice);
  }
  bool done() const override {
    if (!stepped_) return false;
    if (inner_->has_fraction()) return elapsed_ + Interval::kTimeSlack >= inner_->duration();
    return inner_->done();
  }
  float leftover() const override {
    if (!done()) return 0.0f;
    return static_cast<float>(std::max(0.0, elapsed_ - static_cast<double>(inner_->duration())));
  }
  float duration() const override { return inner_->duration(); }
  void stop() override {
    Action::stop();
    inner_->stop();
  }
  bool has_fraction() const override { return inner_->has_fraction(); }
  void update(float t) override { inner_->update(ease_value(e_, t, rate_)); }

 private:
  ActionPtr inner_;
  Ease e_;
  float rate_;
  double elapsed_ = 0.0;
  double given_ = 0.0;  // time handed to a non-interval inner action so far
  bool stepped_ = false;
};

}  // namespace

ActionPtr ease(ActionPtr inner, Ease e, float rate) {
  if (!inner) return nullptr;
  return std::make_shared<Eased>(std::move(inner), e, rate);
}

}  // namespace eng::act
