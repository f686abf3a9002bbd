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
};

[[nodiscard]] const Runtime& runtime();

}  // namespace ravelhatch::plugin
