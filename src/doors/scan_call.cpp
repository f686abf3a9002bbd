/*
 * Runs one scan call on state that outlives it: the gate check and the scan share one reader and
 * one slice, so time spent on the gate counts against the scan. The scan does not consult the
 * gate's result itself, so the caller must act on it first.
 */
#include "doors/scan_call.hpp"

#include "doors/pool_walk.hpp"
#include "game/world_gate.hpp"

namespace ravelhatch::doors {

ScanCall::ScanCall(ScanState& state, game::GameMemory memory, const platform::MonotonicClock& clock,
                   vocab::MonotonicTime started, StopRequest stop, CallReads reads)
    : state_(state), regions_(memory.regions), slice_(clock, started, stop) {
  // The reader is built in place, since it can be neither copied nor moved.
  if (reads == CallReads::in_blocks) {
    reads_.emplace(state.read_room, memory.reader, memory.regions);
  } else {
    reads_.emplace(memory.reader);
  }
}

WorldReading ScanCall::judge_world(const game::GameBinding& binding) {
  WorldReading reading;
  reading.gate = game::read_gate_values(binding.image_base(), binding.build(), *reads_);
  reading.ready = game::world_is_ready(reading.gate, binding.build());
  if (!reading.ready) state_.end_pass();
  return reading;
}

void ScanCall::scan(const config::Settings& settings, const game::GameBinding& binding,
                    vocab::Seconds plugin_clock) {
  scan_doors(door_context(settings, binding.functions, plugin_clock), state_.walk, slice_);
}

// The context refers to this call's own reader, so it must not be used after the call is
// destroyed.
DoorContext ScanCall::door_context(const config::Settings& settings,
                                   const game::BoundFunctions& functions,
                                   vocab::Seconds plugin_clock) {
  return {settings,
          functions,
          state_.door_records,
          state_.door_events,
          plugin_clock,
          {*reads_, regions_},
          slice_};
}

}  // namespace ravelhatch::doors
