// The door opening policy with the stand-in game: which entities count as doors it may open,
// when it leaves a door alone, when it tries again, and the game calls of one attempt.

#include "doors/door_policy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "door_world.hpp"
#include "game/test_pages.hpp"
#include "standin/game_layout.hpp"
#include "standin/host_os.hpp"
#include "support/unreadable_memory.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameFunction;
using game::GameFunctions;
using host::MessageId;

// The messages of a door, as the tests compare them without the prefix.
std::string opening_line(std::uint64_t entity, const std::string& ratio, int attempt,
                         int force_flag = 0) {
  return door_opening_line(entity, ratio, attempt, force_flag).text;
}

// The ratio is passed as the text the log shows, with its sign and three decimals, so a door open
// the other way is expected as "-1.000".
std::string fully_open_line(std::uint64_t entity, const std::string& ratio) {
  return door_fully_open_line(entity, ratio).text;
}

// Holds just the fixed start of the line and the entity, for tests that don't care about the rest
// of it. They look for it with rfind(..., 0), which is 0 only when the message begins with this
// text.
std::string found_start(std::uint64_t entity) {
  return message_start(MessageId::door_found) + hex_text(entity);
}

// Follows one door through its whole life in the policy: found, opened by a single attempt, then
// seen open three times. The exact list of game calls is compared as well as the log, so an added,
// dropped or reordered call fails here.
TEST(DoorPolicy, AShutDoorIsFoundOpenedAndThenLeftAlone) {
  DoorWorld world;
  const std::uint32_t slot = world.game.add_entity(door_entity(2.0f));
  const std::uint64_t entity = world.game.entity_address(slot);
  const std::uint64_t component = world.game.door_component_address(slot);
  const std::uint32_t id = world.game.door_component_id(slot);

  world.handle(slot, 2.0f);
  // The two reads come before any change to the door: the component is looked up by its id, then
  // asked for its ratio. The answer 0 is what makes the attempt below start with a swing towards
  // "1".
  std::vector<std::string> expected_calls = {
      "get_door_comp(" + std::to_string(id) + ") -> " + hex_text(component),
      "door_comp_get_open_ratio(" + hex_text(component) + ") -> 0"};
  for (const std::string& call : attempt_calls(world.game, slot, true, "1")) {
    expected_calls.push_back(call);
  }
  EXPECT_EQ(call_shapes(world.game.calls()), expected_calls);
  EXPECT_EQ(world.log.lines(), (std::vector<standin::LoggedLine>{
                                   logged(door_found_line(world.game, slot, door_model, "2.00")),
                                   logged(door_opening_line(entity, "0.000", 1))}));
  EXPECT_EQ(world.scan_state.door_records.attempts(entity), 1u);
  // One request was enough for this door, because its spec sets no stuck attempts; the next part
  // relies on it being open.
  EXPECT_EQ(world.game.open_ratio(slot), 1.0f);

  // The game now reports the door open: it is left alone, and said so at most every 120 s.
  world.game.clear_calls();
  world.log.clear();
  // The first sight of the open door, at 3.0, logs a line. At 122.9 only 119.9 s have passed, so
  // nothing is logged; at 123.0 exactly 120 s have passed and the second line comes. Three visits
  // therefore give two lines.
  world.now = 3.0;
  world.handle(slot);
  world.now = 122.9;
  world.handle(slot);
  world.now = 123.0;
  world.handle(slot);
  EXPECT_TRUE(door_changes(world.game.calls()).empty());
  EXPECT_EQ(world.messages(), (std::vector<std::string>{fully_open_line(entity, "1.000"),
                                                        fully_open_line(entity, "1.000")}));
  // Seeing the door fully open drops its attempt record. No second "door found" line was logged in
  // the meantime, so knowing a door as found does not depend on that record.
  EXPECT_EQ(world.scan_state.door_records.attempts(entity), 0u);
  EXPECT_EQ(world.scan_state.door_records.size(), 0u);
}

