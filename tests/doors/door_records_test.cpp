/*
 * Checks the per-door attempt counts and the gates that limit how often a door event passes.
 * Counts are stored and read back by door address, while a gate is keyed by door and event
 * together and is handed the time by its caller, so no test waits on a real clock. Each test
 * builds its own object, so no state carries over between tests.
 */
#include "doors/door_records.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace ravelhatch::doors {
namespace {

using namespace std::chrono_literals;
using vocab::Seconds;

constexpr std::uint64_t door_a = 0x7ff6'1000'0040;
constexpr std::uint64_t door_b = 0x7ff6'1000'0140;

TEST(DoorRecords, AttemptsOfAnUnknownDoorAreZeroAndCreateNothing) {
  DoorRecords records;
  EXPECT_EQ(records.attempts(door_a), 0u);
  // Reading must not insert: a lookup that added a zero entry would make this 1.
  EXPECT_EQ(records.size(), 0u);
}

TEST(DoorRecords, EachDoorKeepsItsOwnCountUntilRemoved) {
  DoorRecords records;
  records.store_attempts(door_a, 1);
  records.store_attempts(door_b, 4);
  records.store_attempts(door_a, 2);
  EXPECT_EQ(records.attempts(door_a), 2u);
  EXPECT_EQ(records.attempts(door_b), 4u);
  records.remove(door_a);
  // Removing a door that is already gone has no effect, on it or on door_b.
  records.remove(door_a);
  EXPECT_EQ(records.attempts(door_a), 0u);
  EXPECT_EQ(records.attempts(door_b), 4u);
}

TEST(DoorEvents, GateOncePassesOncePerDoorAndEvent) {
  DoorEvents events;
  EXPECT_TRUE(events.gate_once(door_a, DoorEvent::door_found, 0.0s));
  // Time does not reopen this gate, even 500 s on.
  EXPECT_FALSE(events.gate_once(door_a, DoorEvent::door_found, 500.0s));
  EXPECT_TRUE(events.gate_once(door_a, DoorEvent::missing_lock, 0.0s));
  EXPECT_TRUE(events.gate_once(door_b, DoorEvent::door_found, 0.0s));
}

struct GateEveryCase {
  // Becomes the test name's suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  Seconds interval;
  Seconds first_pass_at;
  Seconds asked_at;
  bool passes;
};

class DoorEventsEvery : public ::testing::TestWithParam<GateEveryCase> {};

TEST_P(DoorEventsEvery, PassesOnceTheIntervalHasGoneBy) {
  const GateEveryCase& c = GetParam();
  DoorEvents events;
  // With no earlier pass, the gate opens whatever the interval.
  ASSERT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, c.interval, c.first_pass_at));
  EXPECT_EQ(events.gate_every(door_a, DoorEvent::open_attempt, c.interval, c.asked_at), c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorEventsEvery,
    ::testing::Values(GateEveryCase{"zero_interval_same_tick", 0.0s, 2.0s, 2.0s, true},
                      GateEveryCase{"same_tick", 3.0s, 2.0s, 2.0s, false},
                      GateEveryCase{"just_short", 3.0s, 2.0s, 4.999s, false},
                      GateEveryCase{"exactly_the_interval", 3.0s, 2.0s, 5.0s, true},
                      GateEveryCase{"long_after", 30.0s, 2.0s, 100.0s, true}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(DoorEvents, ARefusalRecordsNothingAndAPassRecordsItsTime) {
  DoorEvents events;
  ASSERT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 0.0s));
  EXPECT_FALSE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 2.0s));
  // Had the refusal at 2.0 been recorded, only 1 s would have gone by here.
  EXPECT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 3.0s));
  // Counted from the pass at 3.0, this is 2.5 s; from 0.0 it would pass.
  EXPECT_FALSE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 5.5s));
  EXPECT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 6.0s));
}

TEST(DoorEvents, TheTableIsEmptiedWhenAGateFindsItOverFiveHundredTwelve) {
  DoorEvents events;
  for (std::uint64_t n = 0; n < 512; ++n) {
    // The addresses end at 0x2ff00, clear of door_a, so each call adds an entry.
    ASSERT_TRUE(events.gate_once(0x10000 + n * 0x100, DoorEvent::door_found, 0.0s));
  }
  ASSERT_EQ(events.size(), 512u);
  // The 513th entry is still taken in.
  EXPECT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 30.0s, 1.0s));
  EXPECT_EQ(events.size(), 513u);
  // The next call empties the table first: a pair that had passed passes again.
  EXPECT_TRUE(events.gate_once(0x10000, DoorEvent::door_found, 2.0s));
  EXPECT_EQ(events.size(), 1u);
  // Only 1 s after its last pass, door_a gets through because that entry was emptied too.
  EXPECT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 30.0s, 2.0s));
}

}  // namespace
}  // namespace ravelhatch::doors
