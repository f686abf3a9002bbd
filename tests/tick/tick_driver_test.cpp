// The tick driver in the own process, against the stand-in game, with a clock the test sets and
// a scan that takes as long as the test says.

#include "tick/tick_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "game/test_pages.hpp"
#include "game/world_gate.hpp"
#include "host/log_format.hpp"
#include "standin/host_os.hpp"
#include "standin/manual_clock.hpp"
#include "standin/regions_below_image.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "support/hex_text.hpp"
#include "support/logged_lines.hpp"
#include "support/unreadable_memory.hpp"
#include "tick/pool_scan.hpp"

namespace ravelhatch::tick {
namespace {

using game::gate_values_text;
using game::GateRvas;
using game::GateValues;
using host::line;
using host::MessageId;
using standin::DoorSpec;
using standin::ManualClock;
using standin::StandInGame;
using testing::CapturedLog;

// Moves `clock` on by a host step of `seconds`, to the nearest nanosecond.
void advance_seconds(const ManualClock& clock, double seconds) {
  clock.advance(std::chrono::round<std::chrono::nanoseconds>(vocab::Seconds(seconds)));
}

// Counts scans; each one lets the clock run on by the next of the durations it was given, and
// leaves the pass under way at the next of the cursors it was given (0 completes the pass).
class TimedScan final : public DoorScan {
 public:
  explicit TimedScan(ManualClock& clock) : clock_(clock) {}
  void scan_doors(PluginState& state, const game::GameBinding& binding, doors::Slice& /*slice*/,
                  game::CallMemory /*memory*/) const override {
    last_image_base = binding.image_base();
    ++scans;
    if (!durations_ns.empty()) {
      clock_.advance(std::chrono::nanoseconds(durations_ns.front()));
      durations_ns.pop_front();
    }
    state.walk.pass.end();
    if (!cursors.empty()) {
      if (cursors.front() != 0) {
        state.walk.pass.begin(doors::PoolDescriptor{0x10000, 0x100, 1024, 0x10000, 1});
        state.walk.pass.go_on_at(cursors.front());
      }
      cursors.pop_front();
    }
  }

  mutable int scans = 0;
  mutable std::uint64_t last_image_base = 0;
  mutable std::deque<std::int64_t> durations_ns;
  mutable std::deque<std::uint64_t> cursors;

 private:
  ManualClock& clock_;
};

// The own process's memory, with each request that touches the world gate's values counted
// (binding reads through it too); a request that touches the refused address fails.
class GateReader final : public game::MemoryReader {
 public:
  explicit GateReader(std::uint64_t image_base) : image_base_(image_base) {}
  bool copy(std::uint64_t address, void* destination, std::size_t count,
            std::size_t& copied) const override {
    const auto touches = [&](std::uint64_t place) {
      return address <= place && place < address + count;
    };
    const GateRvas& gate = game::supported_build.world.gate;
    if (std::ranges::any_of(std::array{gate.gate_word, gate.gate_byte_1, gate.gate_byte_2,
                                       gate.gate_byte_3, gate.gate_byte_4},
                            [&](std::uint64_t rva) { return touches(image_base_ + rva); })) {
      ++requests;
    }
    if (refused && touches(*refused)) return false;
    return game::process_reader().copy(address, destination, count, copied);
  }
  mutable int requests = 0;
  std::optional<std::uint64_t> refused;

 private:
  std::uint64_t image_base_;
};

// The door component ids get_door_comp was asked for, in order.
std::vector<std::uint32_t> door_comp_ids_of(const std::vector<standin::GameCall>& calls) {
  std::vector<std::uint32_t> ids;
  for (const standin::GameCall& call : calls) {
    if (call.function == &game::GameFunctions::get_door_comp) {
      ids.push_back(std::get<std::uint32_t>(call.arguments.at(0)));
    }
  }
  return ids;
}

class TickDriver : public ::testing::Test {
 protected:
  TickDriver() { use_settings(config::default_settings()); }

