// The object pool walk with the stand-in game: the focus position and the pool descriptor, the
// per-slot tests, probing and matching, the limit on doors, and the chunked, time-bounded pass.

#include "doors/pool_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "door_world.hpp"
#include "doors/slice.hpp"
#include "game/guarded_read.hpp"
#include "standin/game_layout.hpp"
#include "support/pool_line.hpp"

namespace ravelhatch::testing {
namespace {

using namespace std::chrono_literals;
using game::GameFunction;
using game::GameFunctions;
using host::line;
using host::MessageId;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::string found_line_start(const standin::StandInGame& game, std::uint32_t slot) {
  return message_start(MessageId::door_found) + hex_text(game.entity_address(slot));
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

TEST(PoolWalk, HandsTheEntitiesInRangeWithAConfiguredModelToTheDoorPolicy) {
  DoorWorld world;
  standin::StandInGame& game = world.game;
  const std::uint32_t shut = game.add_entity(door_entity(3.0f));
  const std::uint32_t open = game.add_entity(
      door_entity(0, -4.0f, 0, standin::DoorSpec{.open_ratio = 1.0f}, other_door_model, 2));
  game.add_entity(door_entity(10.5f));
  game.add_entity(door_entity(1.0f, 0, 0, {}, unlisted_model, 3));

  world.scan();
  const std::vector<std::string> messages = world.messages();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0], pool_line(game).text);
  EXPECT_EQ(messages[1], door_found_line(game, shut, door_model, "3.00").text);
  EXPECT_EQ(
      messages[2],
      line<MessageId::door_opening>(hex_text(game.entity_address(shut)), "0.000", "1", "0").text);
  EXPECT_EQ(messages[3], door_found_line(game, open, other_door_model, "4.00").text);
  EXPECT_EQ(messages[4], door_fully_open_line(game.entity_address(open), "1.000").text);
  // Only the shut door is changed, and the entity out of range is not even looked up.
  for (const standin::GameCall& call : door_changes(game.calls())) {
    EXPECT_EQ(std::get<std::uint64_t>(call.arguments[0]),
              call.function == &GameFunctions::door_comp_swing_away
                  ? game.door_component_address(shut)
                  : game.lock_object_address(shut));
  }
  EXPECT_EQ(calls_of(game.calls(), &GameFunctions::get_model_info_by_id).size(), 3u);
  EXPECT_EQ(resume_slot(world.scan_state), 0u);

