#pragma once

// The search of the own address space for the image of a known build, for hosts that do
// not name it. The search runs in steps of bounded time, so that no tick waits for all of it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "game/game_build.hpp"
#include "game/game_memory.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::game {

// The scan starts here and never looks at a region that begins above `scan_end`.
inline constexpr std::uint64_t scan_start = lowest_game_address;
inline constexpr std::uint64_t scan_end = 0x7FFFFFFDFFFF;

// Where a scan stands between its steps: the address of the next region to look at, and the
// walk that gives it (made by the first step).
struct ImageScanCursor {
  std::uint64_t next_region = scan_start;
  std::unique_ptr<RegionSequence> walk;
};

// A step of the scan: the image found, the end reached without it, or time up with the cursor
// on the next region.
struct ImageScanStep {
  enum class Outcome { found, not_found, paused };
  Outcome outcome;
  // When found: the image's base, and the build whose header it has.
  std::uint64_t image_base = 0;
  const GameBuild* build = nullptr;
};

// A region may hold the image when it is committed and readable, starts its allocation, is at
// least a page long, has the header of one of `builds`, and that build's first game function
// lies on pages that
// may be executed (a copy of the image mapped as data has the same header and bytes).
// One step from `cursor` upwards: it looks at one region at least, and before each further one
// checks the clock, pausing once `budget` has gone by since the step began. A
// region that is no candidate costs no guarded read, one that fails the header test one.
[[nodiscard]] ImageScanStep continue_image_scan(ImageScanCursor& cursor,
                                                const platform::MonotonicClock& clock,
                                                std::chrono::nanoseconds budget, GameMemory memory,
                                                KnownBuilds builds);

}  // namespace ravelhatch::game