  void use_settings(const config::Settings& settings) {
    state_ = std::make_unique<PluginState>(settings, clock_.now());
  }
  void tick(double step) {
    run_tick(*state_, vocab::Seconds(step),
             {clock_, ask_host_, scan_, {gate_reader_, *regions_}, game::known_builds});
  }
  // One interval tick of the default 1 s interval, in four steps of 0.25 s, each a quarter of a
  // second of monotonic time.
  void interval_tick() {
    for (int quarter = 0; quarter < 4; ++quarter) {
      advance_seconds(clock_, 0.25);
      tick(0.25);
    }
  }
  PluginState& state() { return *state_; }
  // Doors of a listed model within the radius that no attempt opens, in these slots.
  void place_stuck_doors(std::initializer_list<std::uint32_t> slots) {
    for (std::uint32_t slot : slots) {
      standin::EntitySpec door;
      door.position = standin::CellPosition::at(1.0f, 0, 0);
      door.model_id = 1;
      door.model_hash = config::builtin_model_hashes[0];
      door.direct_hash = config::builtin_model_hashes[0];
      door.door = DoorSpec{.behaviour = {.stuck_attempts = 100}};
      game_.place_entity(slot, door);
    }
  }
  std::vector<std::string> messages() const { return log_.messages(); }
  std::string verified_line() const {
    return line<MessageId::verified_game_build>(testing::hex_text(game_.image_base())).text;
  }

  CapturedLog log_;
  StandInGame game_;
  ManualClock clock_;
  TimedScan scan_{clock_};
  GateReader gate_reader_{game_.image_base()};
  const game::RegionQuery* regions_ = &game::process_regions();
  int host_asked_ = 0;
  game::TargetImageQuery ask_host_ = [this] {
    ++host_asked_;
    return std::optional<host::TargetImageAnswer>({0, game_.image_base()});
  };
  std::unique_ptr<PluginState> state_;
};

TEST(TickStep, BadStepsCountAsZeroAndLongOnesAsOneSecond) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double step;
    double counted;
  };
  for (const Case c : {Case{nan, 0.0}, Case{inf, 0.0}, Case{-inf, 0.0}, Case{-0.5, 0.0},
                       Case{-0.0, 0.0}, Case{5.0, 1.0}, Case{1.0, 1.0}, Case{0.016, 0.016}}) {
    SCOPED_TRACE(c.step);
    const double counted = sanitize_step(vocab::Seconds(c.step)).count();
    EXPECT_EQ(counted, c.counted);
    EXPECT_FALSE(std::signbit(counted));
  }
}

TEST_F(TickDriver, BadStepsLeaveBothClocksAloneAndALongStepAddsOneSecond) {
  config::Settings slow = config::default_settings();
  slow.interval_s = 10.0;
  use_settings(slow);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), -0.5, -0.0}) {
    tick(bad);
  }
  EXPECT_EQ(state().plugin_clock.count(), 0.0);
  EXPECT_EQ(state().interval_accumulator.count(), 0.0);
  tick(5.0);
  EXPECT_EQ(state().plugin_clock.count(), 1.0);
  EXPECT_EQ(state().interval_accumulator.count(), 1.0);
}

TEST_F(TickDriver, TenStepsOfATenthFallShortOfOneSecondSoTheEleventhIsTheIntervalTick) {
  for (int n = 0; n < 10; ++n) tick(0.1);
  EXPECT_EQ(host_asked_, 0);
  EXPECT_LT(state().interval_accumulator.count(), 1.0);
  tick(0.1);
  EXPECT_EQ(host_asked_, 1);
  EXPECT_EQ(state().interval_accumulator.count(), 0.0);
  EXPECT_TRUE(std::holds_alternative<Bound>(state().phase));
}

TEST_F(TickDriver, TheExcessOverTheIntervalIsDropped) {
  tick(0.25);
  tick(0.25);
  tick(0.25);
  tick(0.2);  // 0.95
  tick(0.2);  // 1.15: an interval tick; 0.15 is dropped
  EXPECT_EQ(state().interval_accumulator.count(), 0.0);
  EXPECT_EQ(host_asked_, 1);
  for (int n = 0; n < 4; ++n) tick(0.2);  // 0.8
  EXPECT_EQ(host_asked_, 1);
}

