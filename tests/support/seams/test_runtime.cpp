// The runtime of the test build of the plug-in: the same library as the shipped one, plus a few
// exports through which end-to-end tests set the plug-in's monotonic clock, step into a tick
// body and see a thread waiting for the state's lock. The shipped library links runtime_shipped.cpp
// instead and exports none of this.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "plugin/runtime.hpp"
#include "plugin/state_lock.hpp"
#include "support/seams/test_seams.h"

namespace ravelhatch::plugin {
namespace {

std::atomic<bool> manual_clock{false};
// The reading, in nanoseconds of the clock's own start: one value, so that no reading mixes the
// seconds of one setting with the nanoseconds of another.
std::atomic<std::int64_t> manual_nanoseconds{0};
std::atomic<std::uint64_t> manual_readings{0};
std::atomic<ravelhatch_tick_body_hook> tick_body_hook{nullptr};
std::atomic<void*> tick_body_hook_context{nullptr};
std::atomic<std::uint64_t> lock_pauses{0};

class SettableClock final : public platform::MonotonicClock {
 public:
  vocab::MonotonicTime now() const override {
    if (!manual_clock.load()) return platform::system_clock().now();
    const vocab::MonotonicTime reading{std::chrono::nanoseconds(manual_nanoseconds.load())};
    manual_readings.fetch_add(1);
    return reading;
  }
};

void enter_tick_body() {
  const ravelhatch_tick_body_hook hook = tick_body_hook.load();
  if (hook != nullptr && hook(tick_body_hook_context.load()) != 0) {
    throw std::runtime_error("fault raised by a test inside the tick body");
  }
}

void counted_pause_between_looks(int looks) {
  lock_pauses.fetch_add(1);
  pause_between_looks(looks);
}

}  // namespace

const Runtime& runtime() {
  static const SettableClock clock;
  static const Runtime test_runtime{clock, &enter_tick_body, &counted_pause_between_looks};
  return test_runtime;
}

}  // namespace ravelhatch::plugin

extern "C" void ravelhatch_test_on_tick_body(ravelhatch_tick_body_hook hook,
                                             void* context) noexcept {
  ravelhatch::plugin::tick_body_hook_context.store(context);
  ravelhatch::plugin::tick_body_hook.store(hook);
}

extern "C" void ravelhatch_test_set_clock(std::int64_t seconds,
                                          std::uint32_t nanoseconds) noexcept {
  const std::chrono::nanoseconds reading =
      std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
  ravelhatch::plugin::manual_nanoseconds.store(reading.count());
  ravelhatch::plugin::manual_clock.store(true);
}

extern "C" std::uint64_t ravelhatch_test_clock_readings() noexcept {
  return ravelhatch::plugin::manual_readings.load();
}

extern "C" std::uint64_t ravelhatch_test_lock_pauses() noexcept {
  return ravelhatch::plugin::lock_pauses.load();
}
