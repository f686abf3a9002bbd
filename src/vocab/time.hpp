#pragma once

// Time as every room speaks of it, in std::chrono's terms: readings of a monotonic clock, whole
// lengths of time between them, and the seconds that the host's frames, the settings and the
// plug-in's own clock count in.

#include <chrono>
#include <optional>

namespace ravelhatch::vocab {

// Seconds as a 64-bit float: a frame's step as the host gives it, a time the settings give, the
// plug-in's own clock (the sum of the steps since init) and the times it gates door events by.
// Their sums and comparisons are those of plain doubles.
using Seconds = std::chrono::duration<double>;

// A reading of a monotonic clock, the operating system's (QueryPerformanceCounter,
// CLOCK_MONOTONIC) or a test's, in whole nanoseconds. Its epoch is the clock's own, as that of
// std::chrono::steady_clock is, so a reading means something only next to another one.
using MonotonicTime = std::chrono::time_point<std::chrono::steady_clock, std::chrono::nanoseconds>;

// The time from `earlier` to `later`; zero when the clock reads `later` before `earlier`.
[[nodiscard]] constexpr std::chrono::nanoseconds elapsed_between(MonotonicTime earlier,
                                                                 MonotonicTime later) {
  return later < earlier ? std::chrono::nanoseconds::zero() : later - earlier;
}

// The time from `earlier` to `later`; none when the clock reads `later` before `earlier`. Such a
// clock went back (a suspended or migrated process): what it measured is no length of time, and a
// bound on time that it was to keep has to end what it bounds rather than take the span as zero.
[[nodiscard]] constexpr std::optional<std::chrono::nanoseconds> elapsed_forward(
    MonotonicTime earlier, MonotonicTime later) {
  if (later < earlier) return std::nullopt;
  return later - earlier;
}

}  // namespace ravelhatch::vocab