// Without a base from the host the image scan runs in steps of bounded time: with a clock that
// moves 1 ms at every reading each interval tick scans for about 10 ms, the phase stays Locating
// in between with the scan's place kept, and a later interval tick binds. The host is asked once
// and its warning comes once.
TEST_F(TickDriver, TheImageScanGoesOnOverIntervalTicksUntilItBinds) {
  ask_host_ = [this] {
    ++host_asked_;
    return std::optional<host::TargetImageAnswer>({5, 0});
  };
  // A fixed walk below the image, whatever the test process maps there.
  const standin::RegionsBelowImage regions(game_.image_base(), 8);
  regions_ = &regions;
  // Every reading of the clock ends the step's budget: one region per step.
  clock_.step_every_reading(game::image_scan_step_budget);
  int ticks_locating = 0;
  for (int n = 0; n < 100'000 && std::holds_alternative<Locating>(state().phase); ++n) {
    interval_tick();
    if (std::holds_alternative<Locating>(state().phase)) ++ticks_locating;
  }
  ASSERT_TRUE(std::holds_alternative<Bound>(state().phase)) << ::testing::PrintToString(messages());
  // One region per binding step, each on an interval tick of its own.
  EXPECT_EQ(ticks_locating, static_cast<int>(regions.regions_before_image()));
  EXPECT_EQ(host_asked_, 1);
  const std::vector<std::string> lines = messages();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], line<MessageId::target_image_status>("5").text);
  EXPECT_EQ(lines[1], verified_line());
}

TEST_F(TickDriver, ALongFrameThatCompletesAnIntervalDoesNothing) {
  tick(0.25);
  tick(0.25);
  tick(0.25);
  tick(0.3);
  EXPECT_EQ(state().interval_accumulator.count(), 0.0);
  EXPECT_EQ(host_asked_, 0);
  EXPECT_TRUE(std::holds_alternative<Locating>(state().phase));
  for (int n = 0; n < 4; ++n) tick(0.25);  // a step of exactly 0.25 s does the work
  EXPECT_EQ(host_asked_, 1);
}

TEST_F(TickDriver, AHostThatAlwaysTicksLongFramesNeverBinds) {
  for (int n = 0; n < 200; ++n) tick(0.3);
  EXPECT_EQ(host_asked_, 0);
  EXPECT_TRUE(messages().empty());
  EXPECT_GT(state().plugin_clock.count(), 59.0);
}

TEST_F(TickDriver, WithoutStartDelayTheBindingTickAlreadyScans) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  use_settings(now);
  interval_tick();
  EXPECT_EQ(scan_.scans, 1);
  EXPECT_EQ(scan_.last_image_base, game_.image_base());
  EXPECT_EQ(messages(), (std::vector<std::string>{verified_line(),
                                                  line<MessageId::world_ready>(
                                                      "Some((0, 1, 0, 0, 0))",
                                                      host::decimal(platform::current_thread_id()))
                                                      .text}));
}

// The gate is read with four guarded reads per interval tick, ready or not, and the world-ready
// and waiting lines show the values just read without reading them again.
TEST_F(TickDriver, EachIntervalTickReadsTheGateWithFourReads) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  use_settings(now);
  interval_tick();  // binds, the world-ready line, a scan
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(gate_reader_.requests, 4);
  interval_tick();
  EXPECT_EQ(gate_reader_.requests, 8);

  game_.set_gate_values(standin::GateValues::loading());
  state().last_wait_message_at = clock_.now();
  advance_seconds(clock_, 60);
  interval_tick();  // the waiting line
  EXPECT_EQ(messages().back(), line<MessageId::waiting_for_world>("Some((1, 0, 0, 0, 0))").text);
  EXPECT_EQ(gate_reader_.requests, 12);
  EXPECT_EQ(scan_.scans, 2);
}

class TickDriverGateRead : public TickDriver,
                           public ::testing::WithParamInterface<std::uint64_t GateRvas::*> {};

// Each value that cannot be read makes the reading absent, and the world waits.
TEST_P(TickDriverGateRead, OneUnreadableValueMakesTheReadingAbsent) {
  gate_reader_.refused = game_.image_base() + game::supported_build.world.gate.*GetParam();
  state().last_wait_message_at = vocab::MonotonicTime{};
  interval_tick();
  EXPECT_EQ(scan_.scans, 0);
  EXPECT_EQ(messages().back(), line<MessageId::waiting_for_world>("None").text);
}

INSTANTIATE_TEST_SUITE_P(Values, TickDriverGateRead,
                         ::testing::Values(&GateRvas::gate_word, &GateRvas::gate_byte_1,
                                           &GateRvas::gate_byte_2, &GateRvas::gate_byte_3,
                                           &GateRvas::gate_byte_4));