  // The pool line comes once per state.
  world.log.clear();
  world.now = 10;
  world.scan();
  EXPECT_EQ(world.messages().at(0), door_fully_open_line(game.entity_address(shut), "1.000").text);
}

struct NoScanCase {
  const char* what;
  void (*arrange)(DoorWorld&);
};
void PrintTo(const NoScanCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkWithoutAWorld : public ::testing::TestWithParam<NoScanCase> {};

TEST_P(PoolWalkWithoutAWorld, ReturnsWithoutAWordOrACall) {
  DoorWorld world;
  world.game.add_entity(door_entity(1.0f));
  GetParam().arrange(world);
  world.scan();
  EXPECT_TRUE(world.messages().empty());
  EXPECT_TRUE(world.game.calls().empty());
  EXPECT_FALSE(world.scan_state.walk.pool_reported);
  EXPECT_TRUE(world.scan_state.walk.pass.snapshot().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWalkWithoutAWorld,
    ::testing::Values(NoScanCase{"focus_pointer_zero",
                                 [](DoorWorld& w) { w.game.set_focus_pointer(0); }},
                      NoScanCase{"focus_pointer_at_the_low_limit",
                                 [](DoorWorld& w) { w.game.set_focus_pointer(0x10000); }},
                      NoScanCase{"focus_pointer_unreadable",
                                 [](DoorWorld& w) {
                                   w.memory.refuse(w.image_base() +
                                                   standin::game_layout::focus_object_pointer_rva);
                                 }},
                      NoScanCase{"focus_position_unreadable",
                                 [](DoorWorld& w) {
                                   w.memory.refuse(
                                       w.game.focus_object_address() +
                                       standin::game_layout::objects.focus_object.position + 15);
                                 }},
                      NoScanCase{"focus_position_nan",
                                 [](DoorWorld& w) {
                                   w.game.place_focus({nan, 0, 0, 0, 0});
                                 }},
                      NoScanCase{"focus_position_too_far",
                                 [](DoorWorld& w) {
                                   w.game.place_focus({0, 0, 0, 0, 31250});
                                 }},
                      NoScanCase{"pool_pointer_at_the_low_limit",
                                 [](DoorWorld& w) { w.game.set_pool_pointer(0x10000); }},
                      NoScanCase{"pool_pointer_unreadable",
                                 [](DoorWorld& w) {
                                   w.memory.refuse(w.image_base() +
                                                   standin::game_layout::object_pool_pointer_rva);
                                 }}),
    [](const auto& test) { return std::string(test.param.what); });

struct PoolCase {
  const char* what;
  standin::PoolShape shape;
  standin::PoolDescriptorOverride descriptor;
  // The element size and the count as the warning shows them, or empty for a valid pool.
  std::string shown_elem;
  std::string shown_count;
};
void PrintTo(const PoolCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkValidity : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolWalkValidity, AnInvalidPoolIsReportedOnceAndNotWalked) {
  const PoolCase& c = GetParam();
  DoorWorld world(standin::GameOptions{.pool = c.shape});
  world.game.place_entity(c.shape.count - 1, door_entity(1.0f));
  world.game.override_pool_descriptor(c.descriptor);
  world.scan();
  world.scan();
  const std::vector<standin::LoggedLine> lines = world.log.lines();
  ASSERT_FALSE(lines.empty());
  if (c.shown_elem.empty()) {
    EXPECT_EQ(lines[0], logged(pool_line(world.game)));
    EXPECT_EQ(door_comp_ids(world.game.calls()).size(), 2u);
    return;
  }
  const std::string data = hex_text(c.descriptor.data.value_or(world.game.entity_address(0)));
  const std::string flags = hex_text(c.descriptor.flags.value_or(flags_address(world.game)));
  EXPECT_EQ(lines, (std::vector<standin::LoggedLine>{logged(
                       line<MessageId::pool_invalid>(data, c.shown_elem, c.shown_count, flags))}));
  EXPECT_TRUE(world.game.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWalkValidity,
    ::testing::Values(PoolCase{"smallest", {64, 160, 1}, {}, "", ""},
                      PoolCase{"largest_elem", {64, 16384, 1}, {}, "", ""},
                      PoolCase{"largest_count", {32768, 160, 1}, {}, "", ""},
                      PoolCase{"data_low", {}, {.data = 0xFFFF}, "0x100", "0x40"},
                      PoolCase{"flags_low", {}, {.flags = 0xFFFF}, "0x100", "0x40"},
                      PoolCase{"elem_too_small", {}, {.elem = 159}, "0x9f", "0x40"},
                      PoolCase{"elem_too_large", {}, {.elem = 16385}, "0x4001", "0x40"},
                      PoolCase{"count_too_small", {}, {.count = 63}, "0x100", "0x3f"},
                      PoolCase{"count_too_large", {}, {.count = 32769}, "0x100", "0x8001"}),
    [](const auto& test) { return std::string(test.param.what); });

// A shutdown that begins during a scan ends it before its next game call and at its next test of
// the slice, the pass left under way; one that began before the scan lets it call the game not
// at all.
TEST(PoolWalk, AShutdownEndsTheScanBeforeItsNextGameCall) {
  for (const bool before_the_scan : {true, false}) {
    DoorWorld world;
    for (float x : {1.0f, 2.0f, 3.0f}) world.game.add_entity(door_entity(x));
    world.stop_requested.store(before_the_scan);
    world.game.on_call([&](GameFunction) { world.stop_requested.store(true); });
    world.scan();
    world.game.on_call({});
    EXPECT_EQ(world.game.calls().size(), before_the_scan ? 0u : 1u) << before_the_scan;
    EXPECT_TRUE(world.scan_state.pass_under_way()) << before_the_scan;
    const std::vector<std::string> messages = world.messages();
    EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](const std::string& message) {
      return starts_with(message, message_start(MessageId::door_found));
    })) << before_the_scan;
  }
}

TEST(PoolWalk, AnUnreadableDescriptorFieldCountsAsZero) {
  DoorWorld world;
  world.memory.refuse(
      world.game.pool_descriptor_address() + standin::game_layout::objects.object_pool.count, 4);
  world.scan();
  EXPECT_EQ(world.messages(),
            (std::vector<std::string>{
                line<MessageId::pool_invalid>(hex_text(world.game.entity_address(0)), "0x100",
                                              "0x0", hex_text(flags_address(world.game)))
                    .text}));
}

TEST(PoolWalk, APoolInvalidFirstAndValidLaterLeavesOnlyTheWarning) {
  DoorWorld world;
  const std::uint32_t slot = world.game.add_entity(door_entity(1.0f));
  world.game.override_pool_descriptor({.count = 63});
  world.scan();
  world.game.override_pool_descriptor({});
  world.scan();
  const std::vector<standin::LoggedLine> lines = world.log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            logged(line<MessageId::pool_invalid>(hex_text(world.game.entity_address(0)), "0x100",
                                                 "0x3f", hex_text(flags_address(world.game)))));
  EXPECT_EQ(lines[1], logged(door_found_line(world.game, slot, door_model, "1.00")));
  EXPECT_EQ(lines[2], logged(door_opening_line(world.game.entity_address(slot), "0.000", 1)));
}

TEST(PoolWalk, FlagWordsThatCannotBeReadEndTheScanUntilTheyCan) {
  DoorWorld world;
  world.game.add_entity(door_entity(1.0f));
  world.memory.refuse(flags_address(world.game) + 60);
  world.scan();
  EXPECT_TRUE(world.messages().empty());
  EXPECT_TRUE(world.game.calls().empty());
  world.memory.refuse_nothing();
  world.scan();
  ASSERT_EQ(world.messages().size(), 3u);
  EXPECT_EQ(world.messages()[0], pool_line(world.game).text);
}