// A shutdown that begins while a door is handled stops it before its next game call: asked to
// stop at the end of the n-th call, the game sees n calls, and an attempt cut short is no
// attempt in the log.
TEST(DoorPolicy, AShutdownStopsTheDoorBeforeItsNextGameCall) {
  // get_door_comp, door_comp_get_open_ratio, twelve flag layers, the swing and the ratio.
  constexpr std::size_t all_calls = 16;
  // Both ends matter: 0 means the stop was asked for before the door is handled, 16 that it came
  // only at the end of the last call.
  for (std::size_t calls = 0; calls <= all_calls; ++calls) {
    DoorWorld world;
    const std::uint32_t slot = world.game.add_entity(door_entity(2.0f));
    std::size_t made = 0;
    // The callback counts from 1 and so can't match a limit of 0; that case has to set the flag
    // before the door is handled.
    world.stop_requested.store(calls == 0);
    world.game.on_call([&](GameFunction) {
      if (++made == calls) world.stop_requested.store(true);
    });
    world.handle(slot, 2.0f);
    // The callback holds references to locals of this pass, and `made` is destroyed before
    // `world`, so it is taken out once the handling is done.
    world.game.on_call({});
    EXPECT_EQ(world.game.calls().size(), calls) << "asked to stop after " << calls << " calls";
    const std::vector<std::string> messages = world.messages();
    // The opening line appears only after the ratio has been set. With a stop at the end of call
    // 15 the swing has been made but the ratio has not, and no line is expected; with a stop at
    // the end of call 16 the attempt is complete and is still logged.
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         opening_line(world.game.entity_address(slot), "0.000", 1)),
              calls == all_calls ? 1 : 0)
        << "asked to stop after " << calls << " calls";
  }
}

TEST(DoorPolicy, ADoorFirstSeenFullyOpenIsReportedFoundAndOpenAndNeverTouched) {
  DoorWorld world;
  // A ratio of -1 is a door swung fully open the other way. It has to count as open by its
  // magnitude, or the policy would push it through the doorway to the other side.
  const std::uint32_t slot =
      world.game.add_entity(door_entity(1.0f, 0, 0, standin::DoorSpec{.open_ratio = -1.0f}));
  const std::uint64_t entity = world.game.entity_address(slot);
  world.handle(slot);
  ASSERT_EQ(world.messages().size(), 2u);
  EXPECT_EQ(world.messages()[0].rfind(found_start(entity), 0), 0u);
  EXPECT_EQ(world.messages()[1], fully_open_line(entity, "-1.000"));
  EXPECT_TRUE(door_changes(world.game.calls()).empty());
  // Records are for doors that were attempted; one that was already open on first sight leaves
  // none behind.
  EXPECT_EQ(world.scan_state.door_records.size(), 0u);
}

// One ratio the game may report and what the policy must do with it under a given limit. The
// expected calls are a function, not a list, because they contain addresses that exist only once
// the test has built its own world.
struct RatioCase {
  // Also used as the test's name, so it may hold only letters, digits and underscores, and must
  // differ from the other cases of the suite.
  const char* what;
  float ratio;
  float full_open;
  // Empty when the door counts as fully open.
  std::vector<std::string> (*expected_calls)(const standin::StandInGame&, std::uint32_t);
  // The ratio as logged, rounded to three decimals. The text can hide which side of a limit the
  // value is on: 0.9699 is below 0.97 and gets an attempt, yet is shown as "0.970".
  const char* ratio_text;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const RatioCase& c, std::ostream* out) { *out << c.what; }

std::vector<std::string> left_alone(const standin::StandInGame&, std::uint32_t) { return {}; }
// For a door that counts as shut: the swing comes first and the target is the positive side,
// whatever small sign the ratio has.
std::vector<std::string> swing_then_positive(const standin::StandInGame& game, std::uint32_t slot) {
  return attempt_calls(game, slot, true, "1");
}
std::vector<std::string> positive_without_swing(const standin::StandInGame& game,
                                                std::uint32_t slot) {
  return attempt_calls(game, slot, false, "1");
}
// For a door already ajar on the negative side: it is opened further the way it stands, so the
// target is -1 and no swing is needed.
std::vector<std::string> negative_without_swing(const standin::StandInGame& game,
                                                std::uint32_t slot) {
  return attempt_calls(game, slot, false, "-1");
}

class DoorPolicyRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(DoorPolicyRatio, DecidesBetweenLeavingSwingingAndTheTarget) {
  const RatioCase& c = GetParam();
  DoorWorld world;
  world.settings.full_open = c.full_open;
  const std::uint32_t slot = world.game.add_entity(door_entity(1.0f));
  // Set after the door was added, so the case's value, NaN and the infinities included, is what
  // the game reports at the first visit.
  world.game.set_open_ratio(slot, c.ratio);
  const std::uint64_t entity = world.game.entity_address(slot);

