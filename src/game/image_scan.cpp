#include "game/image_scan.hpp"

#include <array>
#include <cstddef>
#include <limits>

#include "game/build_header.hpp"
#include "game/build_identity.hpp"
#include "game/function_table.hpp"

namespace ravelhatch::game {
namespace {

// Regions are asked for in batches of this many: natively a batch costs one pass over the map.
constexpr std::size_t region_batch = 32;

bool may_hold_image(const platform::MemoryRegion& region) {
  return region.committed && region.readable && region.base == region.allocation_base &&
         region.size >= header_layout.header_page_size;
}

bool first_function_executable(std::uint64_t base, const RegionQuery& regions) {
  const GameFunctionRow& first = game_function_table.front();
  return range_executable(base + first.rva, first.expected_bytes.size(), regions);
}

bool holds_image(const platform::MemoryRegion& region, const MemoryReader& reader,
                 const RegionQuery& regions) {
  return may_hold_image(region) && check_build_header(region.base, reader) &&
         first_function_executable(region.base, regions);
}

}  // namespace

ImageScanStep continue_image_scan(ImageScanCursor& cursor, const platform::MonotonicClock& clock,
                                  std::uint64_t budget_us, const MemoryReader& reader,
                                  const RegionQuery& regions) {
  const platform::Instant started = clock.now();
  const auto time_is_up = [&] {
    return platform::elapsed_between(started, clock.now()).whole_microseconds() >= budget_us;
  };
  std::array<platform::MemoryRegion, region_batch> batch;
  for (bool first = true;; first = false) {
    if (!first && time_is_up()) return {ImageScanStep::Outcome::paused};
    const std::uint64_t address = cursor.next_region;
    const std::size_t count = regions.regions_from(address, batch);
    if (count == 0) return {ImageScanStep::Outcome::not_found};
    std::uint64_t previous = address;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0 && time_is_up()) return {ImageScanStep::Outcome::paused};
      const platform::MemoryRegion& region = batch[i];
      if (holds_image(region, reader, regions)) return {ImageScanStep::Outcome::found, region.base};
      const std::uint64_t next = region.base + region.size;
      // Stops on a region that does not move the walk forward (the sum wrapped, or the system
      // answered with a region below the address asked about).
      if (next <= previous || next > scan_end) return {ImageScanStep::Outcome::not_found};
      previous = next;
      cursor.next_region = next;
    }
  }
}

std::optional<std::uint64_t> scan_for_game_image(const MemoryReader& reader,
                                                 const RegionQuery& regions) {
  class StoppedClock final : public platform::MonotonicClock {
   public:
    platform::Instant now() const override { return {}; }
  };
  const StoppedClock stopped;
  ImageScanCursor cursor;
  const ImageScanStep step = continue_image_scan(
      cursor, stopped, std::numeric_limits<std::uint64_t>::max(), reader, regions);
  if (step.outcome == ImageScanStep::Outcome::found) return step.image_base;
  return std::nullopt;
}

}  // namespace ravelhatch::game
