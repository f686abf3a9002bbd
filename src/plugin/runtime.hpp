#pragma once

#include "platform/platform.hpp"

namespace ravelhatch::plugin {

// What a tick takes from its surroundings. The shipped library links runtime_shipped.cpp; the
// test build of the library links a controllable runtime in its place, so that end-to-end tests
// can set the clock and raise a fault inside a tick. The shipped exports carry neither.
struct Runtime {
  const platform::MonotonicClock& clock;
  // Runs first in every tick body: nothing in the shipped library, an armed fault in the tests.
  void (*enter_tick_body)();
  // Runs between the looks at the state's lock of a thread that waits for it (init waiting for a
  // tick, shutdown for a tick elsewhere): the pause, and in the tests a count of it too.
  void (*pause_between_looks)(int looks);
};

[[nodiscard]] const Runtime& runtime();

}  // namespace ravelhatch::plugin
