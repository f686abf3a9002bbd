// The guarded reads one call of the door scan makes, counted through the memory-reader seam and
// pinned exactly: per call four fixed reads (the focus pointer, the focus position, the pool
// pointer, the whole pool descriptor) and, at the start of a pass, the flag words; one per chunk
// read, and one more for the chunk's flag words as they are now when a slot of it lies within
// the radius; two per entity in range with a model record and model info of its own (the model
// id with the direct hash, and the model hash, read once per call) and two more per door handled
// (the whole door component and the whole lock object). A change that adds a read fails here. With
// block reads, as the plug-in makes them, the same scenes cost the reads of the blocks they touch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "door_world.hpp"
#include "game/block_reader.hpp"
#include "standin/game_layout.hpp"

namespace ravelhatch::testing {
namespace {

// `others` entities of eight unlisted models in range, then `doors` shut doors of a listed model,
// each with a model id (and so a model info) of its own, one slot apart; and `far` entities out
// of range, `far_spacing` slots apart from slot `far_from` on.
void place_crowd(standin::StandInGame& game, std::uint32_t others, std::uint32_t doors,
                 std::uint32_t far = 0, std::uint32_t far_from = 0, std::uint32_t far_spacing = 1) {
  std::uint32_t model_id = 100;
  for (std::uint32_t n = 0; n < others; ++n) {
    standin::EntitySpec person = door_entity(static_cast<float>(n % 6), static_cast<float>(n % 5),
                                             0, {}, unlisted_model + n % 8, model_id++);
    person.door.reset();
    game.add_entity(person);
  }
  for (std::uint32_t n = 0; n < doors; ++n) {
    game.add_entity(door_entity(static_cast<float>(n), 1.0f, 0, {}, door_model, model_id++));
  }
  for (std::uint32_t n = 0; n < far; ++n) {
    game.place_entity(far_from + n * far_spacing,
                      door_entity(500.0f, 0, 0, {}, door_model, model_id++));
  }
}

// The first call of a pass over one chunk of 256 slots: the five fixed reads, the chunk and its
// flag words now, then two reads per entity in range and two more per door.
struct SceneCase {
  const char* what;
  std::uint32_t others;
  std::uint32_t doors;
  std::size_t reads;
};
void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.what; }

class ReadCountScene : public ::testing::TestWithParam<SceneCase> {};

TEST_P(ReadCountScene, EachEntityInRangeCostsTwoReadsAndEachDoorTwoMore) {
  const SceneCase& c = GetParam();
  DoorWorld world(standin::GameOptions{.pool = {256, 0x100, 1}});
  place_crowd(world.game, c.others, c.doors);
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests().size(), c.reads);
  EXPECT_EQ(calls_of(world.game.calls(), &game::GameFunctions::door_set_open_ratio).size(),
            c.doors);
}

const SceneCase scene_cases[] = {
    {"one_entity", 1, 0, 9},             // 7 + 2
    {"two_entities", 2, 0, 11},          // 7 + 2 * 2
    {"one_door", 0, 1, 11},              // 7 + 2 + 2
    {"a_door_and_an_entity", 1, 1, 13},  // 7 + 2 * 2 + 2
    {"two_doors", 0, 2, 15},             // 7 + 2 * 2 + 2 * 2
    {"the_crowded_scene", 200, 8, 439},  // 7 + 2 * 208 + 2 * 8
};
INSTANTIATE_TEST_SUITE_P(Cases, ReadCountScene, ::testing::ValuesIn(scene_cases),
                         [](const auto& test) { return std::string(test.param.what); });

// The eighth door reaches max_doors: the next call finishes the pass without a chunk to read,
// and the one after starts a new pass, which costs what the first did.
TEST(ReadCount, TheCrowdedScenesPassEndsInACallOfTheFixedReadsAndTheNextCostsTheSame) {
  DoorWorld world(standin::GameOptions{.pool = {256, 0x100, 1}});
  place_crowd(world.game, 200, 8);
  struct Call {
    double at;
    std::size_t reads;
    std::uint64_t cursor;
  };
  for (const Call& call : {Call{0.0, 439, 208}, Call{0.0, 4, 0}, Call{1.0, 439, 208}}) {
    world.now = call.at;
    world.memory.forget_requests();
    world.scan();
    EXPECT_EQ(world.memory.requests().size(), call.reads);
    EXPECT_EQ(resume_slot(world.scan_state), call.cursor);
  }
  EXPECT_EQ(calls_of(world.game.calls(), &game::GameFunctions::door_set_open_ratio).size(), 8u);
}

