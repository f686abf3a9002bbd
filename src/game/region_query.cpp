#include "game/region_query.hpp"

namespace ravelhatch::game {
namespace {

class ProcessRegions final : public RegionQuery {
 public:
  std::optional<platform::MemoryRegion> region_at(std::uint64_t address) const override {
    return platform::query_memory_region(address);
  }
  std::size_t regions_from(std::uint64_t address,
                           std::span<platform::MemoryRegion> regions) const override {
    return platform::query_memory_regions(address, regions);
  }
};

// The regions that cover the range, in order, each tested with `allows`.
template <typename Allows>
bool range_allows(std::uint64_t address, std::uint64_t length, const RegionQuery& regions,
                  Allows allows) {
  const std::uint64_t end = address + length;
  if (length == 0 || end < address) return false;
  std::uint64_t cursor = address;
  for (;;) {
    const std::optional<platform::MemoryRegion> region = regions.region_at(cursor);
    if (!region.has_value() || !region->committed || !allows(*region)) return false;
    const std::uint64_t region_end = region->base + region->size;
    // A region that does not hold the address asked about is no answer.
    if (region->base > cursor || region_end <= cursor) return false;
    if (region_end >= end) return true;
    cursor = region_end;
  }
}

}  // namespace

std::size_t RegionQuery::regions_from(std::uint64_t address,
                                      std::span<platform::MemoryRegion> regions) const {
  if (regions.empty()) return 0;
  const std::optional<platform::MemoryRegion> region = region_at(address);
  if (!region.has_value()) return 0;
  regions[0] = *region;
  return 1;
}

const RegionQuery& process_regions() {
  static const ProcessRegions regions;
  return regions;
}

bool range_writable(std::uint64_t address, std::uint64_t length, const RegionQuery& regions) {
  return range_allows(address, length, regions,
                      [](const platform::MemoryRegion& region) { return region.writable; });
}

bool range_executable(std::uint64_t address, std::uint64_t length, const RegionQuery& regions) {
  return range_allows(address, length, regions,
                      [](const platform::MemoryRegion& region) { return region.executable; });
}

}  // namespace ravelhatch::game
