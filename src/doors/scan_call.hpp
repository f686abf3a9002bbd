#pragma once

// One call of the door scan: made by the tick for a call of the plug-in, it owns the call's slice
// and its reads, judges the world through those reads and scans through them. Nothing it learnt
// outlives it but what it leaves in the scan's state.

#include <optional>

#include "config/settings.hpp"
#include "doors/door_policy.hpp"
#include "doors/scan_state.hpp"
#include "doors/slice.hpp"
#include "game/binding.hpp"
#include "game/block_reader.hpp"
#include "game/game_build.hpp"
#include "game/game_memory.hpp"
#include "platform/platform.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::doors {

// How a call reads game memory: in blocks, as the plug-in does, or each read alone, as the
// benchmarks compare them.
enum class CallReads { in_blocks, one_by_one };

// What the world gate read in a call, and whether that is a world to scan.
struct WorldReading {
  std::optional<game::GateValues> gate;
  bool ready = false;
};

class ScanCall {
 public:
  // A call that began at `started` on `clock`; its slice counts from then. It reads `memory`,
  // in blocks kept in the state's read room unless told otherwise.
  ScanCall(ScanState& state, game::GameMemory memory, const platform::MonotonicClock& clock,
           vocab::MonotonicTime started, StopRequest stop, CallReads reads = CallReads::in_blocks);
  ScanCall(const ScanCall&) = delete;
  ScanCall& operator=(const ScanCall&) = delete;

  // The world gate through this call's reads. A world that is not ready ends the pass under way:
  // the world it began in may be gone.
  [[nodiscard]] WorldReading judge_world(const game::GameBinding& binding);

  // One scan of the pool within the call's slice, with `settings` and on the plug-in's clock,
  // going on with the pass under way or beginning one.
  void scan(const config::Settings& settings, const game::GameBinding& binding,
            vocab::Seconds plugin_clock);

  // The policy's view of this call: what the scan hands each door it selects.
  [[nodiscard]] DoorContext door_context(const config::Settings& settings,
                                         const game::BoundFunctions& functions,
                                         vocab::Seconds plugin_clock);

 private:
  ScanState& state_;
  const game::RegionQuery& regions_;
  Slice slice_;
  std::optional<game::BlockReader> reads_;
};

}  // namespace ravelhatch::doors
