/*
 * Answers region queries with an invented layout below the image and with the process's real
 * regions from the image upwards.
 */
#include "standin/regions_below_image.hpp"

#include <stdexcept>

#include "game/image_scan.hpp"

namespace ravelhatch::standin {
namespace {

constexpr std::uint64_t page_size = 0x1000;

platform::MemoryRegion free_region(std::uint64_t base, std::uint64_t size) {
  return platform::MemoryRegion{.base = base, .allocation_base = 0, .size = size};
}

}  // namespace

RegionsBelowImage::RegionsBelowImage(std::uint64_t image_base, std::uint64_t free_pages)
    : image_base_(image_base), free_pages_(free_pages) {
  // The last free region must hold at least one page of its own.
  if (image_base_ < game::scan_start + (free_pages_ + 1) * page_size) {
    throw std::invalid_argument("the free pages do not fit below the image");
  }
}

std::optional<platform::MemoryRegion> RegionsBelowImage::region_at(std::uint64_t address) const {
  if (address < game::scan_start) return std::nullopt;
  if (address >= image_base_) return game::process_regions().region_at(address);
  // With three free pages the gap begins 0x3000 above the scan's start, and each address from
  // there to the image gets the same single region.
  const std::uint64_t gap_start = game::scan_start + free_pages_ * page_size;
  if (address >= gap_start) return free_region(gap_start, image_base_ - gap_start);
  // Rounds down to the page's start: 0x12345 becomes 0x12000.
  const std::uint64_t page = address & ~(page_size - 1);
  return free_region(page, page_size);
}

}  // namespace ravelhatch::standin