TEST_F(TickDriver, TheStartDelayIsServedOnTheMonotonicClock) {
  interval_tick();  // binds; the gate reads ready from here on
  EXPECT_EQ(scan_.scans, 0);
  for (int n = 0; n < 4; ++n) interval_tick();  // 4 s of ready
  EXPECT_EQ(scan_.scans, 0);
  interval_tick();  // exactly 5 s: the delay has passed
  EXPECT_EQ(scan_.scans, 1);
  interval_tick();
  EXPECT_EQ(scan_.scans, 2);
}

TEST_F(TickDriver, ANotReadyReadingServesTheStartDelayAgainWithoutASecondReadyLine) {
  config::Settings short_delay = config::default_settings();
  short_delay.start_delay_s = 2.0;
  use_settings(short_delay);
  interval_tick();  // binds, ready since now
  interval_tick();
  interval_tick();  // 2 s of ready: scan 1
  ASSERT_EQ(scan_.scans, 1);
  game_.set_gate_values(standin::GateValues::loading());
  interval_tick();  // not ready
  game_.set_gate_values({});
  interval_tick();  // ready again: the delay starts over
  interval_tick();
  EXPECT_EQ(scan_.scans, 1);
  interval_tick();
  EXPECT_EQ(scan_.scans, 2);
  const std::vector<std::string> lines = messages();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& text) {
                            return text.starts_with(testing::message_start(MessageId::world_ready));
                          }),
            1);
}

TEST_F(TickDriver, AGateThatNeverReadsReadyLogsOneWaitingLinePerThirtySeconds) {
  game_.set_gate_values(standin::GateValues::loading());
  std::vector<int> waiting_at;
  for (int second = 1; second <= 125; ++second) {
    const std::size_t before = messages().size();
    interval_tick();
    if (messages().size() > before) waiting_at.push_back(second);
  }
  // Second 1 binds and logs the verified line; the state began at second 0.
  EXPECT_EQ(waiting_at, (std::vector<int>{1, 30, 60, 90, 120}));
  EXPECT_EQ(messages()[1], line<MessageId::waiting_for_world>("Some((1, 0, 0, 0, 0))").text);
  EXPECT_EQ(scan_.scans, 0);
}

// A monotonic clock that goes back an hour (a suspended or migrated process) measures nothing:
// the start delay is served once more from the jump, not for the hour, and the waiting line
// comes at the jump and then every 30 s, not an hour later.
TEST_F(TickDriver, AClockThatGoesBackServesTheStartDelayOnceMore) {
  interval_tick();  // binds; the gate reads ready from here on
  for (int n = 0; n < 3; ++n) interval_tick();
  clock_.advance(-std::chrono::hours(1));
  for (int n = 0; n < 5; ++n) interval_tick();
  EXPECT_EQ(scan_.scans, 0);
  interval_tick();  // 5 s of ready since the jump
  EXPECT_EQ(scan_.scans, 1);
}

TEST_F(TickDriver, AClockThatGoesBackDoesNotSilenceTheWaitingLine) {
  game_.set_gate_values(standin::GateValues::loading());
  for (int n = 0; n < 5; ++n) interval_tick();  // binds, and the first waiting line
  clock_.advance(-std::chrono::hours(1));
  std::vector<int> waiting_at;
  for (int second = 1; second <= 61; ++second) {
    const std::size_t before = messages().size();
    interval_tick();
    if (messages().size() > before) waiting_at.push_back(second);
  }
  EXPECT_EQ(waiting_at, (std::vector<int>{1, 31, 61}));
}

TEST_F(TickDriver, TheWaitingLineComesOnlyOnIntervalTicks) {
  game_.set_gate_values(standin::GateValues::loading());
  interval_tick();
  advance_seconds(clock_, 40.0);
  tick(0.25);  // not an interval tick
  EXPECT_EQ(messages().size(), 1u);
  tick(0.25);
  tick(0.25);
  tick(0.25);
  EXPECT_EQ(messages().size(), 2u);
}

struct SlowScanCase {
  const char* what;
  std::int64_t duration_ns;
  bool slow;
};

void PrintTo(const SlowScanCase& c, std::ostream* out) { *out << c.what; }

class TickDriverScanTime : public TickDriver, public ::testing::WithParamInterface<SlowScanCase> {};

