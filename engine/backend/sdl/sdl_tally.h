#pragma once
// What the SDL backend did on the main thread since it was last asked: pictures decoded or waited
// for when first drawn, pictures read ahead made textures, labels rendered, and the time each
// took. The frame benchmark reads it after every frame to tell what a slow frame spent its time on.
// Main thread only; names no SDL type.
#include <chrono>
#include <string>

namespace eng {

struct SdlFrameTally {
  int decoded = 0;  // pictures nobody read ahead, decoded when first drawn
  double decoded_ms = 0;
  int waited = 0;  // pictures read ahead but not ready when first drawn (waited for or decoded here)
  double waited_ms = 0;
  int uploaded = 0;  // textures made from pictures read ahead (on first draw or between frames)
  double uploaded_ms = 0;
  int sized = 0;  // picture sizes looked up without a cached answer
  double sized_ms = 0;
  int labels = 0;  // label pictures rendered
  double labels_ms = 0;
  int measured = 0;  // labels measured
  double measured_ms = 0;
  double present_ms = 0;  // the whole of painting the frame, the above included
  std::string slowest;    // the picture or label that took longest of the above
  double slowest_ms = 0;
};

namespace sdl {

// The backend's running tally (reset by SdlBackend::take_tally).
SdlFrameTally& tally();

// Adds the milliseconds since it was made to `ms` when it goes; `what` (a picture or label) is
// noted as the slowest if it was.
class TallyTimer {
 public:
  explicit TallyTimer(double& ms, const std::string* what = nullptr)
      : ms_(ms), what_(what), start_(std::chrono::steady_clock::now()) {}
  ~TallyTimer() {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    ms_ += ms;
    if (what_ && ms > tally().slowest_ms) {
      tally().slowest_ms = ms;
      tally().slowest = *what_;
    }
  }
  TallyTimer(const TallyTimer&) = delete;
  TallyTimer& operator=(const TallyTimer&) = delete;

 private:
  double& ms_;
  const std::string* what_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace sdl
}  // namespace eng
