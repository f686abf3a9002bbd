// The verdict of a run, and with it the simulator's exit status: what counts as a door that went
// wrong, and how it is named.

#include "verdict.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravelhatch::sim {
namespace {

constexpr std::uint64_t listed = 0x88f8e77793317ce0;

testing::DoorSpec door_that_needs_force() {
  testing::DoorSpec door;
  door.behaviour.needs_force = true;
  return door;
}

testing::DoorSpec open_door() {
  testing::DoorSpec door;
  door.open_ratio = 1.0f;
  return door;
}

// A world of three doors, one of each expectation, and a record in which all went well.
class VerdictTest : public ::testing::Test {
 protected:
  VerdictTest() {
    world.entities = {{'a', "hall", {1, 1}, listed, testing::DoorSpec{}},
                      {'f', "hall", {2, 1}, listed, door_that_needs_force()},
                      {'b', "hall", {3, 1}, listed, open_door()},
                      {'e', "hall", {4, 1}, listed, std::nullopt}};
    record.game_seconds = 20;
    for (const WorldEntity& entity : world.entities) {
      EntityRecord entry;
      entry.entity = &entity;
      if (entity.door.has_value()) entry.ratios = {{0, entity.door->open_ratio}};
      record.entities.push_back(entry);
    }
    opened().ratios.push_back({7.0, 0.5f});
    opened().ratios.push_back({7.5, 1.0f});
    opened().attempts = {{7.0, 1.0f, 0}};
    opened().changed_by_call = true;
    opened().first_seen_at = 7.0;
    forced().attempts = {{7.0, 1.0f, 0}, {10.0, 1.0f, 0}};
    forced().changed_by_call = true;
  }

  Verdict judge() const { return judge_run(world, record, settings, log); }
  EntityRecord& opened() { return record.entities[0]; }
  EntityRecord& forced() { return record.entities[1]; }
  EntityRecord& left_alone() { return record.entities[2]; }

  World world;
  RunRecord record;
  config::Settings settings = config::default_settings();
  std::vector<std::string> log = {"[ravelhatch] verified game build; image base 0x10000; ready"};
};

TEST_F(VerdictTest, ARunInWhichEveryDoorFaredAsExpectedPasses) {
  const Verdict verdict = judge();
  EXPECT_TRUE(verdict.passed());
  EXPECT_EQ(verdict.exit_status(), 0);
  EXPECT_EQ(describe_verdict(verdict),
            "result: ok: 1 opened as expected, 1 stayed shut, 1 left alone\n");
}

TEST_F(VerdictTest, ADoorThatShouldOpenButEndsShortOfFullyOpenIsNamed) {
  opened().ratios.back().ratio = 0.96f;  // just below full_open
  const Verdict verdict = judge();
  EXPECT_EQ(verdict.exit_status(), 1);
  ASSERT_EQ(verdict.problems.size(), 1u);
  EXPECT_EQ(verdict.problems[0],
            "door a (hall) ended at ratio 0.960 after 1 attempt; expected fully open");
  EXPECT_EQ(verdict.entities[0].problem, verdict.problems[0]);
  EXPECT_EQ(describe_verdict(verdict), "result: 1 problem\n  - " + verdict.problems[0] + "\n");
}

// Cut short, a run has doors that did not get their chance yet: the verdict says the run was
// interrupted instead of naming them, and the exit status tells it apart from a failed run.
TEST_F(VerdictTest, AnInterruptedRunIsNotJudgedAndHasAnExitStatusOfItsOwn) {
  opened().ratios.resize(1);  // still shut: a problem had the run gone to its end
  opened().attempts.clear();
  Verdict verdict = judge();
  ASSERT_EQ(verdict.exit_status(), 1);
  verdict.interrupted_at = 7.3;
  EXPECT_FALSE(verdict.passed());
  EXPECT_EQ(verdict.exit_status(), interrupted_exit_status);
  EXPECT_NE(interrupted_exit_status, 2) << "2 is a run that could not start";
  EXPECT_EQ(describe_verdict(verdict),
            "result: interrupted at 7.3 s, before the end of the run; the doors are not judged\n");
}

TEST_F(VerdictTest, ADoorThatShouldOpenAndWasNeverInReachSaysSo) {
  opened().ratios.resize(1);
  opened().attempts.clear();
  opened().first_seen_at.reset();
  opened().closest_distance = 12.25f;
  EXPECT_EQ(judge().problems.at(0),
            "door a (hall) ended at ratio 0.000 after 0 attempts; expected fully open; it never "
            "came within the search radius (closest 12.2, radius 10.0)");
  opened().closest_distance = 3;
  EXPECT_EQ(judge().problems.at(0),
            "door a (hall) ended at ratio 0.000 after 0 attempts; expected fully open; the "
            "plug-in never looked at it");
}

TEST_F(VerdictTest, ADoorLeftAloneMustNotBeNamedInAChangingCallEvenIfItsRatioStays) {
  left_alone().changed_by_call = true;
  const Verdict verdict = judge();
  ASSERT_EQ(verdict.problems.size(), 1u);
  EXPECT_EQ(verdict.problems[0],
            "door b (hall) was changed (0 attempts, ratio 1.000 -> 1.000); expected to be left "
            "alone (already open)");
}

TEST_F(VerdictTest, ADoorThatShouldStayShutMayBeTriedButMustNotMove) {
  EXPECT_TRUE(judge().passed()) << "attempts on it are fine";
  forced().ratios.push_back({10.2, 0.1f});
  forced().ratios.push_back({10.3, 0.0f});
  const Verdict verdict = judge();
  ASSERT_EQ(verdict.problems.size(), 1u);
  EXPECT_EQ(verdict.problems[0],
            "door f (hall) moved to ratio 0.000; expected to stay shut (needs force_flag 1)");
}

TEST_F(VerdictTest, ThePlugInMustSayHowItTookTheBuild) {
  log.clear();
  EXPECT_EQ(judge().problems,
            std::vector<std::string>{"the plug-in never logged that it verified the game build"});

  // On a build it must refuse, the doors stay as they are and the log says it stays inactive.
  world.time_date_stamp = 0x12345678;
  opened().ratios.resize(1);
  opened().changed_by_call = false;
  forced().changed_by_call = false;
  EXPECT_EQ(judge().problems, std::vector<std::string>{
                                  "the plug-in never logged that it stays inactive on this build"});
  log = {
      "[ravelhatch] module at 0x10000 is not the expected build (need SizeOfImage 184995840 "
      "and TimeDateStamp 0x6af783d4); plugin stays inactive"};
  EXPECT_TRUE(judge().passed());
}

TEST_F(VerdictTest, APlugInDisabledInTheIniNeedNotBindAndMustTouchNothing) {
  settings.enabled = false;
  log.clear();
  opened().ratios.resize(1);
  opened().changed_by_call = false;
  forced().changed_by_call = false;
  EXPECT_TRUE(judge().passed());
}

}  // namespace
}  // namespace ravelhatch::sim