TEST_P(TickDriverScanTime, CountsWholeMillisecondsOverFifteenAsSlow) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  use_settings(now);
  scan_.durations_ns = {GetParam().duration_ns};
  interval_tick();
  EXPECT_EQ(state().slow_scan_count, GetParam().slow ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TickDriverScanTime,
                         ::testing::Values(SlowScanCase{"ms_15_9", 15'900'000, false},
                                           SlowScanCase{"ms_15_999999", 15'999'999, false},
                                           SlowScanCase{"ms_16_0", 16'000'000, true},
                                           SlowScanCase{"s_2", 2'000'000'000, true},
                                           // A clock that goes back measures no scan's length.
                                           SlowScanCase{"clock_back_1_h", -3'600'000'000'000,
                                                        false}),
                         [](const auto& test) { return std::string(test.param.what); });

// The third slow scan switches the state off: it scans no more and logs nothing more, whatever
// the ticks after it bring.
TEST_F(TickDriver, TheThirdSlowScanSwitchesTheStateOff) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  use_settings(now);
  scan_.durations_ns = {16'000'000, 1'000'000, 20'500'000, 2'000'000, 15'000'000, 31'000'000};
  for (int n = 0; n < 6; ++n) {
    EXPECT_FALSE(state().switched_off) << "before scan " << n;
    interval_tick();
  }
  EXPECT_TRUE(state().switched_off);
  EXPECT_EQ(scan_.scans, 6);
  interval_tick();
  interval_tick();
  EXPECT_EQ(scan_.scans, 6);
  std::vector<std::string> lines = messages();
  lines.erase(lines.begin(), lines.begin() + 2);  // verified, world ready
  EXPECT_EQ(lines, (std::vector<std::string>{line<MessageId::slow_scan>("16", "1").text,
                                             line<MessageId::slow_scan>("20", "2").text,
                                             line<MessageId::slow_scan>("31", "3").text,
                                             line<MessageId::scan_too_slow>().text}));
}

// A pass the scan leaves unfinished goes on at every following tick, each one reading the gate
// first, until it completes; the next pass waits for the next interval tick.
TEST_F(TickDriver, AnUnfinishedPassGoesOnAtEveryTickUntilItCompletes) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  use_settings(now);
  scan_.cursors = {300, 600, 0};
  interval_tick();
  EXPECT_EQ(scan_.scans, 1);
  EXPECT_EQ(gate_reader_.requests, 4);

  struct Step {
    double seconds;
    int scans;
    int gate_reads;
  };
  // 1.25 s and 1.5 s go on with the pass, 1.75 s has none, 2.0 s is the next interval tick.
  for (const Step step :
       {Step{0.25, 2, 8}, Step{0.25, 3, 12}, Step{0.25, 3, 12}, Step{0.25, 4, 16}}) {
    advance_seconds(clock_, step.seconds);
    tick(step.seconds);
    EXPECT_EQ(scan_.scans, step.scans);
    EXPECT_EQ(gate_reader_.requests, step.gate_reads);
  }
}

// A tick that would go on with a pass while the gate reads not ready ends the pass without a
// scan, forgets how long the world has been ready and so serves the start delay again, and the
// next pass starts on an interval tick once the delay has passed.
TEST_F(TickDriver, ANotReadyGateEndsAnUnfinishedPassAndTheStartDelayAppliesAgain) {
  config::Settings short_delay = config::default_settings();
  short_delay.start_delay_s = 2.0;
  use_settings(short_delay);
  scan_.cursors = {300, 600, 0};
  for (int n = 0; n < 3; ++n) interval_tick();  // binds, then 2 s of ready: the pass begins
  ASSERT_EQ(scan_.scans, 1);
  ASSERT_TRUE(state().walk.pass.under_way());

  game_.set_gate_values(standin::GateValues::loading());
  advance_seconds(clock_, 0.016);
  tick(0.016);
  EXPECT_EQ(scan_.scans, 1);
  EXPECT_FALSE(state().walk.pass.under_way());
  EXPECT_FALSE(state().world_ready_since.has_value());

  // Ready again at once: no tick goes on with the ended pass, and the delay counts from the
  // next interval tick's reading.
  game_.set_gate_values({});
  for (int n = 0; n < 10; ++n) {
    advance_seconds(clock_, 0.016);
    tick(0.016);
  }
  EXPECT_EQ(scan_.scans, 1);
  interval_tick();
  interval_tick();
  EXPECT_EQ(scan_.scans, 1);
  interval_tick();
  EXPECT_EQ(scan_.scans, 2);
}