  world.handle(slot);
  const std::vector<std::string> expected = c.expected_calls(world.game, slot);
  // The reads of the component and the ratio are made in every case, so the comparison is limited
  // to the calls that change the door.
  EXPECT_EQ(call_shapes(door_changes(world.game.calls())), expected);
  ASSERT_EQ(world.messages().size(), 2u);
  // An empty list of expected calls doubles as the mark of a door that is left alone, which
  // decides the second message; the first is the "door found" line.
  if (expected.empty()) {
    EXPECT_EQ(world.messages()[1], fully_open_line(entity, c.ratio_text));
  } else {
    EXPECT_EQ(world.messages()[1], opening_line(entity, c.ratio_text, 1));
  }
}

// Every ordered comparison with NaN is false, so the outcome for it depends on how the policy's
// tests are phrased. The cases below pin it to the treatment of a shut door.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// By magnitude alone infinity would pass the limit for fully open. The cases expect a swing and a
// target of 1 instead, so a ratio that is not finite must be sorted out before that comparison.
constexpr float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorPolicyRatio,
    ::testing::Values(
        RatioCase{"exactly_full_open", 0.97f, 0.97f, &left_alone, "0.970"},
        RatioCase{"negative_full_open", -0.97f, 0.97f, &left_alone, "-0.970"},
        RatioCase{"just_below_full_open", 0.9699f, 0.97f, &positive_without_swing, "0.970"},
        RatioCase{"full_open_one_needs_one", 0.999f, 1.0f, &positive_without_swing, "0.999"},
        RatioCase{"full_open_one_at_one", 1.0f, 1.0f, &left_alone, "1.000"},
        RatioCase{"negative_half", -0.5f, 0.97f, &negative_without_swing, "-0.500"},
        RatioCase{"positive_half", 0.5f, 0.97f, &positive_without_swing, "0.500"},
        RatioCase{"nearly_shut_negative", -0.03f, 0.97f, &swing_then_positive, "-0.030"},
        RatioCase{"just_below_swing_limit", 0.0499f, 0.97f, &swing_then_positive, "0.050"},
        RatioCase{"at_swing_limit", 0.05f, 0.97f, &positive_without_swing, "0.050"},
        RatioCase{"negative_at_swing_limit", -0.05f, 0.97f, &negative_without_swing, "-0.050"},
        RatioCase{"shut", 0.0f, 0.97f, &swing_then_positive, "0.000"},
        RatioCase{"nan", nan, 0.97f, &swing_then_positive, "NaN"},
        RatioCase{"infinite", inf, 0.97f, &swing_then_positive, "inf"},
        RatioCase{"negative_infinite", -inf, 0.97f, &swing_then_positive, "-inf"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(DoorPolicy, ForceFlagIsPassedToTheGameAndShownInTheLine) {
  DoorWorld world;
  // The flag must reach two places, the last argument of the expected calls and the log line, so
  // both are compared with 1 where the other tests leave it at 0.
  world.settings.force_flag = 1;
  const std::uint32_t slot =
      world.game.add_entity(door_entity(1.0f, 0, 0, standin::DoorSpec{.open_ratio = 0.5f}));
  world.handle(slot);
  EXPECT_EQ(call_shapes(door_changes(world.game.calls())),
            attempt_calls(world.game, slot, false, "1", 1));
  EXPECT_EQ(world.messages().back(), opening_line(world.game.entity_address(slot), "0.500", 1, 1));
}

// The attempts made on a door that never opens, by the plug-in clock at which they were made.
std::vector<double> attempts_at(DoorWorld& world, std::uint32_t slot,
                                const std::vector<double>& clock_readings) {
  std::vector<double> made;
  for (double reading : clock_readings) {
    world.now = reading;
    // An attempt is recognised by the door's count of open requests rising, not by its ratio,
    // since a stuck door is asked and stays shut.
    const int before = world.game.open_requests(slot);
    world.handle(slot);
    if (world.game.open_requests(slot) != before) made.push_back(reading);
  }
  return made;
}

// Six attempts are spaced by retry_secs: 0, 3, 6, 9, 12 and 15. The seventh has to wait 30 s from
// the sixth, so 18.0 and 44.9 (29.9 s after it) give nothing and 45.0 does; 75.0 and 105.0 follow
// at the same distance. The readings 2.9 and 5.9 check that the short spacing is not cut short
// either.
TEST(DoorPolicy, AttemptsAreSpacedByRetrySecsAndBy30SecondsFromTheSeventh) {
  DoorWorld world;
  world.settings.retry_secs = 3.0;
  const std::uint32_t slot = world.game.add_entity(door_entity(
      1.0f, 0, 0, standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1000}}));
  const std::vector<double> made = attempts_at(
      world, slot, {0.0, 2.9, 3.0, 5.9, 6.0, 9.0, 12.0, 15.0, 18.0, 44.9, 45.0, 74.9, 75.0, 105.0});
  EXPECT_EQ(made, (std::vector<double>{0.0, 3.0, 6.0, 9.0, 12.0, 15.0, 45.0, 75.0, 105.0}));
  EXPECT_EQ(world.scan_state.door_records.attempts(world.game.entity_address(slot)), 9u);
  EXPECT_EQ(world.messages().back(), opening_line(world.game.entity_address(slot), "0.000", 9));
}

