#include "game/image_scan.hpp"

#include "game/build_header.hpp"
#include "game/build_identity.hpp"

namespace ravelhatch::game {
namespace {

class ProcessRegions final : public RegionQuery {
 public:
  std::optional<platform::MemoryRegion> region_at(std::uint64_t address) const override {
    return platform::query_memory_region(address);
  }
};

bool may_hold_image(const platform::MemoryRegion& region) {
  return region.committed && region.base == region.allocation_base &&
         region.size >= header_layout.header_page_size;
}

}  // namespace

const RegionQuery& process_regions() {
  static const ProcessRegions regions;
  return regions;
}

std::optional<std::uint64_t> scan_for_game_image(const MemoryReader& reader,
                                                 const RegionQuery& regions) {
  std::uint64_t address = scan_start;
  for (;;) {
    const std::optional<platform::MemoryRegion> region = regions.region_at(address);
    if (!region.has_value()) return std::nullopt;
    if (may_hold_image(*region) && check_build_header(region->base, reader)) return region->base;
    const std::uint64_t next = region->base + region->size;
    // Stops on a region that does not move the walk forward (the sum wrapped, or the system
    // answered with a region below the address asked about).
    if (next <= address || next > scan_end) return std::nullopt;
    address = next;
  }
}

}  // namespace ravelhatch::game