// A frame longer than 0.25 s, such as a loading screen, ends an unfinished pass: the first short
// frame after it does not go on with the old world's pass.
TEST_F(TickDriver, ALongFrameEndsAnUnfinishedPass) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  use_settings(now);
  scan_.cursors = {300, 0};
  interval_tick();
  ASSERT_TRUE(state().walk.pass.under_way());
  tick(0.5);
  EXPECT_FALSE(state().walk.pass.under_way());
  tick(0.1);
  EXPECT_EQ(scan_.scans, 1);
}

// Each scan that goes on with a pass is timed as one scan and counts for the slow-scan rule.
TEST_F(TickDriver, EveryScanOfAPassCountsForTheSlowScanRule) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  use_settings(now);
  scan_.durations_ns = {16'000'000, 17'000'000, 18'000'000};
  scan_.cursors = {300, 600, 900};
  interval_tick();
  tick(0.016);
  EXPECT_FALSE(state().switched_off);
  tick(0.016);
  EXPECT_TRUE(state().switched_off);
  std::vector<std::string> lines = messages();
  lines.erase(lines.begin(), lines.begin() + 2);  // verified, world ready
  EXPECT_EQ(lines, (std::vector<std::string>{line<MessageId::slow_scan>("16", "1").text,
                                             line<MessageId::slow_scan>("17", "2").text,
                                             line<MessageId::slow_scan>("18", "3").text,
                                             line<MessageId::scan_too_slow>().text}));
}

// The plug-in's own scan over the stand-in game, whose clock moves 1100 µs at every reading, so
// that even the longest slice is spent at the first reading after a unit of work: the interval
// tick's slice ends once the flag words are taken, the next tick handles the first
// door, and the one after it the second. Both stuck doors are attempted again retry_secs after
// their first attempt, by the plug-in clock.
TEST_F(TickDriver, ADoorHandledByAGoingOnScanIsTimedByThePluginClock) {
  config::Settings now = config::default_settings();
  now.start_delay_s = 0.0;
  now.retry_secs = 3.0;
  use_settings(now);
  place_stuck_doors({0u, 40u});
  clock_.step_every_reading(std::chrono::microseconds(1100));
  const PoolScan pool_scan;
  std::vector<std::pair<double, std::string>> attempts;
  for (int quarter = 0; quarter < 20; ++quarter) {
    const std::size_t logged = messages().size();
    advance_seconds(clock_, 0.25);
    run_tick(state(), vocab::Seconds(0.25),
             {clock_, ask_host_, pool_scan, {gate_reader_, *regions_}, game::known_builds});
    ASSERT_FALSE(state().switched_off);
    const std::vector<std::string> lines = messages();
    for (std::size_t n = logged; n < lines.size(); ++n) {
      if (lines[n].find("-> opening") != std::string::npos) {
        attempts.emplace_back(state().plugin_clock.count(), lines[n].substr(0, lines[n].find(':')));
      }
    }
  }
  const std::string first = "door entity " + host::hex(game_.entity_address(0));
  const std::string second = "door entity " + host::hex(game_.entity_address(40));
  EXPECT_EQ(attempts, (std::vector<std::pair<double, std::string>>{
                          {1.25, first}, {1.5, second}, {4.25, first}, {4.5, second}}));
}

// The plug-in's own scan with max_doors 1, so that each pass runs over many ticks: while the
// gate reads not ready no tick makes a game call, a slot the game freed during the load gets
// none, and after the load the start delay is served again before the next call.
TEST_F(TickDriver, NoGameCallWhileTheWorldIsNotReadyOrForASlotFreedDuringTheLoad) {
  config::Settings settings = config::default_settings();
  settings.start_delay_s = 1.0;
  settings.max_doors = 1;
  use_settings(settings);
  place_stuck_doors({0u, 20u, 40u});
  const PoolScan pool_scan;
  const auto run_for = [&](double seconds, double step) {
    const auto ticks = static_cast<int>(std::lround(seconds / step));
    for (int n = 0; n < ticks; ++n) {
      advance_seconds(clock_, step);
      run_tick(state(), vocab::Seconds(step),
               {clock_, ask_host_, pool_scan, {gate_reader_, *regions_}, game::known_builds});
    }
    ASSERT_FALSE(state().switched_off);
  };
  // Bound at 1 s, ready since then: the first pass begins at 2 s and handles slot 0.
  run_for(2.0, 0.25);
  ASSERT_EQ(door_comp_ids_of(game_.calls()),
            (std::vector<std::uint32_t>{game_.door_component_id(0)}));
  ASSERT_TRUE(state().walk.pass.under_way());

  game_.set_gate_values(standin::GateValues::loading());
  game_.clear_calls();
  run_for(1.5, 1.0 / 60);
  EXPECT_TRUE(game_.calls().empty());
  EXPECT_FALSE(state().walk.pass.under_way());

  // The load frees slot 20, and a long frame follows; the world is ready again after it.
  run_for(0.5, 0.5);
  game_.set_slot_flags(20, 0);
  game_.set_gate_values({});
  run_for(1.0, 1.0 / 60);
  EXPECT_TRUE(game_.calls().empty()) << "the start delay is served first";
  run_for(3.0, 1.0 / 60);
  const std::vector<std::uint32_t> asked = door_comp_ids_of(game_.calls());
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(std::count(asked.begin(), asked.end(), game_.door_component_id(20)), 0);
  EXPECT_GT(std::count(asked.begin(), asked.end(), game_.door_component_id(40)), 0);
}