TEST(DoorPolicy, ADoorShutAgainAfterBeingOpenStartsAtAttemptOneButWaitsFromItsLastAttempt) {
  DoorWorld world;
  world.settings.retry_secs = 3.0;
  const std::uint32_t slot = world.game.add_entity(door_entity(
      1.0f, 0, 0, standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1}}));
  const std::uint64_t entity = world.game.entity_address(slot);
  world.handle(slot);  // attempt 1 at 0 has no effect
  world.now = 3.0;
  world.handle(slot);  // attempt 2 at 3 opens the door
  // The rest of the test means nothing unless the second attempt really opened the door, so it
  // stops here if that failed.
  ASSERT_EQ(world.game.open_ratio(slot), 1.0f);
  world.now = 4.0;
  world.handle(slot);  // seen fully open: its record goes
  EXPECT_EQ(world.scan_state.door_records.attempts(entity), 0u);

  // Shuts the door again without the policy's doing. The attempt count is gone by now but the time
  // of the last attempt, 3.0, still holds: 5.9 is 2.9 s after it and stays silent, 6.0 is 3.0 s
  // after it and logs attempt 1.
  world.game.set_open_ratio(slot, 0.0f);
  world.log.clear();
  world.now = 5.9;
  world.handle(slot);
  EXPECT_TRUE(world.messages().empty());
  world.now = 6.0;
  world.handle(slot);
  EXPECT_EQ(world.messages(), (std::vector<std::string>{opening_line(entity, "0.000", 1)}));
}

// The game frees the door's entity and puts another door in its memory: the new door has a
// component of its own, and gets its own "door found" line and attempt 1 at once.
TEST(DoorPolicy, ADoorThatTakesOverAnotherDoorsSlotIsANewDoor) {
  // The old door is brought to its sixth attempt, at 15.0, so that its next one would be due only
  // at 45.0. An attempt at 16.0, numbered 1, can then come only from treating the slot's new door
  // as another door.
  DoorWorld world;
  const standin::EntitySpec stuck = door_entity(
      1.0f, 0, 0, standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1000}});
  const std::uint32_t slot = world.game.add_entity(stuck);
  const std::uint64_t entity = world.game.entity_address(slot);
  for (const double at : {0.0, 3.0, 6.0, 9.0, 12.0, 15.0}) {
    world.now = at;
    world.handle(slot);
  }
  ASSERT_EQ(world.scan_state.door_records.attempts(entity), 6u);

  world.game.remove_entity(slot);
  world.game.place_entity(slot, stuck);
  // The case depends on the new door having the very address of the old one; with a different
  // address even a policy that looks at nothing else would pass.
  ASSERT_EQ(world.game.entity_address(slot), entity);
  world.log.clear();
  world.now = 16.0;
  world.handle(slot);
  EXPECT_EQ(world.messages(),
            (std::vector<std::string>{door_found_line(world.game, slot, door_model, "1.00").text,
                                      opening_line(entity, "0.000", 1)}));
}

