/*
 * Checks how attempt counts and event times are kept per door, with every time handed in as a
 * plain number so that nothing waits on a clock. DoorRecords holds the counts and DoorEvents
 * answers whether an event may pass at a given time, both keyed by the same 64-bit door value. The
 * two tables come together in meet_door, which forgets a door in both when its identity has
 * changed or it was last met too long ago. The later tests therefore meet a door, store counts or
 * pass gates, then meet again and look at both tables.
 */
#include "doors/door_records.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace ravelhatch::doors {
namespace {

using namespace std::chrono_literals;
using vocab::Seconds;

constexpr std::uint64_t door_a = 0x7ff6'1000'0040;
constexpr std::uint64_t door_b = 0x7ff6'1000'0140;

TEST(DoorRecords, AttemptsOfAnUnknownDoorAreZeroAndCreateNothing) {
  DoorRecords records;
  EXPECT_EQ(records.attempts(door_a), 0u);
  // Asking must not insert an entry, as a lookup with a map's operator[] would.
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
  // Removing a door that is already gone must be harmless and leave door_b's count alone.
  records.remove(door_a);
  EXPECT_EQ(records.attempts(door_a), 0u);
  EXPECT_EQ(records.attempts(door_b), 4u);
}

TEST(DoorEvents, GateOncePassesOncePerDoorAndEvent) {
  DoorEvents events;
  EXPECT_TRUE(events.gate_once(door_a, DoorEvent::door_found, 0.0s));
  // Time alone does not reopen a once-only gate: 500 s later it still refuses.
  EXPECT_FALSE(events.gate_once(door_a, DoorEvent::door_found, 500.0s));
  EXPECT_TRUE(events.gate_once(door_a, DoorEvent::missing_lock, 0.0s));
  EXPECT_TRUE(events.gate_once(door_b, DoorEvent::door_found, 0.0s));
}

struct GateEveryCase {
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
  // The first ask for a door passes whatever the interval. It has to, since the second ask is
  // measured from the time it records.
  ASSERT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, c.interval, c.first_pass_at));
  EXPECT_EQ(events.gate_every(door_a, DoorEvent::open_attempt, c.interval, c.asked_at), c.passes);
}

// The limit is inclusive: with a first pass at 2.0 s and an interval of 3 s, 4.999 s is refused
// and 5.0 s passes. An interval of zero passes even in the same tick.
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
  // Had the refusal at 2.0 s been recorded, only 1 s would have gone by here and this ask would
  // fail. The pass at 3.0 s is recorded in turn, so 5.5 s is refused and 6.0 s passes.
  EXPECT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 3.0s));
  EXPECT_FALSE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 5.5s));
  EXPECT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 6.0s));
}

TEST(DoorEvents, TheBoundCountsDoorsNotEvents) {
  DoorEvents events;
  for (const DoorEvent event : {DoorEvent::door_found, DoorEvent::missing_lock,
                                DoorEvent::not_hinged, DoorEvent::missing_component}) {
    ASSERT_TRUE(events.gate_once(door_a, event, 0.0s));
  }
  ASSERT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 3.0s, 0.0s));
  ASSERT_TRUE(events.gate_every(door_a, DoorEvent::already_open, 120.0s, 0.0s));
  // Six different events have passed for one door, yet it takes up a single place.
  EXPECT_EQ(events.size(), 1u);
}

constexpr DoorIdentity door_of_a{
    .component_id = 0x101, .component = 0x5000'0000, .lock = 0x6000'0000};

// What the tables keep of the door behind door_a when it is met again: `door` at `met_at`,
// after it was met as door_of_a at 0 s with two attempts.
struct MeetingCase {
  const char* what;
  DoorIdentity door;
  Seconds met_at;
  // True when the second meeting must start the door afresh: count back to 0 and both gates open
  // again.
  bool new_door;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const MeetingCase& c, std::ostream* out) { *out << c.what; }

class MeetingADoorAgain : public ::testing::TestWithParam<MeetingCase> {};

TEST_P(MeetingADoorAgain, KeepsItsRecordOnlyWhenItIsTheSameDoorMetWithinTwoMinutes) {
  const MeetingCase& c = GetParam();
  DoorRecords records;
  DoorEvents events;
  meet_door(records, events, door_a, door_of_a, 0.0s);
  ASSERT_TRUE(events.gate_once(door_a, DoorEvent::door_found, 0.0s));
  // 600 s is longer than the latest second meeting (120.5 s), so this gate can pass again only if
  // the door's events were forgotten.
  ASSERT_TRUE(events.gate_every(door_a, DoorEvent::open_attempt, 600.0s, 0.0s));
  records.store_attempts(door_a, 2);

  meet_door(records, events, door_a, c.door, c.met_at);
  EXPECT_EQ(records.attempts(door_a), c.new_door ? 0u : 2u);
  EXPECT_EQ(events.gate_once(door_a, DoorEvent::door_found, c.met_at), c.new_door);
  EXPECT_EQ(events.gate_every(door_a, DoorEvent::open_attempt, 600.0s, c.met_at), c.new_door);
  EXPECT_EQ(events.size(), 1u);
}

