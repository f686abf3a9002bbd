#pragma once

// What the door scan keeps from one call to the next.

#include "doors/door_records.hpp"
#include "doors/pool_walk.hpp"
#include "game/block_reader.hpp"

namespace ravelhatch::doors {

// Empty to begin with; only the scan's calls change it, except that the tick ends the pass when
// the world it began in may be gone. Its buffers keep their memory from call to call.
struct ScanState {
  // The pass over the object pool and the walk's buffers.
  PoolWalkState walk;
  // Room for the blocks each call reads game memory in.
  game::ReadRoom read_room;
  DoorRecords door_records;
  DoorEvents door_events;

  [[nodiscard]] bool pass_under_way() const { return walk.pass.under_way(); }
  // The next call that may start a pass begins a new one, from the pool's first slot.
  void end_pass() { walk.pass.end(); }
};

}  // namespace ravelhatch::doors
