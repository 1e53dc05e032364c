#pragma once
// Something a progress action can drive: a percentage from 0 to 100 (progress bars).
namespace eng {

struct ProgressTarget {
  virtual ~ProgressTarget() = default;
  virtual float percentage() const = 0;
  virtual void set_percentage(float p) = 0;
};

}  // namespace eng
