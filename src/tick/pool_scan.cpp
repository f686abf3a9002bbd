#include "tick/pool_scan.hpp"

namespace ravelhatch::tick {

void PoolScan::scan_doors(PluginState& state, const game::GameBinding& binding,
                          doors::ScanCall& call) const {
  call.scan(state.settings, binding, state.plugin_clock);
}

}  // namespace ravelhatch::tick