// A door met again within two minutes, wherever it was in between, keeps its count and its
// spacing; one met again later is a new door.
TEST(DoorPolicy, ADoorMetAgainWithinTwoMinutesKeepsItsAttemptsAndLaterStartsAfresh) {
  DoorWorld world;
  const std::uint32_t slot = world.game.add_entity(door_entity(
      1.0f, 0, 0, standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1000}}));
  const std::uint64_t entity = world.game.entity_address(slot);
  world.handle(slot);
  // 100 s after the first visit, so the door is still known: this is attempt 2, with no new "door
  // found" line.
  world.now = 100.0;
  world.handle(slot);
  world.now = 101.0;
  world.handle(slot);  // within retry_secs of attempt 2
  EXPECT_EQ(world.messages().back(), opening_line(entity, "0.000", 2));

  // 120.5 s after the last visit and 121.5 s after the last attempt, past the two minutes by
  // either measure.
  world.now = 221.5;
  world.handle(slot);
  const std::vector<std::string> messages = world.messages();
  // Found, attempt 1 and attempt 2 from the first stretch, then found and attempt 1 again. The
  // visit at 101.0 adds nothing.
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[3].rfind(found_start(entity), 0), 0u);
  EXPECT_EQ(messages[4], opening_line(entity, "0.000", 1));
}

// A door the policy must refuse, with the one warning it must log for it. The spec breaks a single
// thing, so the case shows that this alone is enough.
struct RejectionCase {
  const char* what;
  standin::DoorSpec door;
  bool require_hinged;
  // The warning, given the entity, its door component id, component address and lock field.
  host::Line (*warning)(std::uint64_t entity, std::uint32_t id, std::uint64_t component,
                        std::uint64_t lock);
  // Set for the cases whose object ends in memory that can't be read. They are skipped where
  // reading such a page does not fail, since the door would count as usable there.
  bool needs_unreadable_pages = false;
};
void PrintTo(const RejectionCase& c, std::ostream* out) { *out << c.what; }

// Takes the same four arguments as the other warnings so that each fits RejectionCase::warning;
// the component and lock addresses are not part of this line, and callers may pass 0 for them.
host::Line no_component(std::uint64_t entity, std::uint32_t id, std::uint64_t, std::uint64_t) {
  return host::line<MessageId::no_door_component>(hex_text(entity), model_hash_text(door_model),
                                                  hex_text(id));
}
// Names the component and the value of its lock field, not the entity, so callers may pass 0 for
// the first two arguments.
host::Line no_lock(std::uint64_t, std::uint32_t, std::uint64_t component, std::uint64_t lock) {
  return host::line<MessageId::no_usable_lock>(hex_text(component), hex_text(lock));
}
// The "2" is the component type that the not_hinged case gives its door; the two have to be
// changed together.
host::Line not_hinged(std::uint64_t entity, std::uint32_t, std::uint64_t, std::uint64_t) {
  return host::line<MessageId::not_hinged>(hex_text(entity), model_hash_text(door_model), "2");
}

class DoorPolicyRejection : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(DoorPolicyRejection, IsWarnedOncePerDoorAndTheDoorIsNeverTouched) {
  const RejectionCase& c = GetParam();
  if (c.needs_unreadable_pages && !testing::no_access_pages_fail()) {
    GTEST_SKIP() << testing::no_access_pages_read;
  }
  DoorWorld world;
  world.settings.require_hinged = c.require_hinged;
  // Two doors with the same defect show that the warning is kept per door: a single flag for the
  // whole policy would silence the second one.
  const std::uint32_t first = world.game.add_entity(door_entity(1.0f, 0, 0, c.door));
  const std::uint32_t second = world.game.add_entity(door_entity(2.0f, 0, 0, c.door));
  // The warning shows the address the game reported, usable or not. Where the case overrides the
  // component or the lock field, that value is expected; otherwise it is the real address of the
  // door's own object.
  const auto warning_for = [&](std::uint32_t slot) {
    const std::uint64_t component = world.game.door_component_address(slot);
    return c.warning(world.game.entity_address(slot), world.game.door_component_id(slot),
                     c.door.reported_component.value_or(component),
                     c.door.lock_field.value_or(world.game.lock_object_address(slot)));
  };

  // The visits span 200 s, long enough for a line repeated every 120 s to show up twice, while no
  // two visits in a row are two minutes apart.
  for (double at : {0.0, 1.0, 100.0, 200.0}) {
    world.now = at;
    world.handle(first);
    world.handle(second);
  }
  EXPECT_EQ(world.log.lines(), (std::vector<standin::LoggedLine>{logged(warning_for(first)),
                                                                 logged(warning_for(second))}));
  EXPECT_TRUE(door_changes(world.game.calls()).empty());
  // The ratio is not even read: the component, the lock and the type are judged before the first
  // call that is given the component.
  EXPECT_TRUE(calls_of(world.game.calls(), &GameFunctions::door_comp_get_open_ratio).empty());
  EXPECT_EQ(world.scan_state.door_records.size(), 0u);
}

