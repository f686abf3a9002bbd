#include "game/region_query.hpp"

namespace ravelhatch::game {
namespace {

class ProcessWalk final : public RegionSequence {
 public:
  explicit ProcessWalk(std::uint64_t from) : walk_(from) {}
  std::optional<platform::MemoryRegion> next() override { return walk_.next(); }

 private:
  platform::RegionWalk walk_;
};

class ProcessRegions final : public RegionQuery {
 public:
  std::optional<platform::MemoryRegion> region_at(std::uint64_t address) const override {
    return platform::query_memory_region(address);
  }
  std::unique_ptr<RegionSequence> regions_upwards(std::uint64_t from) const override {
    return std::make_unique<ProcessWalk>(from);
  }
};

// region_at for each region, at the end of the one before.
class RegionByRegion final : public RegionSequence {
 public:
  RegionByRegion(const RegionQuery& regions, std::uint64_t from)
      : regions_(regions), address_(from) {}
  std::optional<platform::MemoryRegion> next() override {
    std::optional<platform::MemoryRegion> region = regions_.region_at(address_);
    // Without an answer the address stays, so a further call asks about the same place again.
    if (region.has_value()) address_ = region->base + region->size;
    return region;
  }

 private:
  // Held by reference: the query must outlive the walk.
  const RegionQuery& regions_;
  std::uint64_t address_;
};

// The regions that cover the range, in order, each found by `region_at` and tested with
// `allows`.
template <typename RegionAt, typename Allows>
bool range_allows(std::uint64_t address, std::uint64_t length, RegionAt region_at, Allows allows) {
  const std::uint64_t end = address + length;
  if (length == 0 || end < address) return false;
  std::uint64_t cursor = address;
  for (;;) {
    const std::optional<platform::MemoryRegion> region = region_at(cursor);
    if (!region.has_value() || !region->committed || !allows(*region)) return false;
    const std::uint64_t region_end = region->base + region->size;
    // A region that does not hold the address asked about is no answer.
    if (region->base > cursor || region_end <= cursor) return false;
    if (region_end >= end) return true;
    cursor = region_end;
  }
}

template <typename Allows>
bool range_allows(std::uint64_t address, std::uint64_t length, const RegionQuery& regions,
                  Allows allows) {
  return range_allows(
      address, length, [&regions](std::uint64_t at) { return regions.region_at(at); }, allows);
}

bool holds(const platform::MemoryRegion& region, std::uint64_t address) {
  return region.base <= address && address - region.base < region.size;
}

// Both are answers that were trusted, so neither wraps.
bool overlap(const platform::MemoryRegion& a, const platform::MemoryRegion& b) {
  return a.base < b.base + b.size && b.base < a.base + a.size;
}

}  // namespace

std::unique_ptr<RegionSequence> RegionQuery::regions_upwards(std::uint64_t from) const {
  return std::make_unique<RegionByRegion>(*this, from);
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

std::optional<platform::MemoryRegion> RegionAnswers::holding(std::uint64_t address) {
  for (std::size_t n = 0; n < used_; ++n) {
    if (holds(kept_[n], address)) return kept_[n];
  }
  const std::optional<platform::MemoryRegion> region = regions_.region_at(address);
  if (!region || region->size == 0) return std::nullopt;
  if (region->base + region->size <= region->base || !holds(*region, address)) return std::nullopt;
  // The new answer replaces what it overlaps: the process may have committed more of a region
  // since it was asked for (a heap that grew), and the newest answer is the truer one.
  for (std::size_t n = 0; n < used_; ++n) {
    if (overlap(kept_[n], *region)) kept_[n] = {};
  }
  kept_[next_] = *region;
  next_ = (next_ + 1) % most_kept_regions;
  if (used_ < most_kept_regions) ++used_;
  return region;
}

bool RegionAnswers::readable(std::uint64_t address, std::uint64_t length) {
  return range_allows(
      address, length, [this](std::uint64_t at) { return holding(at); },
      [](const platform::MemoryRegion& region) { return region.readable; });
}

}  // namespace ravelhatch::game
