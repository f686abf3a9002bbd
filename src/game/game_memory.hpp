#pragma once

// One address space as the plug-in sees it: the bytes it may copy and the regions that say what
// the pages allow. Every reader of the game is handed the space it works in, so that a stand-in
// given to one call is the space of every call after it; only the shipped plug-in picks the own
// process's.

#include "game/block_reader.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"

namespace ravelhatch::game {

struct GameMemory {
  const MemoryReader& reader;
  const RegionQuery& regions;
};

// The own process's address space, through the operating system.
[[nodiscard]] inline GameMemory process_memory() { return {process_reader(), process_regions()}; }

// The address space as one call of the plug-in reads it: through the call's own block reads,
// which nothing outlives the call, and the regions of the space.
struct CallMemory {
  BlockReader& reads;
  const RegionQuery& regions;
};

}  // namespace ravelhatch::game
