#pragma once

// The extra exports of the test build of the plug-in (ravelhatch-testseams).

#include <cstdint>

extern "C" {

// Runs first in every tick body that gets past the tick's entry tests; a non-zero result
// raises a fault right there.
using ravelhatch_tick_body_hook = int (*)(void* context);

// Installs `hook` (null removes it).
using ravelhatch_test_on_tick_body_fn = void (*)(ravelhatch_tick_body_hook hook, void* context);
// From now on the plug-in's monotonic clock reads this instant.
using ravelhatch_test_set_clock_fn = void (*)(std::int64_t seconds, std::uint32_t nanoseconds);
// How many times the plug-in has read its monotonic clock since the test first set it.
using ravelhatch_test_clock_readings_fn = std::uint64_t (*)();
// How many times a thread waiting for the state's lock (init waiting for a tick, shutdown for a
// tick elsewhere) has paused between two looks at it, since the library was loaded.
using ravelhatch_test_lock_pauses_fn = std::uint64_t (*)();
}