// The low addresses are the last ones refused: 0xFFFF for a component and 0x10000 for a lock
// field, one higher. The "tail" cases have a valid start and fail only at the end of the object,
// which a check of the first bytes would miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoorPolicyRejection,
    ::testing::Values(
        RejectionCase{"component_none", standin::DoorSpec{.reported_component = 0}, true,
                      &no_component},
        RejectionCase{"component_in_low_memory", standin::DoorSpec{.reported_component = 0xFFFF},
                      true, &no_component},
        RejectionCase{"component_tail_unreadable",
                      standin::DoorSpec{.component_tail_unreadable = true}, true, &no_component,
                      true},
        RejectionCase{"lock_none", standin::DoorSpec{.lock_field = 0}, true, &no_lock},
        RejectionCase{"lock_at_the_low_limit", standin::DoorSpec{.lock_field = 0x10000}, true,
                      &no_lock},
        RejectionCase{"lock_tail_unreadable", standin::DoorSpec{.lock_tail_unreadable = true}, true,
                      &no_lock, true},
        RejectionCase{"not_hinged", standin::DoorSpec{.component_type = 2}, true, &not_hinged}),
    [](const auto& test) { return std::string(test.param.what); });

// The game's door functions write to the door component and the lock object: one that can be
// read but lies on a page that cannot be written gets the same warning as a missing one, once,
// and no game call. Under Wine too, where the pages read like any other.
TEST(DoorPolicy, ADoorObjectOnAPageThatCannotBeWrittenIsNotUsable) {
  struct Case {
    const char* what;
    bool component;  // otherwise the lock object
    standin::PageAccess access;
  } cases[] = {
      {"a component on a read-only page", true, standin::PageAccess::read},
      {"a component on a code page", true, standin::PageAccess::read_execute},
      {"a lock object on a read-only page", false, standin::PageAccess::read},
      {"a lock object on a code page", false, standin::PageAccess::read_execute},
  };
  for (const Case& c : cases) {
    // Declared before the world, so the page is still there when the world, whose door refers to
    // it, is destroyed.
    game::fakes::TestPages pages(1);
    pages.commit(0);
    const std::uint64_t page = pages.address(0);
    DoorWorld world;
    const std::uint32_t slot = world.game.add_entity(
        door_entity(1.0f, 0, 0,
                    c.component ? standin::DoorSpec{.reported_component = page}
                                : standin::DoorSpec{.lock_field = page}));
    const std::uint64_t component = world.game.door_component_address(slot);
    // A copy of the real component, whose lock field points at the real lock object.
    if (c.component)
      std::memcpy(pages.bytes(0), reinterpret_cast<const void*>(component),
                  standin::game_layout::objects.door_component.size);
    // Protected only after the copy above, which has to write to the page.
    pages.protect(0, c.access);

    for (double at : {0.0, 1.0, 100.0, 200.0}) {
      world.now = at;
      world.handle(slot);
    }
    // The component case expects the page as the component; the lock case expects the real
    // component with the page as its lock field. The zeros fill arguments that the chosen line
    // does not show.
    const host::Line warning = c.component
                                   ? no_component(world.game.entity_address(slot),
                                                  world.game.door_component_id(slot), page, 0)
                                   : no_lock(0, 0, component, page);
    EXPECT_EQ(world.log.lines(), (std::vector<standin::LoggedLine>{logged(warning)})) << c.what;
    EXPECT_TRUE(door_changes(world.game.calls()).empty()) << c.what;
    EXPECT_TRUE(calls_of(world.game.calls(), &GameFunctions::door_comp_get_open_ratio).empty())
        << c.what;
  }
}

TEST(DoorPolicy, AnEntityWithoutADoorIsWarnedAboutWithItsComponentId) {
  DoorWorld world;
  standin::EntitySpec spec = door_entity(1.0f);
  spec.door.reset();
  // The entity still carries a component id, one that leads to no door. The warning must show this
  // id, as it is all there is to tell such an entity by apart from its address and model.
  spec.door_component_id = 0x77;
  const std::uint32_t slot = world.game.add_entity(spec);
  world.handle(slot);
  EXPECT_EQ(
      world.messages(),
      (std::vector<std::string>{no_component(world.game.entity_address(slot), 0x77, 0, 0).text}));
}

