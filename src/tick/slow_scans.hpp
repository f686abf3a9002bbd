#pragma once

// The slow-scan switch: a scan over budget is logged and counted, and enough of them end all
// scanning until the next init.

#include <cstdint>

#include "vocab/time.hpp"

namespace ravelhatch::tick {

struct SlowScans {
  // Scans over budget; never lowered within a state.
  std::uint32_t slow_scan_count = 0;
  // Set by the slow-scan limit: this state does nothing more. It belongs to the state alone, so
  // that a state's last scan cannot end the session of a state installed after it.
  bool switched_off = false;

  // Judges a scan that began and ended at these readings of the monotonic clock.
  void judge(vocab::MonotonicTime began, vocab::MonotonicTime ended);
};

}  // namespace ravelhatch::tick
