#pragma once

// The door opening policy: given one entity that the pool walk selected, decide whether it is a
// door the plug-in can open and whether it needs opening now, and open it through the game's own
// door functions. Doors that are fully open are left alone; attempts on a door that stays shut
// are spaced, more widely after six of them.

#include <cstdint>

#include "config/settings.hpp"
#include "doors/door_records.hpp"
#include "game/bound_functions.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"

namespace ravelhatch::doors {

// What the policy works with for one scan.
struct DoorContext {
  const config::Settings& settings;
  const game::BoundFunctions& functions;
  DoorRecords& door_records;
  DoorEvents& door_events;
  // The plug-in's clock in seconds: the time against which door events are gated.
  double now;
  const game::MemoryReader& memory = game::process_reader();
  // What the pages of a door's objects allow: the game's door functions write to them.
  const game::RegionQuery& regions = game::process_regions();
};

// One entity at `entity` in game memory, `distance` from the focus object, of model
// `model_hash`; the distance and the hash serve only the log lines.
void handle_door(const DoorContext& context, std::uint64_t entity, float distance,
                 std::uint64_t model_hash);

}  // namespace ravelhatch::doors
