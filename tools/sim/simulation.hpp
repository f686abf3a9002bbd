#pragma once

// One run of the simulator: the plug-in, copied into a plug-in folder of its own, loaded by the
// stand-in host and ticked at 60 Hz on the host's script thread against a living world, with
// init and shutdown on the calling thread; then the map, the door table, the picture and the
// verdict.

#include <cstdint>

#include "console.hpp"
#include "options.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

inline constexpr double frames_per_second = 60;

// The test build of the plug-in (ravelhatch-testseams) exports this; the shipped one does not.
using SetPluginClock = void (*)(std::int64_t seconds, std::uint32_t nanoseconds);
inline constexpr const char* set_clock_export = "ravelhatch_test_set_clock";

// Sets the test build's monotonic clock to `game_seconds`; nothing without `set_clock`. Set before
// init and before every tick, it holds still inside a tick, so that what the plug-in times by
// that clock (its scan budget, the slow-scan rule, the start delay) follows the run's game time,
// not how busy the machine is.
void set_plugin_clock(SetPluginClock set_clock, double game_seconds);

// Returns the exit status: 0 when the run went as the world expects, 1 when not, 2 when it could
// not start (the reason on the console's error stream), interrupted_exit_status when it was cut
// short.
[[nodiscard]] int run_simulation(const World& world, const Options& options, Console& console);

}  // namespace ravelhatch::sim
