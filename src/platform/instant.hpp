#pragma once

#include <cstdint>

namespace ravelhatch::platform {

// A reading of the monotonic clock, as whole seconds and nanoseconds (0 to 999'999'999).
struct Instant {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;

  friend bool operator==(const Instant&, const Instant&) = default;
};

// Time gone by between two readings; never negative.
struct Elapsed {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;

  [[nodiscard]] std::uint64_t whole_seconds() const { return seconds; }
  // Whole seconds times 1000 plus the whole milliseconds of the nanoseconds.
  [[nodiscard]] std::uint64_t whole_milliseconds() const {
    return seconds * 1000 + nanoseconds / 1'000'000;
  }
  [[nodiscard]] std::uint64_t whole_microseconds() const {
    return seconds * 1'000'000 + nanoseconds / 1'000;
  }
  // Whole seconds plus nanoseconds divided by 1e9, as a 64-bit float.
  [[nodiscard]] double in_seconds() const {
    return static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9;
  }
};

// The time from `earlier` to `later`; zero when the clock reads `later` before `earlier`.
[[nodiscard]] constexpr Elapsed elapsed_between(Instant earlier, Instant later) {
  const bool backwards =
      later.seconds < earlier.seconds ||
      (later.seconds == earlier.seconds && later.nanoseconds < earlier.nanoseconds);
  if (backwards) return {};
  std::uint64_t seconds = static_cast<std::uint64_t>(later.seconds - earlier.seconds);
  std::uint32_t nanoseconds = later.nanoseconds;
  if (nanoseconds < earlier.nanoseconds) {
    --seconds;
    nanoseconds += 1'000'000'000;
  }
  return {seconds, nanoseconds - earlier.nanoseconds};
}

}  // namespace ravelhatch::platform
