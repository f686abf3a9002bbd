#pragma once

// The operating system as the plug-in sees it: plain types and functions, with a Win32 and a
// POSIX implementation behind them. Nothing else in the plug-in includes a system header.

#include <cstdint>

#include "platform/instant.hpp"

namespace ravelhatch::platform {

// The source of monotonic instants. The plug-in takes it as a parameter wherever it measures
// time, so that tests can drive time exactly.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual Instant now() const = 0;
};

// The operating system's monotonic clock (QueryPerformanceCounter, CLOCK_MONOTONIC).
const MonotonicClock& system_clock();

// The operating system's id of the calling thread (GetCurrentThreadId, gettid).
std::uint64_t current_thread_id();

}  // namespace ravelhatch::platform