// Each identity case changes one part of door_of_a, so each part is shown to matter by itself. A
// lock of 0 means not known and does not make it another door.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeetingADoorAgain,
    ::testing::Values(
        MeetingCase{"same_door", door_of_a, 1.0s, false},
        MeetingCase{"lock_not_known_now", {0x101, door_of_a.component, 0}, 1.0s, false},
        MeetingCase{"another_component", {0x101, 0x5000'0100, door_of_a.lock}, 1.0s, true},
        MeetingCase{"another_component_id_in_the_same_place",
                    {0x102, door_of_a.component, door_of_a.lock},
                    1.0s,
                    true},
        MeetingCase{
            "same_component_another_lock", {0x101, door_of_a.component, 0x6000'0100}, 1.0s, true},
        MeetingCase{"met_again_after_exactly_two_minutes", door_of_a, 120.0s, false},
        MeetingCase{"met_again_after_over_two_minutes", door_of_a, 120.5s, true}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(DoorEvents, ALockNamedLaterBecomesPartOfTheDoor) {
  DoorRecords records;
  DoorEvents events;
  meet_door(records, events, door_a, {0x101, door_of_a.component, 0}, 0.0s);
  records.store_attempts(door_a, 1);
  meet_door(records, events, door_a, door_of_a, 1.0s);
  ASSERT_EQ(records.attempts(door_a), 1u);
  // The lock learnt at 1 s must have been stored: were it still 0, this different lock would match
  // as well and the count would stay at 1.
  meet_door(records, events, door_a, {0x101, door_of_a.component, 0x6000'0100}, 2.0s);
  EXPECT_EQ(records.attempts(door_a), 0u) << "another lock behind the same component";
}

// A full table, met one door a second: the door met longest ago makes room; the table is never
// emptied and a door met again is kept.
TEST(DoorEvents, AFullTableDropsTheDoorMetLongestAgo) {
  constexpr std::size_t full = DoorEvents::most_doors_kept;
  const auto door = [](std::uint64_t n) { return 0x1'0000'0000 + n * 0x100; };
  const auto identity = [](std::uint64_t n) {
    return DoorIdentity{0x100, 0x9'0000'0000 + n * 0x40, 0};
  };
  DoorRecords records;
  DoorEvents events;
  for (std::uint64_t n = 0; n < full; ++n) {
    // Doors are met a millisecond apart, so door 0 is the oldest and door 1 the next.
    const Seconds at(static_cast<double>(n) / 1000.0);
    meet_door(records, events, door(n), identity(n), at);
    ASSERT_TRUE(events.gate_once(door(n), DoorEvent::door_found, at));
    records.store_attempts(door(n), 1);
  }
  ASSERT_EQ(events.size(), full);
  // This makes door 0 the most recently met and leaves door 1, met at 0.001 s, as the oldest.
  meet_door(records, events, door(0), identity(0), 50.0s);

  // Door 1 was met just under 51 s ago, well within two minutes, so it goes for want of room and
  // not for its age.
  meet_door(records, events, door_a, {0x100, 0x42, 0}, 51.0s);
  EXPECT_EQ(events.size(), full);
  EXPECT_EQ(records.attempts(door(1)), 0u) << "door 1 was met longest ago";
  EXPECT_TRUE(events.gate_once(door(1), DoorEvent::door_found, 52.0s))
      << "door 1 was dropped: a gate takes it in again";
  EXPECT_EQ(records.attempts(door(0)), 1u) << "door 0 was met again";
  EXPECT_FALSE(events.gate_once(door(0), DoorEvent::door_found, 52.0s));
  EXPECT_FALSE(events.gate_once(door(full - 1), DoorEvent::door_found, 52.0s));
  // Door 1's count went with it and door_a never stored one. The gate that took door 1 in again is
  // not handed the records, so it changes nothing here.
  EXPECT_EQ(records.size(), full - 1);
}

// Doors not met for over two minutes are forgotten as later doors are met, at most 16 at each
// meeting, with their records.
TEST(DoorEvents, DoorsNotMetForTwoMinutesAreForgottenWithTheirRecords) {
  DoorRecords records;
  DoorEvents events;
  for (std::uint64_t n = 0; n < 40; ++n) {
    const std::uint64_t entity = 0x2'0000'0000 + n * 0x100;
    meet_door(records, events, entity, {0x100, entity + 8, 0}, 0.0s);
    records.store_attempts(entity, 1);
  }
  meet_door(records, events, door_a, door_of_a, 120.0s);
  EXPECT_EQ(events.size(), 41u) << "met exactly two minutes ago: kept";
  // The 40 doors are now 121 s old and go 16 at a time: 41 entries become 25 here, 9 at 122 s and
  // 1 at 123 s. door_a stays because each meeting renews its time.
  meet_door(records, events, door_a, door_of_a, 121.0s);
  EXPECT_EQ(events.size(), 41u - most_doors_forgotten_per_meeting);
  meet_door(records, events, door_a, door_of_a, 122.0s);
  meet_door(records, events, door_a, door_of_a, 123.0s);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(records.size(), 0u);
}

}  // namespace
}  // namespace ravelhatch::doors