// Sixteen chunks hold a live slot, of which one lies within the radius: the five fixed reads,
// a second read of the 128 KiB of flag words, the sixteen chunks, the flag words now of the one
// in range, and its door's four.
TEST(ReadCount, ASparseLargePoolReadsOnlyTheChunksWithALiveSlot) {
  DoorWorld world(standin::GameOptions{.pool = {32768, 0xA0, 1}});
  place_crowd(world.game, 0, 1, 15, 2048, 2048);
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests().size(), 5u + 1u + 16u + 1u + 4u);
  EXPECT_EQ(world.game.open_requests(0), 1);
}

TEST(ReadCount, ASingleDoorCostsElevenReads) {
  DoorWorld world;
  const std::uint32_t slot = world.game.add_entity(door_entity(1.0f));
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests().size(), 11u);
  EXPECT_EQ(world.game.open_requests(slot), 1);

  // A door left fully open costs the same: its component and lock are read whole all the same.
  world.game.set_open_ratio(slot, 1.0f);
  world.now = 10;
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests().size(), 11u);
}

// The model hash of a model info is read once per call: the game may change it at any time, so
// no call takes it from an earlier one.
TEST(ReadCount, EntitiesOfOneModelInfoReadItsHashOncePerCall) {
  DoorWorld world;
  world.settings.max_doors = 10;
  for (std::uint32_t n = 0; n < 20; ++n) {
    world.game.add_entity(door_entity(static_cast<float>(n % 5), 0, 0, {}, door_model, 7));
  }
  const std::size_t door_reads = 2 * 10;
  // The fixed reads, one chunk and its flag words now, a model identity per entity, the model
  // hash once, and the doors. The third call ends the pass with no live slot left to read, and
  // the fourth begins the next.
  for (const std::size_t reads : {5u + 2u + 10u + 1u + door_reads, 4u + 2u + 10u + 1u + door_reads,
                                  std::size_t{4}, 5u + 2u + 10u + 1u + door_reads}) {
    world.memory.forget_requests();
    world.scan();
    EXPECT_EQ(world.memory.requests().size(), reads);
  }
  EXPECT_EQ(calls_of(world.game.calls(), &game::GameFunctions::get_model_info_by_id).size(), 30u);
}

// An attempt's game calls change the door's objects: the call's reads read both again when
// next asked for. A door left alone changes nothing, and the call's blocks serve it again.
TEST(ReadCount, AnAttemptMakesTheCallReadTheDoorsObjectsAgain) {
  DoorWorld world;
  const standin::DoorSpec stuck{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1000}};
  const std::uint32_t shut = world.game.add_entity(door_entity(1.0f, 0, 0, stuck));
  const std::uint32_t open =
      world.game.add_entity(door_entity(2.0f, 0, 0, standin::DoorSpec{.open_ratio = 1.0f}));
  world.block_reads = true;
  doors::ScanCall call = world.call();
  const auto handle_twice = [&](std::uint32_t slot) {
    world.handle(slot, call);
    world.memory.forget_requests();
    world.handle(slot, call);
  };
  // An object that the heap put across the end of an aligned block is read alone every time.
  const auto reads_again_when_left_alone = [](std::uint64_t object, std::uint64_t size) {
    return object / game::read_block_bytes == (object + size - 1) / game::read_block_bytes ? 0u
                                                                                           : 1u;
  };
  handle_twice(open);
  EXPECT_EQ(world.memory.requests_touching(world.game.door_component_address(open)),
            reads_again_when_left_alone(world.game.door_component_address(open),
                                        standin::game_layout::objects.door_component.size));
  EXPECT_EQ(world.memory.requests_touching(world.game.lock_object_address(open)),
            reads_again_when_left_alone(world.game.lock_object_address(open),
                                        standin::game_layout::objects.lock_object.size));

  handle_twice(shut);
  ASSERT_EQ(world.game.open_requests(shut), 1);
  EXPECT_EQ(world.memory.requests_touching(world.game.door_component_address(shut)), 1u);
  EXPECT_EQ(world.memory.requests_touching(world.game.lock_object_address(shut)), 1u);
}

