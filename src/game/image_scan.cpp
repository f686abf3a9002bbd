#include "game/image_scan.hpp"

#include <chrono>
#include <optional>

#include "game/build_header.hpp"
#include "game/pe_header.hpp"

namespace ravelhatch::game {
namespace {

bool may_hold_image(const platform::MemoryRegion& region) {
  return region.committed && region.readable && region.base == region.allocation_base &&
         region.size >= header_layout.header_page_size;
}

bool first_function_executable(std::uint64_t base, const GameBuild& build,
                               const RegionQuery& regions) {
  const GameFunctionRow& first = build.row(game_functions.front());
  return range_executable(base + first.rva, first.expected_bytes.size(), regions);
}

// The build of the image the region holds, or none.
const GameBuild* image_build(const platform::MemoryRegion& region, const MemoryReader& reader,
                             const RegionQuery& regions, KnownBuilds builds) {
  if (!may_hold_image(region)) return nullptr;
  const GameBuild* build = matching_build(region.base, builds, reader);
  if (build == nullptr || !first_function_executable(region.base, *build, regions)) return nullptr;
  return build;
}

}  // namespace

ImageScanStep continue_image_scan(ImageScanCursor& cursor, const platform::MonotonicClock& clock,
                                  std::chrono::nanoseconds budget, GameMemory memory,
                                  KnownBuilds builds) {
  const vocab::MonotonicTime started = clock.now();
  if (cursor.walk == nullptr) cursor.walk = memory.regions.regions_upwards(cursor.next_region);
  for (bool first = true;; first = false) {
    // The clock is read between regions: the region in hand is always finished. A clock that
    // went back measured nothing, and the step ends as if its time were up.
    if (!first) {
      const std::optional<std::chrono::nanoseconds> spent =
          vocab::elapsed_forward(started, clock.now());
      if (!spent || *spent >= budget) return {ImageScanStep::Outcome::paused};
    }
    const std::optional<platform::MemoryRegion> region = cursor.walk->next();
    if (!region.has_value()) return {ImageScanStep::Outcome::not_found};
    if (const GameBuild* build = image_build(*region, memory.reader, memory.regions, builds)) {
      return {ImageScanStep::Outcome::found, region->base, build};
    }
    const std::uint64_t next = region->base + region->size;
    // Stops on a region that does not move the walk forward (the sum wrapped, or the system
    // answered with a region below the address asked about).
    if (next <= cursor.next_region || next > scan_end) return {ImageScanStep::Outcome::not_found};
    cursor.next_region = next;
  }
}

}  // namespace ravelhatch::game
