#pragma once

// The region query of the own process on POSIX, with the choice of path open to the tests: the
// kernel's direct lookup (PROCMAP_QUERY, Linux 6.11 and later) or the map read up to the address,
// which is what older kernels get.

#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

namespace ravelhatch::platform {

enum class RegionLookup { direct_where_offered, map_read_only };

[[nodiscard]] std::optional<MemoryRegion> query_memory_region(std::uint64_t address,
                                                              RegionLookup lookup);

}  // namespace ravelhatch::platform