// The crowded scene with block reads, as the plug-in's interval tick makes them: the gate and
// the pool pointer share one read of the image, and the whole pass, two calls, stays within 60
// reads in place of the 443 it costs read by read.
TEST(ReadCountBlocks, TheCrowdedScenesPassCostsTheBlocksItTouches) {
  DoorWorld world(standin::GameOptions{.pool = {256, 0x100, 1}});
  place_crowd(world.game, 200, 8);
  const std::uint64_t image = world.image_base();
  const auto image_reads = [&world, image] {
    std::size_t reads = 0;
    for (const RecordingReader::Request& request : world.memory.requests()) {
      if (request.address >= image && request.address < image + 0x10000000) ++reads;
    }
    return reads;
  };
  world.block_reads = true;
  ASSERT_TRUE(world.interval_call());
  // Gate word, gate bytes 1 and 2, gate bytes 3 and 4 with the pool pointer, focus pointer.
  EXPECT_EQ(image_reads(), 5u);
  ASSERT_EQ(resume_slot(world.scan_state), 208u);
  const std::size_t first_call = world.memory.requests().size();
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(resume_slot(world.scan_state), 0u);
  // The focus pointer and the pool pointer from the image, and the blocks of the focus position
  // and of the pool descriptor, which the heap may have put into one block: the position is
  // read first, and its block is its aligned block clipped to the region the system gives for
  // its address (Windows gives the region from the address's page on).
  const std::uint64_t position =
      world.game.focus_object_address() + world.functions().build().focus_object.position;
  const platform::MemoryRegion region = game::process_regions().region_at(position).value();
  const std::uint64_t aligned = position & ~(game::read_block_bytes - 1);
  const std::uint64_t block_first = std::max(aligned, region.base);
  const std::uint64_t block_end =
      std::min(aligned + game::read_block_bytes, region.base + region.size);
  const std::uint64_t descriptor = world.game.pool_descriptor_address();
  const std::size_t heap_blocks =
      descriptor >= block_first &&
              descriptor + world.functions().build().object_pool.read_bytes() <= block_end
          ? 1
          : 2;
  EXPECT_EQ(image_reads(), 2u);
  EXPECT_EQ(world.memory.requests().size(), 2 + heap_blocks);
  EXPECT_LE(first_call + 2 + heap_blocks, 60u);
  EXPECT_EQ(calls_of(world.game.calls(), &game::GameFunctions::door_set_open_ratio).size(), 8u);
}

// Only the first read of each kind fails; what follows is read field by field, as a failed
// combined read asks for, and costs the reads it names.
struct FallbackCase {
  const char* what;
  // The address refused, given the pool descriptor and the entity's model record.
  std::uint64_t (*refused)(std::uint64_t descriptor, std::uint64_t record);
  std::size_t reads;
};
void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.what; }

class ReadCountFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ReadCountFallback, ACombinedReadThatFailsIsFollowedByOneReadPerField) {
  const FallbackCase& c = GetParam();
  DoorWorld world;
  world.settings.probe = true;
  const std::uint32_t slot = world.game.add_entity(door_entity(1.0f));
  const std::uint64_t record = *game::guarded_read<std::uint64_t>(
      world.game.entity_address(slot) + 0x20, game::process_reader());
  world.memory.refuse(c.refused(world.game.pool_descriptor_address(), record));
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests().size(), c.reads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCountFallback,
    ::testing::Values(
        // Probing reads the component's type byte once more.
        FallbackCase{"nothing_refused",
                     [](std::uint64_t, std::uint64_t) { return std::uint64_t{0}; }, 12},
        // The descriptor's five fields alone; the pool looks invalid and is not walked.
        FallbackCase{"descriptor_count", [](std::uint64_t d, std::uint64_t) { return d + 0x0C; },
                     3 + 1 + 5},
        // The model id alone, then the direct hash alone (which fails and shows as 0).
        FallbackCase{"direct_hash", [](std::uint64_t, std::uint64_t r) { return r + 0x64; },
                     12 + 2},
        // The model id alone fails: the entity is skipped.
        FallbackCase{"model_id", [](std::uint64_t, std::uint64_t r) { return r + 0x5C; },
                     5 + 2 + 2}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace ravelhatch::testing