struct LiveCase {
  const char* what;
  std::uint32_t mask;
  std::uint32_t flag_word;
  bool live;
};
void PrintTo(const LiveCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkLiveness : public ::testing::TestWithParam<LiveCase> {};

TEST_P(PoolWalkLiveness, ASlotIsLiveWhenItsFlagWordHasEveryBitOfTheMask) {
  const LiveCase& c = GetParam();
  DoorWorld world(standin::GameOptions{.pool = {64, 0x100, c.mask}});
  const std::uint32_t slot = world.game.add_entity(door_entity(1.0f));
  world.game.set_slot_flags(slot, c.flag_word);
  world.scan();
  EXPECT_EQ(door_comp_ids(world.game.calls()).size(), c.live ? 1u : 0u);
  // Every other slot holds a first word of 0: even with a mask of 0 none of them is looked at.
  EXPECT_EQ(calls_of(world.game.calls(), &GameFunctions::get_model_info_by_id).size(),
            c.live ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PoolWalkLiveness,
                         ::testing::Values(LiveCase{"mask_one_set", 1, 1, true},
                                           LiveCase{"mask_one_clear", 1, 0, false},
                                           LiveCase{"mask_zero", 0, 0, true},
                                           LiveCase{"mask_partly_set", 5, 4, false},
                                           LiveCase{"mask_set_and_more", 5, 7, true}),
                         [](const auto& test) { return std::string(test.param.what); });

struct SlotCase {
  const char* what;
  standin::EntitySpec entity;
  float radius;
  bool handled;
  bool model_looked_up;
};
void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.what; }

standin::EntitySpec with_first_word(std::uint64_t word) {
  standin::EntitySpec spec = door_entity(1.0f);
  spec.first_word = word;
  return spec;
}
standin::EntitySpec at_cell_position(const standin::CellPosition& position) {
  standin::EntitySpec spec = door_entity(0);
  spec.position = position;
  return spec;
}
standin::EntitySpec without_model_record() {
  standin::EntitySpec spec = door_entity(1.0f);
  spec.has_model_record = false;
  return spec;
}
standin::EntitySpec without_model_info() {
  standin::EntitySpec spec = door_entity(1.0f);
  spec.model_hash.reset();
  return spec;
}

class PoolWalkSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(PoolWalkSlot, PassesItsTestsInOrderOrIsSkippedQuietly) {
  const SlotCase& c = GetParam();
  DoorWorld world;
  world.settings.radius = c.radius;
  world.settings.probe = true;
  world.game.add_entity(c.entity);
  world.scan();
  EXPECT_EQ(door_comp_ids(world.game.calls()).size(), c.handled ? 2u : 0u);
  EXPECT_EQ(calls_of(world.game.calls(), &GameFunctions::get_model_info_by_id).size(),
            c.model_looked_up ? 1u : 0u);
  // The pool line, then a probe line, the found line and the opening line for a handled entity.
  EXPECT_EQ(world.messages().size(), c.handled ? 4u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWalkSlot,
    ::testing::Values(
        SlotCase{"in_range", door_entity(3.0f, 4.0f), 10.0f, true, true},
        SlotCase{"exactly_at_radius", door_entity(6.0f, 8.0f), 10.0f, true, true},
        SlotCase{"exactly_at_radius_in_z", door_entity(0, 0, -10.0f), 10.0f, true, true},
        SlotCase{"just_beyond_radius", door_entity(6.0f, 8.001f), 10.0f, false, false},
        SlotCase{"beyond_radius_in_z", door_entity(0, 0, 10.5f), 10.0f, false, false},
        SlotCase{"cell_minus_one_at_radius", at_cell_position({31.5f, 0, 0, -1, 0}), 0.5f, true,
                 true},
        SlotCase{"cell_minus_one_beyond_radius", at_cell_position({31.5f, 0, 0, -1, 0}), 0.49f,
                 false, false},
        SlotCase{"position_nan", at_cell_position({nan, 0, 0, 0, 0}), 200.0f, false, false},
        SlotCase{"first_word_zero", with_first_word(0), 10.0f, false, false},
        SlotCase{"first_word_at_the_low_limit", with_first_word(0x10000), 10.0f, false, false},
        SlotCase{"first_word_above_the_low_limit", with_first_word(0x10001), 10.0f, true, true},
        SlotCase{"no_model_record", without_model_record(), 10.0f, false, false},
        SlotCase{"no_model_info", without_model_info(), 10.0f, false, true}),
    [](const auto& test) { return std::string(test.param.what); });

std::string probe_line(const standin::StandInGame& game, std::uint32_t slot, std::uint64_t hash,
                       std::uint64_t direct, const std::string& dist, const std::string& component,
                       const std::string& type) {
  return line<MessageId::probe>(model_hash_text(hash), model_hash_text(direct),
                                hex_text(game.entity_address(slot)), dist, component, type)
      .text;
}

TEST(PoolWalkProbe, LogsEachModelOnceWhetherConfiguredOrNot) {
  DoorWorld world;
  world.settings.probe = true;
  standin::StandInGame& game = world.game;
  const std::uint32_t first = game.add_entity(door_entity(3.0f));
  const std::uint32_t second = game.add_entity(door_entity(0, 4.0f));
  standin::EntitySpec stranger = door_entity(0, 0, 2.5f, {}, unlisted_model, 3);
  stranger.door.reset();
  stranger.door_component_id = 0x55;
  const std::uint32_t third = game.add_entity(stranger);

  world.scan();
  const std::vector<std::string> messages = world.messages();
  ASSERT_EQ(messages.size(), 7u);
  EXPECT_EQ(messages[1], probe_line(game, first, door_model, door_model ^ 0xd1, "3.00",
                                    hex_text(game.door_component_address(first)), "3"));
  EXPECT_TRUE(starts_with(messages[2], found_line_start(game, first)));
  EXPECT_TRUE(starts_with(messages[4], found_line_start(game, second)));
  EXPECT_EQ(messages[6],
            probe_line(game, third, unlisted_model, unlisted_model ^ 0xd1, "2.50", "0x0", "-1"));
  EXPECT_EQ(
      door_comp_ids(game.calls()),
      (std::vector<std::uint32_t>{game.door_component_id(first), game.door_component_id(first),
                                  game.door_component_id(second), 0x55}));
  EXPECT_EQ(world.scan_state.walk.probed_models,
            (std::vector<std::uint64_t>{door_model, unlisted_model}));
}

TEST(PoolWalkProbe, ADirectHashThatCannotBeReadShowsAsZero) {
  DoorWorld world;
  world.settings.probe = true;
  const std::uint32_t slot = world.game.add_entity(door_entity(1.0f));
  const std::uint64_t record = *game::guarded_read<std::uint64_t>(
      world.game.entity_address(slot) + standin::game_layout::objects.entity.model_record,
      game::process_reader());
  world.memory.refuse(record + standin::game_layout::objects.model_record.direct_hash, 8);
  world.scan();
  ASSERT_EQ(world.messages().size(), 4u);
  EXPECT_EQ(world.messages()[1],
            probe_line(world.game, slot, door_model, 0, "1.00",
                       hex_text(world.game.door_component_address(slot)), "3"));
}

TEST(PoolWalkProbe, StopsAfter256Models) {
  DoorWorld world(standin::GameOptions{.pool = {512, 0x100, 1}});
  world.settings.probe = true;
  for (std::uint32_t n = 0; n < 257; ++n) {
    standin::EntitySpec spec = door_entity(0, 0, 0, {}, 0x1000 + n, 100 + n);
    spec.door.reset();
    world.game.add_entity(spec);
  }
  world.scan();
  world.scan();
  const std::vector<std::string> messages = world.messages();
  ASSERT_EQ(messages.size(), 257u);
  EXPECT_TRUE(starts_with(messages[256], message_start(MessageId::probe) + "0x00000000000010ff "));
  EXPECT_EQ(world.scan_state.walk.probed_models.size(), 256u);
}

TEST(PoolWalk, WithoutProbeNoComponentIsAskedForAnUnconfiguredModel) {
  DoorWorld world;
  world.game.add_entity(door_entity(1.0f, 0, 0, {}, unlisted_model, 3));
  world.scan();
  EXPECT_TRUE(door_comp_ids(world.game.calls()).empty());
  EXPECT_EQ(world.messages().size(), 1u);
}

// With max_doors 1 and two doors in range: the first, then the second, then the rest of the
// pass, then the first again.
TEST(PoolWalk, MaxDoorsEndsTheCallAndTheNextGoesOnAfterTheLastSlotHandled) {
  DoorWorld world;
  world.settings.max_doors = 1;
  const standin::DoorSpec stuck{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1000}};
  world.game.place_entity(5, door_entity(1.0f, 0, 0, stuck));
  world.game.place_entity(2, door_entity(2.0f, 0, 0, stuck));
  const std::uint32_t first = world.game.door_component_id(2);
  const std::uint32_t second = world.game.door_component_id(5);
  struct Call {
    std::vector<std::uint32_t> handled;
    std::uint64_t cursor;
  };
  const std::vector<Call> expected{{{first}, 3}, {{second}, 6}, {{}, 0}, {{first}, 3}};
  double at = 0;
  for (const Call& call : expected) {
    world.now = at;
    at += 3;
    world.game.clear_calls();
    world.scan();
    EXPECT_EQ(door_comp_ids(world.game.calls()), call.handled);
    EXPECT_EQ(resume_slot(world.scan_state), call.cursor);
  }
  EXPECT_EQ(world.game.open_requests(2), 2);
  EXPECT_EQ(world.game.open_requests(5), 1);
}

TEST(PoolWalk, MaxDoorsReachedAtTheLastSlotCompletesThePass) {
  DoorWorld world;
  world.settings.max_doors = 1;
  world.game.place_entity(63, door_entity(1.0f));
  world.scan();
  EXPECT_EQ(world.game.open_requests(63), 1);
  EXPECT_EQ(resume_slot(world.scan_state), 0u);
}

TEST(PoolWalk, MaxDoorsCountsEntitiesThePolicyRejects) {
  DoorWorld world;
  world.settings.max_doors = 1;
  standin::EntitySpec not_a_door = door_entity(1.0f);
  not_a_door.door.reset();
  world.game.place_entity(0, not_a_door);
  world.game.place_entity(1, door_entity(1.0f));
  world.scan();
  EXPECT_EQ(world.messages().size(), 2u);  // the pool line and one warning
  EXPECT_EQ(world.game.open_requests(1), 0);
  // The door after it gets the next call.
  world.scan();
  EXPECT_EQ(world.messages().size(), 4u);
  EXPECT_EQ(world.game.open_requests(1), 1);
}

// Four chunks of 256 slots with a door in each.
class PoolWalkPass : public ::testing::Test {
 protected:
  PoolWalkPass() : world(standin::GameOptions{.pool = {1024, 0x100, 1}}) {
    for (std::uint32_t slot : {0u, 300u, 600u, 900u}) world.game.place_entity(slot, door_entity(1));
  }
  std::vector<std::uint32_t> ids_of(std::initializer_list<std::uint32_t> slots) const {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t slot : slots) ids.push_back(world.game.door_component_id(slot));
    return ids;
  }
  // The calls, game calls and flag reads of one scan.
  std::vector<std::uint32_t> scan_and_take_handled() {
    world.game.clear_calls();
    world.scan();
    return door_comp_ids(world.game.calls());
  }
  std::size_t flag_reads() const {
    return world.memory.requests_of(world.game.pool_shape().count * 4).size();
  }
  // The work a call's slice is spent on, from here on: each read of a chunk or of the pass's flag
  // words (the reads of 4 KiB and more) costs `large_read` of the clock, and each door handled
  // `door`, charged to its first game call. The reads of the call's fixed places cost nothing,
  // so that the slice is 1 ms.
  void charge(std::chrono::nanoseconds large_read, std::chrono::nanoseconds door) {
    world.memory.charge_reads_of(world.game.pool_shape().count * 4, world.clock, large_read);
    world.game.on_call([this, door](GameFunction function) {
      if (function == &GameFunctions::get_door_comp) world.clock.advance(door);
    });
  }
  // The first call of a pass takes the flag words (250 µs) and is at 1000 µs when it reaches the
  // slot at 300 (two chunks, one door), 1250 µs at the chunk at 512: it handles the doors at 0
  // and 300 and stops there.
  void charge_to_stop_at_the_third_chunk() { charge(250us, 250us); }
  void charge_nothing() { charge(0ns, 0ns); }

  DoorWorld world;
};

