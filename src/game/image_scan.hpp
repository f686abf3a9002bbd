#pragma once

// The search of the own address space for the image of the supported build, for hosts that do
// not name it.

#include <cstdint>
#include <optional>

#include "game/guarded_read.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::game {

// Where the scan learns the regions of the address space: the own process, or a stand-in in
// tests.
class RegionQuery {
 public:
  virtual ~RegionQuery() = default;
  // The region that holds `address`; none when the system has no answer.
  virtual std::optional<platform::MemoryRegion> region_at(std::uint64_t address) const = 0;
};

// The own process's address space, through the operating system.
const RegionQuery& process_regions();

// The scan starts here and never looks at a region that begins above `scan_end`.
inline constexpr std::uint64_t scan_start = 0x10000;
inline constexpr std::uint64_t scan_end = 0x7FFFFFFDFFFF;

// Walks the regions from the bottom up and returns the base of the first one that is committed,
// starts its allocation, is at least a page long and passes check_build_header; none when the
// walk ends without one.
std::optional<std::uint64_t> scan_for_game_image(const MemoryReader& reader = process_reader(),
                                                 const RegionQuery& regions = process_regions());

}  // namespace ravelhatch::game
