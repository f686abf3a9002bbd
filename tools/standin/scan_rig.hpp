#pragma once

// The door scan's state beside a stand-in game that is bound once: what the tests of the pool
// walk and the door policy, the benchmarks and the fuzz target run the scan with. The settings,
// the walk state, the door tables and the plug-in clock are the rig's to change; the monotonic
// clock moves only when told to.

#include <atomic>
#include <cstdint>
#include <optional>

#include "config/settings.hpp"
#include "doors/door_policy.hpp"
#include "doors/door_records.hpp"
#include "doors/pool_walk.hpp"
#include "game/binding.hpp"
#include "game/block_reader.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"
#include "platform/platform.hpp"
#include "standin/manual_clock.hpp"
#include "standin/stand_in_game.hpp"

namespace ravelhatch::standin {

class ScanRig {
 public:
  // Binds the game's first image at the base the host names, reading through `memory`, which
  // the owner keeps alive as long as the rig. Throws std::runtime_error when it does not bind.
  ScanRig(const game::MemoryReader& memory, GameOptions options);
  ScanRig(const ScanRig&) = delete;
  ScanRig& operator=(const ScanRig&) = delete;

  StandInGame game;
  config::Settings settings = config::default_settings();
  doors::PoolWalkState walk;
  doors::DoorRecords door_records;
  doors::DoorEvents door_events;
  // The plug-in clock, in seconds.
  double now = 0;
  // Never moves unless told to: the scan's slice never runs out by itself.
  ManualClock clock;
  // What times the scan's slice: the clock above unless the owner chooses another.
  const platform::MonotonicClock* slice_clock = &clock;
  // Each scan reads through a block reader of its own over the rig's memory, as the plug-in's
  // calls do. With block reads on, the memory sees the block reads and the reads that go
  // straight through; with them off, every read goes straight through.
  bool block_reads = false;
  // The regions that each call asks before it reads (and the policy before it writes): the own
  // process's unless the owner counts the questions.
  const game::RegionQuery* regions = &game::process_regions();
  // What the scan's stop request asks: set, the scan calls the game no more.
  std::atomic<bool> stop_requested{false};
  game::ReadRoom read_room;

  [[nodiscard]] const game::BoundFunctions& functions() const { return binding_->functions; }
  [[nodiscard]] std::uint64_t image_base() const { return binding_->image_base(); }

  // The policy's view of a scan that reads through `reads`, in the rig's regions.
  [[nodiscard]] doors::DoorContext door_context(game::BlockReader& reads);

  // One call of the scan, its slice started at the call's start.
  void scan();
  // What a tick of the plug-in does once bound and past the start delay: the world gate, then
  // the scan, both through the call's reads (with block reads or without, as for scan), within
  // one slice; a gate that reads not ready ends the pass instead. True when it scanned.
  bool interval_call();
  // Calls of the scan until the pass is complete, at most `most_calls`; returns how many it took.
  std::uint64_t pass(std::uint64_t most_calls = 1000);

 private:
  void scan_through(game::BlockReader& reads, doors::Slice& slice);

  const game::MemoryReader& memory_;
  std::optional<game::GameBinding> binding_;
};

}  // namespace ravelhatch::standin
