#pragma once

// A monotonic clock that reads what a test sets: it moves only when told to, or, with a step,
// by that much at every reading after the first.

#include <cmath>
#include <cstdint>

#include "platform/platform.hpp"

namespace ravelhatch::standin {

class ManualClock final : public platform::MonotonicClock {
 public:
  [[nodiscard]] platform::Instant now() const override {
    const platform::Instant reading = at_;
    advance_ns(step_ns_);
    return reading;
  }

  void advance_ns(std::uint64_t nanoseconds) const {
    const std::uint64_t total = at_.nanoseconds + nanoseconds;
    at_.seconds += static_cast<std::int64_t>(total / 1'000'000'000);
    at_.nanoseconds = static_cast<std::uint32_t>(total % 1'000'000'000);
  }
  void advance_seconds(double seconds) const {
    advance_ns(static_cast<std::uint64_t>(std::llround(seconds * 1e9)));
  }
  void step_every_reading(std::uint64_t nanoseconds) { step_ns_ = nanoseconds; }

 private:
  mutable platform::Instant at_{1000, 0};
  std::uint64_t step_ns_ = 0;
};

}  // namespace ravelhatch::standin