TEST_F(PoolWalkPass, RunsOutOfTimeAtAChunksStartAndResumesThere) {
  charge_to_stop_at_the_third_chunk();
  EXPECT_EQ(scan_and_take_handled(), ids_of({0, 300}));
  EXPECT_EQ(resume_slot(world.scan_state), 512u);
  EXPECT_EQ(flag_reads(), 1u);

  // A slot that turns live after the pass began is judged by the flag words of its start.
  world.game.place_entity(700, door_entity(1));
  EXPECT_EQ(scan_and_take_handled(), ids_of({600, 900}));
  EXPECT_EQ(resume_slot(world.scan_state), 0u);
  EXPECT_EQ(flag_reads(), 1u);

  // The pass was complete: the next scan starts a new one with new flag words.
  world.now = 10;
  EXPECT_EQ(scan_and_take_handled(), ids_of({0, 300}));
  EXPECT_EQ(flag_reads(), 2u);
}

TEST_F(PoolWalkPass, RunsOutOfTimeBeforeASlotInRangeAndResumesAtThatSlot) {
  charge(250us, 251us);  // the chunk at 256 starts 751 µs in, its slot 300 1001 µs in
  EXPECT_EQ(scan_and_take_handled(), ids_of({0}));
  EXPECT_EQ(resume_slot(world.scan_state), 300u);

  // Its chunk is read again from that slot, with the flag words of the pass's start.
  world.memory.forget_requests();
  charge_nothing();
  EXPECT_EQ(scan_and_take_handled(), ids_of({300, 600, 900}));
  const std::uint64_t data = world.game.entity_address(0);
  EXPECT_EQ(world.memory.requests_of(256 * 0x100),
            (std::vector<RecordingReader::Request>{{data + 300 * 0x100, 256 * 0x100},
                                                   {data + 556 * 0x100, 256 * 0x100}}));
  EXPECT_EQ(world.memory.requests_of(212 * 0x100),
            (std::vector<RecordingReader::Request>{{data + 812 * 0x100, 212 * 0x100}}));
  EXPECT_EQ(flag_reads(), 0u);
  EXPECT_EQ(resume_slot(world.scan_state), 0u);
}

