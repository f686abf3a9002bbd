#pragma once

#include "tick/tick_driver.hpp"

namespace ravelhatch::tick {

// The door scan the plug-in runs: the object pool walk over the game's own memory, with the
// state's settings, walk state and door tables, gated on the state's plug-in clock.
class PoolScan final : public DoorScan {
 public:
  void scan_doors(PluginState& state, const game::GameBinding& binding,
                  doors::ScanCall& call) const override;
};

}  // namespace ravelhatch::tick
