#pragma once
// Something a progress action can fill: a percentage from 0 to 100. Progress bars implement it;
// act::progress_to and act::progress_from_to find it on their target node by dynamic_cast.
namespace eng {

class ProgressTarget {
 public:
  virtual ~ProgressTarget() = default;
  virtual float percentage() const = 0;
  // Implementations clamp to 0..100; the actions clamp too.
  virtual void set_percentage(float p) = 0;
};

}  // namespace eng