// A slice is 1 ms from the call's start; once the call's fixed reads take more than half of
// that, it is twice what they took, and never more than 3 ms.
struct SliceLengthCase {
  const char* what;
  std::chrono::microseconds fixed_reads;
  std::chrono::microseconds length;
};
void PrintTo(const SliceLengthCase& c, std::ostream* out) { *out << c.what; }

class SliceLength : public ::testing::TestWithParam<SliceLengthCase> {};

TEST_P(SliceLength, FollowsWhatTheFixedReadsTook) {
  const SliceLengthCase& c = GetParam();
  standin::ManualClock clock;
  doors::Slice slice(clock, clock.now(), doors::StopRequest{});
  clock.advance(c.fixed_reads);
  slice.fixed_reads_done();
  slice.worked();
  clock.advance(c.length - c.fixed_reads);
  EXPECT_TRUE(slice.may_go_on());
  clock.advance(1ns);
  EXPECT_FALSE(slice.may_go_on());
}

INSTANTIATE_TEST_SUITE_P(Cases, SliceLength,
                         ::testing::Values(SliceLengthCase{"instant_fixed_reads", 0us, 1000us},
                                           SliceLengthCase{"half_the_slice", 500us, 1000us},
                                           SliceLengthCase{"over_half_the_slice", 700us, 1400us},
                                           SliceLengthCase{"half_the_longest", 1500us, 3000us},
                                           SliceLengthCase{"beyond_half_the_longest", 2000us,
                                                           3000us}),
                         [](const auto& test) { return std::string(test.param.what); });

struct BudgetCase {
  const char* what;
  // What a read of a chunk or of the flag words costs, and a door handled.
  std::chrono::microseconds large_read;
  std::chrono::microseconds door;
  std::vector<std::uint32_t> handled_slots;
  std::uint64_t cursor;
  bool under_way = true;
};
void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkBudget : public PoolWalkPass, public ::testing::WithParamInterface<BudgetCase> {};

// A pass's first call takes the flag words, then tests the slice before chunk 0, slot 0, chunk
// 256, slot 300, chunk 512, ...: with reads of 250 µs and doors of 250 µs that is at 250, 500,
// 750, 1000 and 1250 µs.
TEST_P(PoolWalkBudget, IsTestedBeforeEachChunkAndEachSlotInRange) {
  const BudgetCase& c = GetParam();
  charge(c.large_read, c.door);
  std::vector<std::uint32_t> ids;
  for (std::uint32_t slot : c.handled_slots) ids.push_back(world.game.door_component_id(slot));
  EXPECT_EQ(scan_and_take_handled(), ids);
  EXPECT_EQ(resume_slot(world.scan_state), c.cursor);
  EXPECT_EQ(world.scan_state.pass_under_way(), c.under_way);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWalkBudget,
    ::testing::Values(
        // Slot 300 at 3 x 250 + 250 µs.
        BudgetCase{"exactly_the_slice_at_a_slot_goes_on", 250us, 250us, {0, 300}, 512},
        BudgetCase{"over_the_slice_at_a_slot_stops_there", 250us, 251us, {0}, 300},
        // Chunk 256 at 2 x 250 + 500 µs.
        BudgetCase{"exactly_the_slice_at_a_chunk_goes_on", 250us, 500us, {0}, 300},
        BudgetCase{"over_the_slice_at_a_chunk_stops_there", 250us, 501us, {0}, 256},
        // The flag words are the call's unit of work: the slice may stop it after them.
        BudgetCase{"over_the_slice_after_the_flag_words_stops_before_a_chunk", 2000us, 0us, {}, 0},
        BudgetCase{"work_that_costs_nothing_walks_the_whole_pass",
                   0us,
                   0us,
                   {0, 300, 600, 900},
                   0,
                   false}),
    [](const auto& test) { return std::string(test.param.what); });

