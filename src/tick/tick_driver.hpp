#pragma once

// The plug-in's main loop, run on every host tick with the state lock held: it keeps the clocks,
// and on interval ticks binds the game, waits for the world and the start delay, then runs and
// times one door scan, which starts a pass over the object pool. A pass that the scan leaves
// unfinished goes on in one slice of scanning on every following tick until it completes, and
// every such tick judges the world again first: a world that is not ready, or a frame too long to
// work in, ends the pass.

#include "config/settings_file.hpp"
#include "game/binding.hpp"
#include "game/game_memory.hpp"
#include "platform/platform.hpp"
#include "tick/plugin_state.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::tick {

// One door scan over the game's object pool, within the slice of the call it is part of and
// through that call's reads.
class DoorScan {
 public:
  virtual ~DoorScan() = default;
  virtual void scan_doors(PluginState& state, const game::GameBinding& binding, doors::Slice& slice,
                          game::CallMemory memory) const = 0;
};

// What a tick takes from around it.
struct TickEnvironment {
  const platform::MonotonicClock& clock;
  // The host's report of the game image, for binding.
  const game::TargetImageQuery& target_image;
  const DoorScan& scan;
  // Where binding looks for the image and the world gate and the door scan read; its regions
  // also clip the block reads.
  game::GameMemory memory;
  // The builds binding chooses among: game::known_builds in the plug-in.
  game::KnownBuilds builds;
  // Set once the plug-in's shutdown has begun: the scan calls the game no more and ends.
  doors::StopRequest stop{};
  // Where the settings file is looked at, on interval ticks: the system's own unless a test
  // counts the questions.
  const config::SettingsFiles& files = config::system_files();
};

// A host step of NaN, infinity or below zero (negative zero too) counts as 0; a finite step is
// capped at 1 second.
[[nodiscard]] vocab::Seconds sanitize_step(vocab::Seconds step);

// Does nothing once the slow-scan limit has switched `state` off.
void run_tick(PluginState& state, vocab::Seconds step, const TickEnvironment& environment);

}  // namespace ravelhatch::tick
