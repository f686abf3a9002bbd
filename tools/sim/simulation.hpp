#pragma once

// One run of the simulator: the plug-in, copied into a plug-in folder of its own, loaded by the
// stand-in host and ticked at 60 Hz on the host's script thread against a living world, with
// init and shutdown on the calling thread; then the map, the door table, the picture and the
// verdict.

#include "console.hpp"
#include "options.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

inline constexpr double frames_per_second = 60;

// Returns the exit status: 0 when the run went as the world expects, 1 when not, 2 when it could
// not start (the reason on the console's error stream), interrupted_exit_status when it was cut
// short.
[[nodiscard]] int run_simulation(const World& world, const Options& options, Console& console);

}  // namespace ravelhatch::sim
