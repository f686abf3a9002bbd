// The verdict of a run, and with it the simulator's exit status: what counts as a door that went
// wrong, and how it is named.

#include "verdict.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "host/line.hpp"
#include "support/logged_lines.hpp"

namespace ravelhatch::sim {
namespace {

using host::line;
using host::MessageId;
using testing::logged;
using testing::logged_text;

constexpr std::uint64_t listed = 0x88f8e77793317ce0;

standin::DoorSpec door_that_needs_force() {
  standin::DoorSpec door;
  door.behaviour.needs_force = true;
  return door;
}

standin::DoorSpec open_door() {
  standin::DoorSpec door;
  door.open_ratio = 1.0f;
  return door;
}

// A world of three doors, one of each expectation, and a record in which all went well.
class VerdictTest : public ::testing::Test {
 protected:
  VerdictTest() {
    world.entities = {{'a', "hall", {1, 1}, listed, standin::DoorSpec{}},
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
    // In reach from 5 s, when the world has been ready for the start delay, to the end.
    opened().ratios.push_back({6.0, 0.5f});
    opened().ratios.push_back({6.5, 1.0f});
    opened().fully_open_at = 6.5;
    opened().attempts = {{6.0, 1.0f, 0}};
    opened().changed_by_call = true;
    opened().first_seen_at = 6.0;
    forced().attempts = {
        {6.0, 1.0f, 0}, {9.0, 1.0f, 0}, {12.0, 1.0f, 0}, {15.0, 1.0f, 0}, {18.0, 1.0f, 0}};
    forced().changed_by_call = true;
  }

  Verdict judge() const { return judge_run(world, record, settings, log, reads); }
  EntityRecord& opened() { return record.entities[0]; }
  EntityRecord& forced() { return record.entities[1]; }
  EntityRecord& left_alone() { return record.entities[2]; }

  World world;
  RunRecord record;
  config::Settings settings = config::default_settings();
  std::vector<std::string> log = {logged_text(line<MessageId::verified_game_build>("0x10000"))};
  // What the reads cost in the run: 40 us for one, 300 us for a chunk.
  ReadCosts reads{40e-6, 300e-6};
};

TEST_F(VerdictTest, ARunInWhichEveryDoorFaredAsExpectedPasses) {
  const Verdict verdict = judge();
  EXPECT_TRUE(verdict.passed());
  EXPECT_EQ(verdict.exit_status(), 0);
  EXPECT_EQ(describe_verdict(verdict),
            "result: ok: 1 opened as expected, 1 stayed shut, 1 left alone\n");
}

// A run in which every door fared well but the plug-in switched itself off for slow scans
// fails, named with the time of the switch-off and each slow scan; the summary lists them.
TEST_F(VerdictTest, ARunInWhichThePluginSwitchedItselfOffFails) {
  const auto at = [](double seconds, const host::Line& made) {
    standin::LoggedLine logged_line = logged(made);
    logged_line.host_seconds = seconds;
    return logged_line;
  };
  std::vector<standin::LoggedLine> lines = {
      at(1.0, line<MessageId::verified_game_build>("0x10000")),
      at(10.1, line<MessageId::slow_scan>("27", "1")),
      at(20.25, line<MessageId::slow_scan>("46", "2"))};
  Verdict verdict = judge();
  judge_slow_scans(verdict, lines);
  EXPECT_TRUE(verdict.passed()) << "two slow scans do not fail a run";
  EXPECT_EQ(slow_scans_text(verdict.slow_scans),
            "slow scans: 2 (27 ms at 10.10 s, 46 ms at 20.25 s)\n");

  lines.push_back(at(32.0, line<MessageId::slow_scan>("16", "3")));
  lines.push_back(at(32.0, line<MessageId::scan_too_slow>()));
  verdict = judge();
  judge_slow_scans(verdict, lines);
  EXPECT_EQ(verdict.exit_status(), 1);
  EXPECT_EQ(describe_verdict(verdict),
            "result: 1 problem\n"
            "  - the plug-in switched itself off at 32.00 s after 3 slow scans (27 ms at 10.10 s, "
            "46 ms at 20.25 s, 16 ms at 32.00 s)\n");
}

TEST_F(VerdictTest, ARunWithoutSlowScansSaysSo) {
  Verdict verdict = judge();
  judge_slow_scans(verdict, {});
  EXPECT_EQ(slow_scans_text(verdict.slow_scans), "slow scans: none\n");
}

TEST_F(VerdictTest, ADoorThatShouldOpenButEndsShortOfFullyOpenIsNamed) {
  opened().ratios.back().ratio = 0.96f;  // just below full_open
  opened().fully_open_at.reset();
  // Tried again at every retry, as the plug-in does with a door that is not fully open.
  opened().attempts = forced().attempts;
  const Verdict verdict = judge();
  EXPECT_EQ(verdict.exit_status(), 1);
  ASSERT_EQ(verdict.problems.size(), 1u);
  EXPECT_EQ(verdict.problems[0],
            "door a (hall) ended at ratio 0.960 after 5 attempts; expected fully open");
  EXPECT_EQ(verdict.entities[0].problem, verdict.problems[0]);
  EXPECT_EQ(describe_verdict(verdict), "result: 1 problem\n  - " + verdict.problems[0] + "\n");
  opened().attempts.resize(1);
  EXPECT_EQ(judge().problems.at(0),
            "door a (hall) ended at ratio 0.960 after 1 attempt; expected fully open");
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

// From coming into range, a door may wait one interval and a second for its first attempt, and
// after an attempt that left it shut retry_secs, one interval and a second for the next.
TEST_F(VerdictTest, ADoorThatWaitedInRangeLongerThanTheRulesAllowFailsTheRun) {
  forced().attempts = {{6.0, 1.0f, 0}, {11.5, 1.0f, 0}, {14.5, 1.0f, 0}, {17.5, 1.0f, 0}};
  Verdict verdict = judge();
  EXPECT_EQ(verdict.problems,
            std::vector<std::string>{
                "door f (hall) waited 5.50 s in range for its next attempt after attempt 1 at "
                "6.00 s (at most 5.00 s: retry_secs of 3.00 s, the interval of 1.00 s and 1.00 s "
                "to spare)"});
  EXPECT_STREQ(result_word(verdict, verdict.entities[1]), "WRONG");
  EXPECT_EQ(verdict.exit_status(), 1);

  forced().attempts.clear();
  EXPECT_EQ(judge().problems,
            std::vector<std::string>{
                "door f (hall) waited 15.00 s in range for its first attempt, and none came "
                "before the run ended at 20.00 s (at most 2.00 s: the interval of 1.00 s and "
                "1.00 s to spare)"});
}

// A door that opened after waiting longer than allowed is late, not wrong: its line says when it
// was fully open and what the machine's reads cost, which is what a slow pass is made of. The run
// still fails. A door that waited as long and never opened stays WRONG.
TEST_F(VerdictTest, ADoorThatOpenedLaterThanAllowedIsLateWithTheReadCosts) {
  opened().attempts = {{7.5, 1.0f, 0}};  // in reach from 5 s
  opened().ratios = {{0, 0.0f}, {7.5, 0.0f}, {8.0, 1.0f}};
  opened().fully_open_at = 8.0;
  Verdict verdict = judge();
  EXPECT_EQ(verdict.problems,
            std::vector<std::string>{
                "door a (hall) opened late, fully open 3.00 s after it came in range: it waited "
                "2.50 s in range for its first attempt (at most 2.00 s: the interval of 1.00 s "
                "and 1.00 s to spare); this machine's reads in this run: one read 40.0 us, one "
                "chunk read of 64 KiB 300.0 us"});
  EXPECT_STREQ(result_word(verdict, verdict.entities[0]), "late");
  EXPECT_EQ(verdict.exit_status(), 1);

  opened().ratios = {{0, 0.0f}, {7.5, 0.0f}, {8.0, 0.5f}};
  opened().fully_open_at.reset();
  verdict = judge();
  EXPECT_STREQ(result_word(verdict, verdict.entities[0]), "WRONG");
  EXPECT_EQ(verdict.entities[0].problem,
            "door a (hall) ended at ratio 0.500 after 1 attempt; expected fully open");
}

// A run shorter than the world's story: the end of a door whose turn had not come is not judged,
// and the run passes when nothing that did happen was wrong.
TEST_F(VerdictTest, AShortRunJudgesOnlyWhatHappenedBeforeItEnded) {
  world.default_seconds = 40;
  record.game_seconds = 6.5;
  opened().ratios.resize(1);
  opened().attempts.clear();
  opened().fully_open_at.reset();
  forced().attempts.resize(1);
  Verdict verdict = judge();
  EXPECT_TRUE(verdict.problems.empty());
  EXPECT_EQ(verdict.exit_status(), 0);
  EXPECT_FALSE(verdict.entities[0].turn_came);
  EXPECT_STREQ(result_word(verdict, verdict.entities[0]), "not yet");
  EXPECT_STREQ(result_word(verdict, verdict.entities[1]), "ok");
  EXPECT_EQ(describe_verdict(verdict),
            "result: ok: 0 opened as expected, 1 stayed shut, 1 left alone; 1 not judged:\n"
            "  - door a (hall): the run ended at 6.5 s, before this door's turn\n");

  // What did happen is judged as in a whole run.
  left_alone().changed_by_call = true;
  verdict = judge();
  ASSERT_EQ(verdict.problems.size(), 1u);
  EXPECT_EQ(describe_verdict(verdict),
            "result: 1 problem\n  - " + verdict.problems[0] +
                "\nnot judged:\n  - door a (hall): the run ended at 6.5 s, before this door's "
                "turn\n");
}

// A door that should have opened and did not fails a short run too: when its attempt came in
// time to open it, or when it waited too long for one.
TEST_F(VerdictTest, AShortRunFailsADoorThatShouldHaveOpenedByThen) {
  world.default_seconds = 40;
  record.game_seconds = 8;
  forced().attempts.resize(1);
  opened().ratios.resize(1);
  opened().fully_open_at.reset();
  opened().attempts = {{6.5, 1.0f, 0}};  // the game opens it at once, yet it stayed shut
  EXPECT_EQ(judge().problems,
            std::vector<std::string>{
                "door a (hall) ended at ratio 0.000 after 1 attempt; expected fully open"});

  // A door that takes 2 s to swing open may still be on its way.
  world.entities[0].door->behaviour.swing_seconds = 2;
  EXPECT_TRUE(judge().passed());

  opened().attempts.clear();
  const Verdict verdict = judge();
  EXPECT_TRUE(verdict.entities[0].turn_came);
  EXPECT_EQ(verdict.problems,
            std::vector<std::string>{
                "door a (hall) waited 3.00 s in range for its first attempt, and none came "
                "before the run ended at 8.00 s (at most 2.00 s: the interval of 1.00 s and "
                "1.00 s to spare)"});
  EXPECT_STREQ(result_word(verdict, verdict.entities[0]), "WRONG");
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
  forced().ratios.push_back({9.2, 0.1f});
  forced().ratios.push_back({9.3, 0.0f});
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
  log = {logged_text(testing::not_the_expected_build_line(0x10000, game::supported_build))};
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

// A world that edits the INI at 8 s to list the model of door u: u may be attempted only once the
// edit is made, must be by 2 s (the plug-in's look at the file) and one interval and a second
// after it, and the plug-in must say that it read the edited file.
TEST_F(VerdictTest, ADoorListedByAnEditOfTheIniIsJudgedFromTheEditOn) {
  constexpr std::uint64_t unlisted = 0x123;
  std::vector<EntityRecord> records = record.entities;
  world.entities.push_back({'u', "cupboard", {2, 2}, unlisted, standin::DoorSpec{}});
  EntityRecord entry;
  entry.ratios = {{0, 0.0f}, {10.5, 1.0f}};
  entry.fully_open_at = 10.5;
  entry.attempts = {{10.0, 1.0f, 0}};
  entry.changed_by_call = true;
  records.push_back(entry);
  // The world's entities moved: each record names its entity again.
  for (std::size_t i = 0; i < records.size(); ++i) records[i].entity = &world.entities[i];
  record.entities = records;
  entry = records.back();

  SettingsHistory history = unchanged_settings(settings);
  history.edited_at = 8.0;
  history.edited.models.push_back(unlisted);
  log.push_back(logged_text(line<MessageId::settings_reloaded>("C:\\mods\\ravelhatch.ini")));
  const auto problems = [&] { return judge_run(world, record, history, log, reads).problems; };
  EXPECT_EQ(problems(), std::vector<std::string>{});
  EXPECT_EQ(describe_verdict(judge_run(world, record, history, log, reads)),
            "result: ok: 2 opened as expected, 1 stayed shut, 1 left alone\n");

  record.entities.back().attempts = {{7.0, 1.0f, 0}};
  EXPECT_EQ(problems(), std::vector<std::string>{
                            "door u (cupboard) was attempted at 7.00 s, before the INI was edited "
                            "at 8.00 s (then: model not listed)"});

  record.entities.back().attempts = {{12.5, 1.0f, 0}};
  record.entities.back().fully_open_at = 13.0;
  EXPECT_EQ(problems(),
            std::vector<std::string>{
                "door u (cupboard) opened late, fully open 5.00 s after it came in range: it "
                "waited 2.50 s in range for its first attempt (at most 2.00 s: the interval of "
                "1.00 s and 1.00 s to spare); this machine's reads in this run: one read 40.0 us, "
                "one chunk read of 64 KiB 300.0 us"});

  record.entities.back() = entry;
  log.pop_back();
  EXPECT_EQ(problems(),
            std::vector<std::string>{"the plug-in never logged that it read the edited INI"});
}

}  // namespace
}  // namespace ravelhatch::sim
