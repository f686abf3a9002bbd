#include <windows.h>

#include "platform/platform.hpp"

namespace ravelhatch::platform {
namespace {

class PerformanceCounterClock final : public MonotonicClock {
 public:
  Instant now() const override {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    const std::int64_t ticks_per_second = frequency.QuadPart;
    const std::int64_t whole = counter.QuadPart / ticks_per_second;
    const std::int64_t rest = counter.QuadPart % ticks_per_second;
    // rest < ticks_per_second, so rest * 1e9 stays far inside 64 bits for any real frequency.
    return Instant{whole, static_cast<std::uint32_t>(rest * 1'000'000'000 / ticks_per_second)};
  }
};

}  // namespace

const MonotonicClock& system_clock() {
  static const PerformanceCounterClock clock;
  return clock;
}

std::uint64_t current_thread_id() { return GetCurrentThreadId(); }

}  // namespace ravelhatch::platform