TEST(DoorPolicy, WithRequireHingedOffADoorOfAnyTypeIsOpened) {
  DoorWorld world;
  world.settings.require_hinged = false;
  // The same type 2 that is refused as not hinged when the setting is on. With it off the door
  // gets the full attempt of a shut door.
  const std::uint32_t slot =
      world.game.add_entity(door_entity(1.0f, 0, 0, standin::DoorSpec{.component_type = 2}));
  world.handle(slot);
  EXPECT_EQ(call_shapes(door_changes(world.game.calls())),
            attempt_calls(world.game, slot, true, "1"));
  ASSERT_EQ(world.messages().size(), 2u);
  // The type is still read and shown in the "door found" line, although it no longer decides
  // anything.
  EXPECT_EQ(world.messages()[0], door_found_line(world.game, slot, door_model, "1.00", "2").text);
}

// The door component and the lock object are each read whole: one byte of either that cannot be
// read makes it unusable, as a probe of its first and last byte finds in the process's memory.
struct PartlyReadableCase {
  const char* what;
  // The address that cannot be read, given the component's and the lock object's addresses.
  std::uint64_t (*address)(std::uint64_t component, std::uint64_t lock);
  // Selects which of the two warnings is expected. An unreadable byte in the component must be
  // blamed on the component, even when it lies in the lock field.
  bool lock_is_unusable;
};
void PrintTo(const PartlyReadableCase& c, std::ostream* out) { *out << c.what; }

class DoorPolicyPartlyReadable : public ::testing::TestWithParam<PartlyReadableCase> {};

TEST_P(DoorPolicyPartlyReadable, CountsAsUnusableAndIsWarnedAbout) {
  const PartlyReadableCase& c = GetParam();
  DoorWorld world;
  const std::uint32_t slot = world.game.add_entity(door_entity(1.0f));
  const std::uint64_t component = world.game.door_component_address(slot);
  const std::uint64_t lock = world.game.lock_object_address(slot);
  // The refusal is set in the world's memory and not by protecting a page, so it can hit a single
  // byte in the middle of an object and needs no skip.
  world.memory.refuse(c.address(component, lock));
  world.handle(slot);
  const host::Line warning =
      c.lock_is_unusable
          ? no_lock(0, 0, component, lock)
          : no_component(world.game.entity_address(slot), world.game.door_component_id(slot), 0, 0);
  EXPECT_EQ(world.messages(), (std::vector<std::string>{warning.text}));
  EXPECT_TRUE(door_changes(world.game.calls()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorPolicyPartlyReadable,
    ::testing::Values(
        PartlyReadableCase{"component_first_byte", [](std::uint64_t c, std::uint64_t) { return c; },
                           false},
        PartlyReadableCase{"component_lock_field",
                           [](std::uint64_t c, std::uint64_t) {
                             // A field the policy needs by itself: without it there is no lock
                             // address to judge. The expected warning is still the one for the
                             // component, not the one for the lock.
                             return c + standin::game_layout::objects.door_component.lock_object;
                           },
                           false},
        PartlyReadableCase{"component_type",
                           [](std::uint64_t c, std::uint64_t) {
                             return c + standin::game_layout::objects.door_component.component_type;
                           },
                           false},
        PartlyReadableCase{"component_last_byte",
                           [](std::uint64_t c, std::uint64_t) {
                             // The last byte that belongs to the object; one further would lie
                             // outside it and say nothing about the read's length.
                             return c + standin::game_layout::objects.door_component.size - 1;
                           },
                           false},
        PartlyReadableCase{"lock_first_byte", [](std::uint64_t, std::uint64_t l) { return l; },
                           true},
        PartlyReadableCase{"lock_middle",
                           [](std::uint64_t, std::uint64_t l) {
                             // A byte that a probe of the two ends alone would pass over; it is
                             // noticed because the object is read whole.
                             return l + standin::game_layout::objects.lock_object.size / 2;
                           },
                           true},
        PartlyReadableCase{"lock_last_byte",
                           [](std::uint64_t, std::uint64_t l) {
                             return l + standin::game_layout::objects.lock_object.size - 1;
                           },
                           true}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace ravelhatch::testing
