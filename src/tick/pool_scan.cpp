/*
 * Hands the plug-in state's settings, door tables and clock, with the bound game's functions, to
 * one slice of the pool walk.
 */
#include "tick/pool_scan.hpp"

#include "doors/pool_walk.hpp"

namespace ravelhatch::tick {

void PoolScan::scan_doors(PluginState& state, const game::GameBinding& binding, doors::Slice& slice,
                          game::CallMemory memory) const {
  const doors::DoorContext door_context{state.settings,    binding.functions,  state.door_records,
                                        state.door_events, state.plugin_clock, memory,
                                        slice.stop()};
  // The walk state outlives this call, so an unfinished pass can go on.
  doors::scan_doors(doors::ScanContext{door_context, binding.image_base(), state.walk, slice});
}

}  // namespace ravelhatch::tick
