#pragma once

// What the plug-in learns of the address space besides the bytes: where the regions lie and what
// their pages allow. Game code is called and game objects are handed to game functions only where
// the pages allow it, since a guarded read proves only that bytes can be copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/platform.hpp"

namespace ravelhatch::game {

// The regions from one address upwards, one at a time.
class RegionSequence {
 public:
  virtual ~RegionSequence() = default;
  // The next region; none when the system has no more answers.
  [[nodiscard]] virtual std::optional<platform::MemoryRegion> next() = 0;
};

// Where the plug-in learns the regions of the address space: the own process, or a stand-in in
// tests.
class RegionQuery {
 public:
  virtual ~RegionQuery() = default;
  // The region that holds `address`; none when the system has no answer.
  [[nodiscard]] virtual std::optional<platform::MemoryRegion> region_at(
      std::uint64_t address) const = 0;
  // The regions from the one holding `from` upwards. The default asks region_at for each, at
  // the end of the one before; the own process's walk reads the system's list once for all.
  [[nodiscard]] virtual std::unique_ptr<RegionSequence> regions_upwards(std::uint64_t from) const;
};

// The own process's address space, through the operating system.
[[nodiscard]] const RegionQuery& process_regions();

// True when every byte of [address, address + length) lies in committed memory whose pages may
// be written. A range that wraps or is empty is refused. Nothing is written to find out.
[[nodiscard]] bool range_writable(std::uint64_t address, std::uint64_t length,
                                  const RegionQuery& regions);

// True when every byte of [address, address + length) lies in committed memory whose pages may
// be executed. A range that wraps or is empty is refused.
[[nodiscard]] bool range_executable(std::uint64_t address, std::uint64_t length,
                                    const RegionQuery& regions);

}  // namespace ravelhatch::game