TEST_F(TickDriver, AFailedBindingEndsAllWorkForTheState) {
  game_.image(0).set_time_date_stamp(0x12345678);
  interval_tick();
  EXPECT_TRUE(std::holds_alternative<Inactive>(state().phase));
  for (int n = 0; n < 10; ++n) interval_tick();
  EXPECT_EQ(host_asked_, 1);
  EXPECT_EQ(scan_.scans, 0);
  EXPECT_EQ(
      messages(),
      (std::vector<std::string>{
          testing::not_the_expected_build_line(game_.image_base(), game::supported_build).text}));
}

// A base from the host that lies on a guard page: binding reads nothing there, so the page keeps
// its guard (the system's copy would disarm it on Windows and under Wine 10), and the module
// there is not the expected build.
TEST_F(TickDriver, BindingReadsNoHeaderOnAGuardPage) {
  if (!testing::guard_page_behaviour().made) GTEST_SKIP() << testing::no_guard_pages;
  game::fakes::TestPages pages(1);
  pages.commit(0);
  pages.protect(0, standin::PageAccess::guarded);
  ask_host_ = [&pages] { return std::optional<host::TargetImageAnswer>({0, pages.address(0)}); };
  interval_tick();
  EXPECT_TRUE(std::holds_alternative<Inactive>(state().phase));
  EXPECT_EQ(standin::page_guard_armed(pages.bytes(0)), true);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages().front(),
            testing::not_the_expected_build_line(pages.address(0), game::supported_build).text);
}

TEST(GateValuesText, NamesAbsentAndPresentValues) {
  EXPECT_EQ(gate_values_text(std::nullopt), "None");
  EXPECT_EQ(gate_values_text(GateValues{0, 1, 0, 0, 0}), "Some((0, 1, 0, 0, 0))");
  EXPECT_EQ(gate_values_text(GateValues{4294967295u, 255, 2, 3, 4}),
            "Some((4294967295, 255, 2, 3, 4))");
}

TEST(GateValues, ReadyOnlyWithAllFiveReadyValues) {
  EXPECT_TRUE(world_is_ready(GateValues{0, 1, 0, 0, 0}, game::supported_build));
  EXPECT_FALSE(world_is_ready(std::nullopt, game::supported_build));
  EXPECT_FALSE(world_is_ready(GateValues{0, 1, 0, 0, 1}, game::supported_build));
  EXPECT_FALSE(world_is_ready(GateValues{0, 2, 0, 0, 0}, game::supported_build));
  EXPECT_FALSE(world_is_ready(GateValues{7, 1, 0, 0, 0}, game::supported_build));
}

TEST(GateValues, OneUnreadableValueMakesTheReadingAbsent) {
  if (!testing::no_access_pages_fail()) GTEST_SKIP() << testing::no_access_pages_read;
  StandInGame game;
  game::BlockReader reads(game::process_reader());
  ASSERT_TRUE(game::read_gate_values(game.image_base(), game::supported_build, reads).has_value());
  game.image(0).make_page_unreadable(game::supported_build.world.gate.gate_byte_4);
  EXPECT_EQ(game::read_gate_values(game.image_base(), game::supported_build, reads), std::nullopt);
}

}  // namespace
}  // namespace ravelhatch::tick
