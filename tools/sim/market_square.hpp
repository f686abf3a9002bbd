#pragma once

// The crowded world: a market square at the busiest hour, the plug-in's worst case. The focus
// object stands in the middle among more doors of the listed models than max_doors lets one
// scan handle, while a crowd of people of a dozen other models walks about; their entities lie
// close together in a large pool.

#include "world.hpp"

namespace ravelhatch::sim {

[[nodiscard]] World crowded_world();

}  // namespace ravelhatch::sim
