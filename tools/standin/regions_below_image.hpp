#pragma once

// An address space in which the image scan meets a fixed number of regions before a stand-in
// image: whatever the test process happens to map below the image, the scan sees the same walk.

#include <cstdint>
#include <optional>

#include "game/region_query.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::standin {

// From the scan's start: `free_pages` free regions of one page each, then one free region up to
// `image_base`; from the image upwards, the own process's regions as the system reports them.
// Below the scan's start the system has no answer.
class RegionsBelowImage final : public game::RegionQuery {
 public:
  // Throws std::invalid_argument when the pages do not fit below the image.
  RegionsBelowImage(std::uint64_t image_base, std::uint64_t free_pages);

  [[nodiscard]] std::optional<platform::MemoryRegion> region_at(
      std::uint64_t address) const override;

  // The regions a scan from the bottom looks at before the image's first.
  [[nodiscard]] std::uint64_t regions_before_image() const { return free_pages_ + 1; }

 private:
  std::uint64_t image_base_;
  std::uint64_t free_pages_;
};

}  // namespace ravelhatch::standin
