#pragma once

// A monotonic clock that reads what a test sets: it moves only when told to, or, with a step,
// by that much at every reading after the first.

#include <chrono>

#include "platform/platform.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::standin {

class ManualClock final : public platform::MonotonicClock {
 public:
  [[nodiscard]] vocab::MonotonicTime now() const override {
    const vocab::MonotonicTime reading = at_;
    at_ += step_;
    return reading;
  }

  void advance(std::chrono::nanoseconds by) const { at_ += by; }
  void step_every_reading(std::chrono::nanoseconds step) { step_ = step; }

 private:
  mutable vocab::MonotonicTime at_{std::chrono::seconds(1000)};
  std::chrono::nanoseconds step_{0};
};

}  // namespace ravelhatch::standin