// However slow the work, every call does one unit of it before the slice may stop it: the first
// takes the flag words, each one after reads a chunk and examines its slot within the radius, and
// the pass moves on at every call.
TEST_F(PoolWalkPass, EveryCallMovesThePassOnHoweverSlowItsWork) {
  charge(2ms, 2ms);
  struct Call {
    std::vector<std::uint32_t> handled;
    std::uint64_t cursor;
  };
  const std::vector<Call> expected{
      {{}, 0}, {ids_of({0}), 256}, {ids_of({300}), 512}, {ids_of({600}), 768}, {ids_of({900}), 0}};
  for (const Call& call : expected) {
    EXPECT_EQ(scan_and_take_handled(), call.handled);
    EXPECT_EQ(resume_slot(world.scan_state), call.cursor);
  }
  EXPECT_FALSE(world.scan_state.pass_under_way());
  EXPECT_EQ(flag_reads(), 1u);
}

// A clock that goes back by an hour inside a call, at its first game call, ends the call as a
// spent slice does: the unit of work under way (the first door in range) is done, and the call
// makes the game calls of that one door only, where a clock standing still walks the whole pass
// in one call; the next call goes on where it stopped.
TEST_F(PoolWalkPass, AClockThatGoesBackEndsTheCallAfterItsUnitOfWork) {
  bool went_back = false;
  world.game.on_call([&](GameFunction) {
    if (!std::exchange(went_back, true)) world.clock.advance(-1h);
  });
  EXPECT_EQ(scan_and_take_handled(), ids_of({0}));
  world.game.on_call({});
  EXPECT_EQ(calls_of(world.game.calls(), &GameFunctions::get_model_info_by_id).size(), 1u);
  EXPECT_EQ(resume_slot(world.scan_state), 256u);
  // The clock goes forward again from where it went back to: the pass goes on.
  EXPECT_EQ(scan_and_take_handled(), ids_of({300, 600, 900}));
  EXPECT_FALSE(world.scan_state.pass_under_way());
}

// A slot the game frees while a pass is under way (its flag word cleared, its bytes left) gets
// no game call from the rest of the pass: each call reads the flag words of the chunks it
// walks as they are now.
TEST_F(PoolWalkPass, ASlotFreedDuringThePassGetsNoGameCall) {
  charge_to_stop_at_the_third_chunk();
  ASSERT_EQ(scan_and_take_handled(), ids_of({0, 300}));
  world.game.set_slot_flags(600, 0);
  charge_nothing();
  world.game.clear_calls();
  world.scan();
  EXPECT_EQ(door_comp_ids(world.game.calls()), ids_of({900}));
  // Not even its model is looked up.
  EXPECT_EQ(calls_of(world.game.calls(), &GameFunctions::get_model_info_by_id).size(), 1u);
  EXPECT_FALSE(world.scan_state.pass_under_way());
}

// A model's hash is read again by every call: once the game has changed it, the rest of the
// pass matches the new one.
TEST_F(PoolWalkPass, AModelsHashIsReadAgainByEveryCall) {
  charge_to_stop_at_the_third_chunk();
  ASSERT_EQ(scan_and_take_handled(), ids_of({0, 300}));
  world.game.set_model_info(1, unlisted_model);
  charge_nothing();
  EXPECT_TRUE(scan_and_take_handled().empty());
  EXPECT_FALSE(world.scan_state.pass_under_way());
}

