// Frame-by-frame animations from numbered picture files.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/actions/actions.h"
#include "engine/actions/interval.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"

namespace eng::act {
namespace {

class Animate : public Interval {
 public:
  // The base class is initialised before frames_, so the picture count is read before the vector
  // is moved away. Five pictures at 0.1 s last 0.5 s.
  explicit Animate(Frames frames)
      : Interval(frames.frame_time > 0.0f ? frames.frame_time * static_cast<float>(frames.pictures.size())
                                          : 0.0f),
        frames_(std::move(frames)) {}
  ActionPtr clone() const override { return std::make_shared<Animate>(frames_); }

 protected:
  void begin() override {
    sprite_ = dynamic_cast<Sprite*>(target_);
    // No picture counts as shown yet, so a restart sets its first one again.
    shown_ = -1;
    if (!sprite_ && !frames_.pictures.empty()) {
      log_once("actions", "a frame animation ran on a node without a picture; nothing shown");
    }
  }
  void update(float t) override {
    if (!sprite_ || frames_.pictures.empty()) return;
    const auto n = static_cast<long>(frames_.pictures.size());
    // The slack keeps a frame boundary that falls on a step from slipping to the next step.
    long index = std::lround(std::floor(static_cast<double>(t) * static_cast<double>(n) + 1e-4));
    // At t = 1 the index equals n and is pulled back to the last picture. With 5 pictures, t = 0.5
    // gives index 2 and t = 1 gives 5, clamped to 4.
    index = std::clamp(index, 0L, n - 1);
    if (index == shown_) return;
    shown_ = index;
    sprite_->set_picture(frames_.pictures[static_cast<std::size_t>(index)]);
  }

 private:
  Frames frames_;
  Sprite* sprite_ = nullptr;
  long shown_ = -1;
};

}  // namespace

Frames numbered_frames(const std::string& prefix, int first, int last, float frame_time, bool reverse) {
  Frames out;
  out.frame_time = frame_time;
  // Without an engine there are no files to ask, so every name is kept.
  const bool can_check = Engine::exists();
  // The 64-bit counter lets the loops step past the largest or smallest int without overflow.
  // Skipped numbers leave no gap in time; they shorten the animation.
  auto add = [&](std::int64_t i) {
    std::string name = prefix + std::to_string(i) + ".png";
    if (!can_check || Engine::get().files().exists(name)) out.pictures.push_back(std::move(name));
  };
  if (reverse) {
    for (std::int64_t i = last; i >= first; --i) add(i);
  } else {
    for (std::int64_t i = first; i <= last; ++i) add(i);
  }
  return out;
}

ActionPtr animate(const Frames& frames) { return std::make_shared<Animate>(frames); }

}  // namespace eng::act
