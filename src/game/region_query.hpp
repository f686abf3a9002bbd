#pragma once

// What the plug-in learns of the address space besides the bytes: where the regions lie and what
// their pages allow. Game code is called and game objects are handed to game functions only where
// the pages allow it, since a guarded read proves only that bytes can be copied.

#include <array>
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

inline constexpr std::size_t most_kept_regions = 16;

// The answers of the regions that one call of the plug-in has asked for, kept for the call: the
// reads of a call lie in a few regions, so each is asked for once. Made at the start of the call
// and dropped at its end, as the call's blocks are, so that no answer is more than a call old.
// An answer is trusted only when it holds the address asked about.
class RegionAnswers {
 public:
  explicit RegionAnswers(const RegionQuery& regions) : regions_(regions) {}
  RegionAnswers(const RegionAnswers&) = delete;
  RegionAnswers& operator=(const RegionAnswers&) = delete;

  // The region that holds `address`, from an answer kept or from a new one, which is kept; none
  // when the regions have no answer that holds it (none at all, an empty one, one that wraps past
  // the top of the address space or one that lies elsewhere).
  [[nodiscard]] std::optional<platform::MemoryRegion> holding(std::uint64_t address);

  // True when every byte of [address, address + length) lies in committed memory whose pages may
  // be read: the range meets no guard page, which a touch would disarm, no page without access,
  // and nothing reserved or free. A range that wraps or is empty is refused.
  [[nodiscard]] bool readable(std::uint64_t address, std::uint64_t length);

 private:
  const RegionQuery& regions_;
  std::array<platform::MemoryRegion, most_kept_regions> kept_{};
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

// True when every byte of [address, address + length) lies in committed memory whose pages may
// be written. A range that wraps or is empty is refused. Nothing is written to find out.
[[nodiscard]] bool range_writable(std::uint64_t address, std::uint64_t length,
                                  const RegionQuery& regions);

// True when every byte of [address, address + length) lies in committed memory whose pages may
// be executed. A range that wraps or is empty is refused.
[[nodiscard]] bool range_executable(std::uint64_t address, std::uint64_t length,
                                    const RegionQuery& regions);

}  // namespace ravelhatch::game