// A pass holds the descriptor it began with: a call that reads any other one begins a new pass,
// with new flag words, from slot 0.
struct DescriptorChangeCase {
  const char* what;
  standin::PoolDescriptorOverride change;
};
void PrintTo(const DescriptorChangeCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkDescriptorChange : public PoolWalkPass,
                                 public ::testing::WithParamInterface<DescriptorChangeCase> {};

TEST_P(PoolWalkDescriptorChange, BeginsANewPass) {
  charge_to_stop_at_the_third_chunk();
  ASSERT_EQ(scan_and_take_handled(), ids_of({0, 300}));
  ASSERT_EQ(world.scan_state.walk.pass.cursor(), 512u);
  world.game.override_pool_descriptor(GetParam().change);
  charge_nothing();
  world.now = 10;
  scan_and_take_handled();
  EXPECT_EQ(flag_reads(), 2u);
  EXPECT_EQ(world.scan_state.walk.pass.flags_taken(), world.scan_state.walk.pass.pool().count);
}

INSTANTIATE_TEST_SUITE_P(Cases, PoolWalkDescriptorChange,
                         ::testing::Values(DescriptorChangeCase{"mask", {.mask = 3}},
                                           DescriptorChangeCase{"elem", {.elem = 0x200}},
                                           DescriptorChangeCase{"data", {.data = 0x7000'0000}}),
                         [](const auto& test) { return std::string(test.param.what); });

// The flag words of a large pool are taken over the pass's first calls, one piece of 64 KiB
// per unit of work, when the slice runs out between them.
TEST(PoolWalkFlagWords, AreTakenOverTheFirstCallsOfAPassWhenTheSliceRunsOut) {
  DoorWorld world(standin::GameOptions{.pool = {32768, 0xA0, 1}});
  world.game.place_entity(20000, door_entity(1));
  world.memory.charge_reads_of(0x10000, world.clock, 1500us);
  const std::uint64_t flags = flags_address(world.game);
  world.scan();
  EXPECT_EQ(world.memory.requests_of(0x10000),
            (std::vector<RecordingReader::Request>{{flags, 0x10000}}));
  EXPECT_EQ(world.scan_state.walk.pass.flags_taken(), 16384u);
  EXPECT_TRUE(world.messages().empty()) << "the pool line waits for the whole snapshot";
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests_of(0x10000),
            (std::vector<RecordingReader::Request>{{flags + 0x10000, 0x10000}}));
  EXPECT_TRUE(world.scan_state.walk.pass.snapshot_complete());
  EXPECT_EQ(world.game.open_requests(20000), 0);
  world.scan();
  EXPECT_EQ(world.game.open_requests(20000), 1);
  EXPECT_FALSE(world.scan_state.pass_under_way());
}

TEST_F(PoolWalkPass, ACursorBeyondASmallerNewCountRestartsThePassAtSlotZero) {
  world.settings.max_doors = 3;
  scan_and_take_handled();
  ASSERT_EQ(resume_slot(world.scan_state), 601u);

  world.game.set_pool_shape({512, 0x100, 1});
  world.memory.forget_requests();
  world.now = 10;
  EXPECT_EQ(scan_and_take_handled(), ids_of({0, 300}));
  EXPECT_EQ(resume_slot(world.scan_state), 0u);
  EXPECT_EQ(flag_reads(), 1u);
  EXPECT_EQ(world.scan_state.walk.pass.snapshot().size(), 512u);
}

TEST(PoolWalkChunks, EachChunkWithALiveSlotIsReadOnceAndTheLastOneIsShorter) {
  DoorWorld world(standin::GameOptions{.pool = {300, 0x100, 1}});
  world.game.place_entity(299, door_entity(1));
  const std::uint64_t data = world.game.entity_address(0);
  world.scan();
  // The first chunk has no live slot and is not read; the last one has 44 slots.
  EXPECT_TRUE(world.memory.requests_of(256 * 0x100).empty());
  EXPECT_EQ(world.memory.requests_of(44 * 0x100),
            (std::vector<RecordingReader::Request>{{data + 256 * 0x100, 44 * 0x100}}));
  EXPECT_EQ(door_comp_ids(world.game.calls()).size(), 1u);

  world.game.place_entity(10, door_entity(2));
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests_of(256 * 0x100),
            (std::vector<RecordingReader::Request>{{data, 256 * 0x100}}));
  EXPECT_EQ(world.memory.requests_of(44 * 0x100).size(), 1u);
}

TEST(PoolWalkChunks, AChunkThatCannotBeReadIsSkippedAndTheNextOneWalked) {
  DoorWorld world(standin::GameOptions{.pool = {512, 0x100, 1}});
  world.game.place_entity(10, door_entity(1));
  world.game.place_entity(300, door_entity(1));
  world.memory.refuse(world.game.entity_address(200));
  world.scan();
  EXPECT_EQ(door_comp_ids(world.game.calls()),
            (std::vector<std::uint32_t>{world.game.door_component_id(300)}));
  EXPECT_EQ(resume_slot(world.scan_state), 0u);
}

// However long a chunk read takes, every call examines the first slot within the radius after
// the place where it began before the slice may stop it: the cursor moves on at every call and
// each door is handled once. The first call's flag words count as its unit of work.
struct SlowChunkCase {
  const char* what;
  std::uint64_t chunk_read_us;
  std::vector<std::uint64_t> cursors;
};
void PrintTo(const SlowChunkCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkSlowChunks : public ::testing::TestWithParam<SlowChunkCase> {};

// Elements of 16 KiB make chunks of four slots, each read with one read of 64 KiB.
TEST_P(PoolWalkSlowChunks, EveryCallMovesTheCursorOnAndHandlesTheDoorsItReaches) {
  const SlowChunkCase& c = GetParam();
  DoorWorld world(standin::GameOptions{.pool = {512, 0x4000, 1}});
  const std::vector<std::uint32_t> doors{3, 200, 400};
  for (std::uint32_t slot : doors) world.game.place_entity(slot, door_entity(1));
  world.memory.charge_reads_of(0x10000, world.clock, std::chrono::microseconds(c.chunk_read_us));

  std::vector<std::uint64_t> cursors;
  cursors.reserve(c.cursors.size());
  std::vector<std::uint32_t> handled;
  for (std::size_t call = 0; call < c.cursors.size(); ++call) {
    world.game.clear_calls();
    world.scan();
    cursors.push_back(resume_slot(world.scan_state));
    const std::vector<std::uint32_t> ids = door_comp_ids(world.game.calls());
    handled.insert(handled.end(), ids.begin(), ids.end());
  }
  EXPECT_EQ(cursors, c.cursors);
  EXPECT_EQ(handled, (std::vector<std::uint32_t>{world.game.door_component_id(3),
                                                 world.game.door_component_id(200),
                                                 world.game.door_component_id(400)}));
  for (std::uint32_t slot : doors) EXPECT_EQ(world.game.open_requests(slot), 1) << slot;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWalkSlowChunks,
    ::testing::Values(SlowChunkCase{"under_the_slice", 900, {200, 400, 0}},
                      SlowChunkCase{"most_of_three_slices", 2900, {3, 199, 399, 0}},
                      SlowChunkCase{"just_over_three_slices", 3001, {3, 199, 399, 0}},
                      SlowChunkCase{"six_slices", 6000, {3, 199, 399, 0}}),
    [](const auto& test) { return std::string(test.param.what); });

// Valid pool shapes with every read of 16 KiB or more taking three slices: every call moves the
// pass on, in the flag words it has taken or in the slot it goes on with, and the doors in the
// middle and at the end of the pool are handled once each within the calls that take the flag
// words and three more.
struct ShapeCase {
  const char* what;
  standin::PoolShape pool;
};
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkSlowShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PoolWalkSlowShapes, NoShapeStallsTheWalk) {
  const standin::PoolShape pool = GetParam().pool;
  DoorWorld world(standin::GameOptions{.pool = pool});
  const std::uint32_t middle = pool.count / 2;
  const std::uint32_t last = pool.count - 1;
  world.game.place_entity(middle, door_entity(1));
  world.game.place_entity(last, door_entity(1));
  world.memory.charge_reads_of(0x4000, world.clock, 3001us);
  const std::uint64_t flag_pieces = (std::uint64_t{pool.count} * 4 + 0xFFFF) / 0x10000;
  std::pair<std::uint64_t, std::uint64_t> moved{0, 0};
  std::uint64_t calls = 0;
  do {
    world.scan();
    ++calls;
    const std::pair<std::uint64_t, std::uint64_t> now{world.scan_state.walk.pass.flags_taken(),
                                                      world.scan_state.walk.pass.cursor()};
    if (world.scan_state.pass_under_way()) {
      EXPECT_GT(now, moved) << "call " << calls;
    }
    moved = now;
  } while (world.scan_state.pass_under_way() && calls < flag_pieces + 3);
  EXPECT_FALSE(world.scan_state.pass_under_way());
  EXPECT_EQ(world.game.open_requests(middle), 1);
  EXPECT_EQ(world.game.open_requests(last), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWalkSlowShapes,
    ::testing::Values(ShapeCase{"smallest_elements_fewest_slots", {64, 0xA0, 1}},
                      ShapeCase{"smallest_elements_most_slots", {32768, 0xA0, 1}},
                      ShapeCase{"largest_elements_fewest_slots", {64, 0x4000, 1}},
                      ShapeCase{"largest_elements_2048_slots", {2048, 0x4000, 1}},
                      ShapeCase{"eight_kib_elements_4096_slots", {4096, 0x2000, 1}}),
    [](const auto& test) { return std::string(test.param.what); });

// A chunk holds as many elements as fit 64 KiB, at least one and at most 256.
struct ChunkSizeCase {
  const char* what;
  standin::PoolShape pool;
  std::uint32_t live_slot;
  std::uint32_t chunk_start;
  std::uint32_t chunk_slots;
};
void PrintTo(const ChunkSizeCase& c, std::ostream* out) { *out << c.what; }

class PoolWalkChunkSize : public ::testing::TestWithParam<ChunkSizeCase> {};

TEST_P(PoolWalkChunkSize, IsBoundedByBytes) {
  const ChunkSizeCase& c = GetParam();
  DoorWorld world(standin::GameOptions{.pool = c.pool});
  world.game.place_entity(c.live_slot, door_entity(1));
  world.scan();
  const std::uint64_t data = world.game.entity_address(0);
  const std::size_t bytes = std::size_t{c.chunk_slots} * c.pool.elem;
  EXPECT_EQ(world.memory.requests_of(bytes),
            (std::vector<RecordingReader::Request>{
                {data + std::uint64_t{c.chunk_start} * c.pool.elem, bytes}}));
  EXPECT_EQ(world.game.open_requests(c.live_slot), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWalkChunkSize,
    ::testing::Values(ChunkSizeCase{"smallest_elements_256_slots", {512, 0xA0, 1}, 300, 256, 256},
                      ChunkSizeCase{"half_kib_elements_128_slots", {512, 0x200, 1}, 300, 256, 128},
                      ChunkSizeCase{"the_last_chunk_is_shorter", {300, 0x200, 1}, 299, 256, 44},
                      ChunkSizeCase{"four_kib_elements_16_slots", {64, 0x1000, 1}, 17, 16, 16},
                      ChunkSizeCase{"largest_elements_4_slots", {64, 0x4000, 1}, 9, 8, 4}),
    [](const auto& test) { return std::string(test.param.what); });

// The flag words of 32768 slots are 128 KiB: two reads of 64 KiB, and the pass needs both.
TEST(PoolWalkChunks, TheFlagWordsOfALargePoolAreReadInPiecesOfTheChunkBound) {
  DoorWorld world(standin::GameOptions{.pool = {32768, 0xA0, 1}});
  world.game.place_entity(20000, door_entity(1));
  const std::uint64_t flags = flags_address(world.game);
  world.memory.refuse(flags + 0x10000 + 0x40);
  world.scan();
  EXPECT_EQ(world.memory.requests_of(0x10000),
            (std::vector<RecordingReader::Request>{{flags, 0x10000}, {flags + 0x10000, 0x10000}}));
  EXPECT_TRUE(world.game.calls().empty());

  world.memory.refuse_nothing();
  world.memory.forget_requests();
  world.scan();
  EXPECT_EQ(world.memory.requests_of(0x10000).size(), 2u);
  EXPECT_EQ(world.game.open_requests(20000), 1);
}

}  // namespace
}  // namespace ravelhatch::testing
