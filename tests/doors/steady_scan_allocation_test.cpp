// A scan in the steady state, one that logs nothing, allocates no memory: the walk's buffers and
// tables keep theirs from scan to scan. This program replaces the global allocation functions
// to count the allocations made while a scan runs (support/counted_allocations.hpp).

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "door_world.hpp"
#include "support/counted_allocations.hpp"

namespace ravelhatch::testing {
namespace {

// A pool of 1024 slots with a door that stays shut, one that is open, an entity of a configured
// model without a door, one of another model, and a door out of range; probing is on.
class SteadyScan : public ::testing::Test {
 protected:
  SteadyScan() : world(standin::GameOptions{.pool = {1024, 0x100, 1}}) {
    world.settings.probe = true;
    world.game.place_entity(
        0, door_entity(
               1, 0, 0,
               standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1000}}));
    world.game.place_entity(300, door_entity(2, 0, 0, standin::DoorSpec{.open_ratio = 1.0f}));
    standin::EntitySpec not_a_door = door_entity(3);
    not_a_door.door.reset();
    world.game.place_entity(600, not_a_door);
    world.game.place_entity(900, door_entity(4, 0, 0, {}, unlisted_model, 2));
    world.game.place_entity(950, door_entity(50));
    // Recording what happens allocates memory of its own.
    world.game.record_calls(false);
    world.memory.record_requests(false);
  }

  // The allocations made during one scan.
  long counted_scan() {
    return allocations_during([&] { world.scan(); });
  }

  DoorWorld world;
};

TEST_F(SteadyScan, AScanThatLogsNothingAllocatesNothing) {
  EXPECT_GT(counted_scan(), 0);  // the first scan reports, records and sizes its buffers
  const std::size_t logged = world.messages().size();
  ASSERT_GT(logged, 5u);

  world.now = 1.0;  // the shut door waits for its next attempt
  EXPECT_EQ(counted_scan(), 0);
  world.now = 2.0;
  EXPECT_EQ(counted_scan(), 0);
  EXPECT_EQ(world.messages().size(), logged);
}

// The blocks' room is made by the first scan and kept.
TEST_F(SteadyScan, AScanWithBlockReadsAllocatesNothingOnceTheBlocksHaveRoom) {
  world.block_reads = true;
  EXPECT_GT(counted_scan(), 0);
  world.now = 1.0;
  EXPECT_EQ(counted_scan(), 0);
  world.now = 2.0;
  EXPECT_EQ(counted_scan(), 0);
}

TEST_F(SteadyScan, PassesCutByTheTimeBudgetAndResumedAllocateNothing) {
  // Each reading of the clock is later than the longest slice: the first scan of a pass takes
  // the flag words, each one after gets through one chunk.
  world.clock.step_every_reading(std::chrono::microseconds(3001));
  std::vector<std::uint64_t> cursors;
  for (int n = 0; n < 5; ++n) {
    counted_scan();
    cursors.push_back(resume_slot(world.scan_state));
  }
  ASSERT_EQ(cursors, (std::vector<std::uint64_t>{0, 256, 512, 768, 0}));
  const std::size_t logged = world.messages().size();

  world.now = 1.0;
  for (const std::uint64_t cursor : cursors) {
    EXPECT_EQ(counted_scan(), 0);
    EXPECT_EQ(resume_slot(world.scan_state), cursor);
  }
  EXPECT_EQ(world.messages().size(), logged);
}

TEST_F(SteadyScan, CallsCutByMaxDoorsAndResumedAllocateNothing) {
  world.settings.max_doors = 1;
  for (int n = 0; n < 4; ++n) counted_scan();
  ASSERT_EQ(resume_slot(world.scan_state), 0u);
  const std::size_t logged = world.messages().size();

  world.now = 1.0;
  for (const std::uint64_t cursor : {1u, 301u, 601u, 0u}) {
    EXPECT_EQ(counted_scan(), 0);
    EXPECT_EQ(resume_slot(world.scan_state), cursor);
  }
  EXPECT_EQ(world.messages().size(), logged);
}

TEST(SteadyScanBuffers, ASmallerPoolReusesTheBuffersOfALargerOne) {
  DoorWorld world(standin::GameOptions{.pool = {1024, 0x200, 1}});
  world.game.place_entity(10, door_entity(1, 0, 0, {}, unlisted_model, 2));
  world.game.place_entity(700, door_entity(1, 0, 0, {}, unlisted_model, 2));
  world.game.record_calls(false);
  world.memory.record_requests(false);
  world.scan();
  const std::size_t logged = world.messages().size();

  world.game.set_pool_shape({512, 0x100, 1});
  EXPECT_EQ(allocations_during([&] { world.scan(); }), 0);
  EXPECT_EQ(world.scan_state.walk.pass.snapshot().size(), 512u);
  EXPECT_EQ(world.messages().size(), logged);
}

}  // namespace
}  // namespace ravelhatch::testing
