// Under Wine 8 every guarded read is a round trip to the wineserver, 30 to 160 µs whatever its
// size, and a call's fixed reads (the world gate, the focus object, the pool descriptor) are
// seven of them. Here every read moves the clock that times the slice on by one round trip, and
// a crowded place is walked as the plug-in's ticks walk it, the world gate first: 254 entities
// three slots apart at the start of a pool of 16384 slots of 256 bytes, 14 of them shut doors
// spread among 240 people of twelve models, each entity with a model record of its own.
// However slow the reads within that range, a pass ends within a few calls, every door is tried
// once in each pass, and no call runs longer than the longest slice, one chunk read and one
// slot's reads.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "door_world.hpp"

namespace ravelhatch::testing {
namespace {

constexpr std::uint32_t entities = 254;
constexpr std::uint32_t doors = 14;
constexpr std::uint32_t slot_spacing = 3;
constexpr std::uint32_t people_models = 12;
// A slot's reads at most: its chunk's flag words as they are now, its model record, its model
// info, and for a door its door component and lock object.
constexpr std::int64_t slot_reads = 5;
// Half a second of frames at 60 a second. How many calls a pass takes depends on where the heap
// put the entities' model records, 2 to 13 here; with a slice of 1 ms whatever the fixed reads
// took, a pass at 100 us a read took over 200.
constexpr std::uint64_t most_calls_per_pass = 30;
constexpr int passes = 3;

// The slots of the doors, spread evenly among the entities.
std::vector<std::uint32_t> place_crowded_square(standin::StandInGame& game) {
  std::vector<std::uint32_t> door_slots;
  std::uint32_t next_door = 0;
  for (std::uint32_t place = 0; place < entities; ++place) {
    const std::uint32_t slot = place * slot_spacing;
    const auto x = static_cast<float>(place % 7);
    const auto y = static_cast<float>(place % 5);
    if (next_door < doors && place == next_door * entities / doors) {
      const standin::DoorSpec stuck{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1 << 30}};
      game.place_entity(slot, door_entity(x, y, 0, stuck));
      door_slots.push_back(slot);
      ++next_door;
      continue;
    }
    standin::EntitySpec person = door_entity(x, y, 0, {}, unlisted_model + place % people_models,
                                             100 + place % people_models);
    person.door.reset();
    game.place_entity(slot, person);
  }
  return door_slots;
}

struct ReadCostCase {
  const char* what;
  std::chrono::microseconds round_trip;
};
void PrintTo(const ReadCostCase& c, std::ostream* out) { *out << c.what; }

class CrowdedPassUnderSlowReads : public ::testing::TestWithParam<ReadCostCase> {};

TEST_P(CrowdedPassUnderSlowReads, EndsWithinAFewCallsAndTriesEveryDoor) {
  const std::chrono::microseconds round_trip = GetParam().round_trip;
  DoorWorld world(standin::GameOptions{.pool = {16384, 0x100, 1}});
  const std::vector<std::uint32_t> door_slots = place_crowded_square(world.game);
  world.game.record_calls(false);
  world.memory.record_requests(false);
  world.block_reads = true;
  world.memory.charge_reads_of(0, world.clock, round_trip);
  const std::chrono::nanoseconds longest_call =
      doors::longest_slice_duration + (1 + slot_reads) * round_trip;

  for (int pass = 1; pass <= passes; ++pass) {
    // Past the retry wait, so that every shut door is tried again.
    world.now = 10.0 * pass;
    std::uint64_t calls = 0;
    do {
      const vocab::MonotonicTime started = world.clock.now();
      ASSERT_TRUE(world.interval_call());
      ++calls;
      EXPECT_LE(vocab::elapsed_between(started, world.clock.now()), longest_call)
          << "pass " << pass << ", call " << calls;
    } while (world.scan_state.pass_under_way() && calls <= most_calls_per_pass);
    EXPECT_LE(calls, most_calls_per_pass) << "pass " << pass;
    for (const std::uint32_t slot : door_slots) {
      EXPECT_EQ(world.game.open_requests(slot), pass) << "pass " << pass << ", slot " << slot;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrowdedPassUnderSlowReads,
    ::testing::Values(ReadCostCase{"quick_round_trips", std::chrono::microseconds(30)},
                      ReadCostCase{"busy_machine", std::chrono::microseconds(100)},
                      ReadCostCase{"slowest_round_trips", std::chrono::microseconds(160)}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace ravelhatch::testing
