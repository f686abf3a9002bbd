#pragma once

// The door opening policy: given one entity that the pool walk selected, decide whether it is a
// door the plug-in can open and whether it needs opening now, and open it through the game's own
// door functions. Doors that are fully open are left alone; attempts on a door that stays shut
// are spaced, more widely after six of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "config/settings.hpp"
#include "doors/door_records.hpp"
#include "doors/slice.hpp"
#include "game/bound_functions.hpp"
#include "game/game_build.hpp"
#include "game/game_memory.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::doors {

// What the policy works with for one call of the scan.
struct DoorContext {
  const config::Settings& settings;
  const game::BoundFunctions& functions;
  DoorRecords& door_records;
  DoorEvents& door_events;
  // The plug-in's clock: the time against which door events are gated.
  vocab::Seconds now;
  // Where the scan reads: the call's own reads, and the regions, which say what the pages of a
  // door's objects allow, since the game's door functions write to them.
  game::CallMemory memory;
  // The call's slice, whose stop request every game call asks first.
  const Slice& slice;

  // Asked before every game call of the scan.
  [[nodiscard]] bool may_call_game() const { return !slice.stop_requested(); }
};

// One entity that the walk selected: its address in game memory, the door component id it
// holds (taken from the walk's copy of the entity), its distance from the focus object and its
// model hash; the distance and the hash serve only the log lines.
struct DoorSighting {
  std::uint64_t entity;
  std::uint32_t component_id;
  float distance;
  std::uint64_t model_hash;
};

void handle_door(const DoorContext& context, const DoorSighting& sighting);

// The bytes of a door component or of a lock object, copied with one guarded read.
// A build's objects may be smaller than this room; only their own bytes are read.
using DoorComponentBytes = std::array<std::byte, game::door_component_capacity>;
using LockObjectBytes = std::array<std::byte, game::lock_object_capacity>;

// The one place that decides whether an address holds a usable door component: the copy of its
// bytes when it does. The whole object is read at once; within at most two pages, that read
// succeeds exactly when its first and its last byte can be read. Its bytes must also lie on pages
// that may be written, since the game's door functions write to it.
// The size of a component is the build's.
[[nodiscard]] std::optional<DoorComponentBytes> usable_door_component(std::uint64_t component,
                                                                      const game::GameBuild& build,
                                                                      game::CallMemory memory);
// The same for a lock object; its bytes are not needed beyond the check.
[[nodiscard]] bool usable_lock_object(std::uint64_t lock, const game::GameBuild& build,
                                      game::CallMemory memory);

}  // namespace ravelhatch::doors
