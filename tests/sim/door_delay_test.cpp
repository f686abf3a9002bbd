// How long a door waited in reach for the plug-in: when it is in reach, and which waits count.

#include "door_delay.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ravelhatch::sim {
namespace {

constexpr std::uint64_t listed = 0x88f8e77793317ce0;
// Spans are found frame by frame: their ends lie within a frame of the exact moment.
constexpr double frame = 1.0 / 60;

struct ReachCase {
  const char* name;
  std::vector<LoadingScreen> loading;
  double start_delay;
  std::vector<Span> expected;
};

class Reach : public ::testing::TestWithParam<ReachCase> {};

// The focus object walks east along y = 0 from x = 0 at one unit a second; the door at x = 20
// comes within the radius of 5 at 15 s and stays there.
TEST_P(Reach, StartsWhenTheDoorIsInRangeAndTheWorldHasBeenReadyForTheStartDelay) {
  World world;
  world.focus_path = {{0, {0, 0}}, {30, {30, 0}}};
  world.loading_screens = GetParam().loading;
  const WorldEntity door{'a', "east", {20, 0}, listed, standin::DoorSpec{}};
  config::Settings settings = config::default_settings();
  settings.radius = 5;
  settings.start_delay_s = GetParam().start_delay;

  const std::vector<Span> spans = reach_spans(world, door, settings, 28);
  ASSERT_EQ(spans.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_NEAR(spans[i].from, GetParam().expected[i].from, frame) << i;
    EXPECT_NEAR(spans[i].until, GetParam().expected[i].until, frame) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Doors, Reach,
    ::testing::Values(ReachCase{"in_range_long_after_the_start_delay", {{0, 1}}, 2, {{15, 25}}},
                      ReachCase{"the_start_delay_holds_it_back", {{0, 14}}, 3, {{17, 25}}},
                      // Each loading screen starts the delay again.
                      ReachCase{"a_loading_screen_starts_the_delay_again",
                                {{0, 1}, {18, 19}},
                                2,
                                {{15, 18}, {21, 25}}},
                      ReachCase{"the_world_never_ready", {{0, 30}}, 0, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// A door in reach from 6 s until 12 s and again from 20 s, in a run that ends at 30 s.
class Waits : public ::testing::Test {
 protected:
  Waits() {
    entity.door = standin::DoorSpec{};
    record.entity = &entity;
  }

  [[nodiscard]] DoorDelay delay() const { return door_delay(record, spans, limits, 30); }
  void attempt_at(double seconds) { record.attempts.push_back({seconds, 1.0f, 0}); }

  WorldEntity entity{'s', "stall", {0, 0}, listed, std::nullopt};
  EntityRecord record;
  std::vector<Span> spans = {{6, 12}, {20, 30}};
  DelayLimits limits = delay_limits(config::default_settings());
};

TEST_F(Waits, AreTheLimitsOfTheIntervalAndRetrySecsWithASecondToSpare) {
  config::Settings quick = config::default_settings();
  quick.interval_s = 0.25;
  quick.retry_secs = 0.5;
  const DelayLimits tight = delay_limits(quick);
  EXPECT_DOUBLE_EQ(tight.first_attempt, 1.25);
  EXPECT_DOUBLE_EQ(tight.next_attempt, 1.75);
  EXPECT_DOUBLE_EQ(tight.after_attempts(0), 1.25);
  EXPECT_DOUBLE_EQ(tight.after_attempts(5), 1.75);
  // From the sixth attempt on, the plug-in waits its long spacing of 30 s.
  EXPECT_DOUBLE_EQ(tight.after_attempts(6), 31.25);
}

TEST_F(Waits, ADoorThatOpensAtItsFirstAttemptWaitedOnlyForThat) {
  attempt_at(7.5);
  record.fully_open_at = 8.0;
  const DoorDelay waited = delay();
  EXPECT_EQ(waited.in_reach_at, 6.0);
  ASSERT_TRUE(waited.first_attempt.has_value());
  EXPECT_DOUBLE_EQ(waited.first_attempt->seconds, 1.5);
  EXPECT_EQ(waited.first_attempt->ended_at, 7.5);
  EXPECT_TRUE(waited.next_attempts.empty());
  EXPECT_EQ(waited.longest_next_wait(), std::nullopt);
  EXPECT_EQ(waited.first_too_long(), nullptr);
}

TEST_F(Waits, OnlyTimeInReachCountsAndARunThatEndsFirstEndsTheWait) {
  // Never attempted: in reach 6 s to 12 s and 20 s to the end at 30 s.
  DoorDelay waited = delay();
  EXPECT_DOUBLE_EQ(waited.first_attempt->seconds, 16.0);
  EXPECT_EQ(waited.first_attempt->ended_at, std::nullopt);
  ASSERT_NE(waited.first_too_long(), nullptr);
  EXPECT_EQ(waited.first_too_long()->attempts_before, 0u);

  // Attempted as soon as it came back into reach: the time out of reach is no wait.
  attempt_at(20.5);
  record.fully_open_at = 21.0;
  waited = delay();
  EXPECT_DOUBLE_EQ(waited.first_attempt->seconds, 6.5);
  // An attempt the plug-in made a frame before the simulator counts the door in reach.
  record.attempts = {{5.9, 1.0f, 0}};
  record.fully_open_at = 6.4;
  EXPECT_DOUBLE_EQ(delay().first_attempt->seconds, 0.0);
}

TEST_F(Waits, EachAttemptThatLeftTheDoorShutStartsAWaitForTheNext) {
  attempt_at(6.5);
  attempt_at(9.5);   // 3 s later: within retry_secs 3, the interval 1 and the spare second
  attempt_at(20.5);  // 11 s later, but only 3 s of them in reach
  attempt_at(26.0);  // 5.5 s later: too long
  record.fully_open_at = 26.5;
  const DoorDelay waited = delay();
  ASSERT_EQ(waited.next_attempts.size(), 3u);
  EXPECT_DOUBLE_EQ(waited.next_attempts[0].seconds, 3.0);
  EXPECT_DOUBLE_EQ(waited.next_attempts[1].seconds, 3.0);
  EXPECT_DOUBLE_EQ(waited.next_attempts[2].seconds, 5.5);
  EXPECT_EQ(waited.next_attempts[2].attempts_before, 3u);
  EXPECT_DOUBLE_EQ(waited.next_attempts[2].since, 20.5);
  EXPECT_EQ(waited.longest_next_wait(), 5.5);
  ASSERT_NE(waited.first_too_long(), nullptr);
  EXPECT_EQ(waited.first_too_long(), &waited.next_attempts[2]);
}

TEST_F(Waits, ADoorStillShutAtTheEndWaitsForItsNextAttemptUntilThen) {
  attempt_at(21);
  const DoorDelay waited = delay();
  ASSERT_EQ(waited.next_attempts.size(), 1u);
  EXPECT_DOUBLE_EQ(waited.next_attempts[0].seconds, 9.0);
  EXPECT_EQ(waited.next_attempts[0].ended_at, std::nullopt);
  EXPECT_TRUE(waited.next_attempts[0].too_long());
}

TEST_F(Waits, ADoorNeverInReachHasNoWaits) {
  spans.clear();
  attempt_at(3);
  const DoorDelay waited = delay();
  EXPECT_EQ(waited.in_reach_at, std::nullopt);
  EXPECT_EQ(waited.first_attempt, std::nullopt);
  EXPECT_TRUE(waited.next_attempts.empty());
}

}  // namespace
}  // namespace ravelhatch::sim
