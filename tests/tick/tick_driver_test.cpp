// The tick driver in the own process, against the stand-in game, with a clock the test sets and
// the plug-in's own scan, whose calls the stand-in's world scripts (support/scripted_scans.hpp).

#include "tick/tick_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "game/test_pages.hpp"
#include "game/world_gate.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "standin/host_os.hpp"
#include "standin/manual_clock.hpp"
#include "standin/regions_below_image.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "support/logged_lines.hpp"
#include "support/pool_line.hpp"
#include "support/scripted_scans.hpp"
#include "support/stuck_door.hpp"
#include "support/unreadable_memory.hpp"

namespace ravelhatch::tick {
namespace {

using game::gate_values_text;
using game::GateRvas;
using game::GateValues;
using host::MessageId;
using standin::ManualClock;
using standin::StandInGame;
using testing::CapturedLog;
using testing::ScriptedScans;

// Moves `clock` on by a host step of `seconds`, to the nearest nanosecond.
void advance_seconds(const ManualClock& clock, double seconds) {
  clock.advance(std::chrono::round<std::chrono::nanoseconds>(vocab::Seconds(seconds)));
}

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

// The regions of `inner`, each question costing `cost` of `clock`: the image scan's work.
class ChargedRegions final : public game::RegionQuery {
 public:
  ChargedRegions(const game::RegionQuery& inner, const ManualClock& clock,
                 std::chrono::nanoseconds cost)
      : inner_(inner), clock_(clock), cost_(cost) {}
  [[nodiscard]] std::optional<platform::MemoryRegion> region_at(
      std::uint64_t address) const override {
    clock_.advance(cost_);
    return inner_.region_at(address);
  }

 private:
  const game::RegionQuery& inner_;
  const ManualClock& clock_;
  std::chrono::nanoseconds cost_;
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

// The settings of every test here: the default ones, with no start delay unless a test says so.
config::Settings settings_with_start_delay(double seconds) {
  config::Settings settings = config::default_settings();
  settings.start_delay_s = seconds;
  return settings;
}

class TickDriver : public ::testing::Test {
 protected:
  TickDriver() { use_settings(settings_with_start_delay(0.0)); }

  void use_settings(const config::Settings& settings) {
    state_ = std::make_unique<PluginState>(settings, clock_.now());
  }
  void tick(double step) {
    run_tick(*state_, vocab::Seconds(step),
             {clock_, ask_host_, {gate_reader_, *regions_}, game::known_builds});
  }
  // One interval tick of the default 1 s interval, in four host steps of 0.25 s, while the
  // monotonic clock moves on by `monotonic_seconds` in all.
  void interval_tick(double monotonic_seconds = 1.0) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      advance_seconds(clock_, monotonic_seconds / 4);
      tick(0.25);
    }
  }
  // Ticks of `step` for `seconds` of both clocks.
  void run_for(double seconds, double step) {
    const auto ticks = static_cast<int>(std::lround(seconds / step));
    for (int n = 0; n < ticks; ++n) {
      advance_seconds(clock_, step);
      tick(step);
    }
    ASSERT_FALSE(state().slow_scans.switched_off);
  }
  PluginState& state() { return *state_; }
  // Doors of a listed model within the radius that no attempt opens, in these slots.
  void place_stuck_doors(std::initializer_list<std::uint32_t> slots) {
    for (std::uint32_t slot : slots) game_.place_entity(slot, testing::stuck_door_at(1.0f));
  }
  std::vector<std::string> messages() const { return log_.messages(); }
  // The lines after those of the first scan of a state without start delay: the verified line,
  // the world-ready line and the pool line.
  std::vector<std::string> messages_after_the_first_scan() const {
    std::vector<std::string> lines = messages();
    EXPECT_GE(lines.size(), 3u);
    lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(3, std::ssize(lines)));
    return lines;
  }
  std::string verified_line() const {
    return testing::verified_build_line(game_.image_base()).text;
  }
  static std::string world_ready_line() {
    return testing::world_ready_line(platform::current_thread_id()).text;
  }
  static std::string waiting_line(const std::optional<GateValues>& gate) {
    return host::line<MessageId::waiting_for_world>(gate_values_text(gate)).text;
  }
  static std::string slow_scan_line(int milliseconds, int slow) {
    return host::line<MessageId::slow_scan>(host::decimal(milliseconds), host::decimal(slow)).text;
  }

  CapturedLog log_;
  StandInGame game_;
  ManualClock clock_;
  ScriptedScans scans_{game_, clock_};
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
  EXPECT_EQ(state().tick.plugin_clock.count(), 0.0);
  EXPECT_EQ(state().tick.interval_accumulator.count(), 0.0);
  tick(5.0);
  EXPECT_EQ(state().tick.plugin_clock.count(), 1.0);
  EXPECT_EQ(state().tick.interval_accumulator.count(), 1.0);
}

// Which host step completes the default 1 s interval: the binding asks the host on it, unless
// it is a long frame, which does no work.
struct IntervalCase {
  const char* what;
  struct Step {
    double seconds;
    // The interval completes with this step: the accumulator starts again from zero.
    bool interval;
    int host_asked_after;
  };
  std::vector<Step> steps;
};
void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.what; }

class TickDriverInterval : public TickDriver, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(TickDriverInterval, IsCompletedByTheStepThatReachesIt) {
  for (std::size_t n = 0; n < GetParam().steps.size(); ++n) {
    const IntervalCase::Step& step = GetParam().steps[n];
    SCOPED_TRACE(n);
    tick(step.seconds);
    EXPECT_EQ(state().tick.interval_accumulator.count() == 0.0, step.interval);
    EXPECT_EQ(host_asked_, step.host_asked_after);
  }
  EXPECT_TRUE(std::holds_alternative<Bound>(state().tick.phase));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickDriverInterval,
    ::testing::Values(
        // Ten steps of a tenth fall short of one second.
        IntervalCase{"the_eleventh_tenth",
                     {{0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, false, 0},
                      {0.1, true, 1}}},
        // 1.15 s: the 0.15 s beyond the interval is dropped, so 0.8 s more is no interval.
        IntervalCase{"the_excess_is_dropped",
                     {{0.25, false, 0},
                      {0.25, false, 0},
                      {0.25, false, 0},
                      {0.2, false, 0},
                      {0.2, true, 1},
                      {0.2, false, 1},
                      {0.2, false, 1},
                      {0.2, false, 1},
                      {0.2, false, 1}}},
        // A step of 0.3 s completes the interval but does nothing; one of exactly 0.25 s works.
        IntervalCase{"a_long_frame_does_nothing",
                     {{0.25, false, 0},
                      {0.25, false, 0},
                      {0.25, false, 0},
                      {0.3, true, 0},
                      {0.25, false, 0},
                      {0.25, false, 0},
                      {0.25, false, 0},
                      {0.25, true, 1}}}),
    [](const auto& test) { return std::string(test.param.what); });

// Without a base from the host the image scan runs in steps of bounded time: with each region
// question costing a whole step's budget each interval tick looks at one region, the phase
// stays Locating in between with the scan's place kept, and a later interval tick binds. The
// host is asked once and its warning comes once.
TEST_F(TickDriver, TheImageScanGoesOnOverIntervalTicksUntilItBinds) {
  ask_host_ = [this] {
    ++host_asked_;
    return std::optional<host::TargetImageAnswer>({5, 0});
  };
  // A fixed walk below the image, whatever the test process maps there.
  const standin::RegionsBelowImage below(game_.image_base(), 8);
  const ChargedRegions regions(below, clock_, game::image_scan_step_budget);
  regions_ = &regions;
  int ticks_locating = 0;
  for (int n = 0; n < 100'000 && std::holds_alternative<Locating>(state().tick.phase); ++n) {
    interval_tick();
    if (std::holds_alternative<Locating>(state().tick.phase)) ++ticks_locating;
  }
  ASSERT_TRUE(std::holds_alternative<Bound>(state().tick.phase))
      << ::testing::PrintToString(messages());
  EXPECT_EQ(ticks_locating, static_cast<int>(below.regions_before_image()));
  EXPECT_EQ(host_asked_, 1);
  const std::vector<std::string> lines = messages();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], host::line<MessageId::target_image_status>("5").text);
  EXPECT_EQ(lines[1], verified_line());
}

TEST_F(TickDriver, AHostThatAlwaysTicksLongFramesNeverBinds) {
  for (int n = 0; n < 200; ++n) tick(0.3);
  EXPECT_EQ(host_asked_, 0);
  EXPECT_TRUE(messages().empty());
  EXPECT_GT(state().tick.plugin_clock.count(), 59.0);
}

TEST_F(TickDriver, WithoutStartDelayTheBindingTickAlreadyScans) {
  scans_.place({0});
  interval_tick();
  EXPECT_EQ(scans_.examined(), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(messages(), (std::vector<std::string>{verified_line(), world_ready_line(),
                                                  testing::pool_line(game_).text}));
}

// The gate is read with four guarded reads per interval tick, ready or not, and the world-ready
// and waiting lines show the values just read without reading them again.
TEST_F(TickDriver, EachIntervalTickReadsTheGateWithFourReads) {
  scans_.place({0});
  interval_tick();  // binds, the world-ready line, a scan
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(gate_reader_.requests, 4);
  interval_tick();
  EXPECT_EQ(gate_reader_.requests, 8);

  game_.set_gate_values(standin::GateValues::loading());
  state().tick.last_wait_message_at = clock_.now();
  advance_seconds(clock_, 60);
  interval_tick();  // the waiting line
  EXPECT_EQ(messages().back(), waiting_line(GateValues{1, 0, 0, 0, 0}));
  EXPECT_EQ(gate_reader_.requests, 12);
  EXPECT_EQ(scans_.scans(), 2u);
}

// Each gate value that cannot be read, refused by the reader or on a page without access, makes
// the reading absent, and the world waits. The regions say what a page allows before any read,
// so a page without access is never read, whether or not the system's copy would read it.
enum class Unreadable { refused, no_access_page };
struct GateReadCase {
  std::uint64_t GateRvas::*value;
  Unreadable how;
};
void PrintTo(const GateReadCase& c, std::ostream* out) {
  *out << (c.how == Unreadable::refused ? "refused" : "no_access_page");
}

class TickDriverGateRead : public TickDriver, public ::testing::WithParamInterface<GateReadCase> {};

TEST_P(TickDriverGateRead, OneUnreadableValueMakesTheReadingAbsent) {
  scans_.place({0});
  const std::uint64_t rva = game::supported_build.world.gate.*GetParam().value;
  if (GetParam().how == Unreadable::refused) {
    gate_reader_.refused = game_.image_base() + rva;
  } else {
    game_.image(0).make_page_unreadable(rva);
  }
  state().tick.last_wait_message_at = vocab::MonotonicTime{};
  interval_tick();
  ASSERT_TRUE(std::holds_alternative<Bound>(state().tick.phase));
  EXPECT_EQ(scans_.scans(), 0u);
  EXPECT_EQ(messages().back(), waiting_line(std::nullopt));
}

std::vector<GateReadCase> gate_read_cases() {
  std::vector<GateReadCase> cases;
  for (const Unreadable how : {Unreadable::refused, Unreadable::no_access_page}) {
    for (std::uint64_t GateRvas::*value :
         {&GateRvas::gate_word, &GateRvas::gate_byte_1, &GateRvas::gate_byte_2,
          &GateRvas::gate_byte_3, &GateRvas::gate_byte_4}) {
      cases.push_back({value, how});
    }
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Values, TickDriverGateRead, ::testing::ValuesIn(gate_read_cases()));

// The start delay is served on the monotonic clock, which here runs at half the pace of the
// host's steps: the plug-in's clock would count it served five interval ticks early.
TEST_F(TickDriver, TheStartDelayIsServedOnTheMonotonicClock) {
  use_settings(settings_with_start_delay(5.0));
  scans_.place({0});
  interval_tick(0.5);                              // binds; the gate reads ready from here on
  for (int n = 0; n < 9; ++n) interval_tick(0.5);  // 4.5 s of ready, 9 s of host steps
  EXPECT_EQ(scans_.scans(), 0u);
  interval_tick(0.5);  // exactly 5 s: the delay has passed
  EXPECT_EQ(scans_.scans(), 1u);
  interval_tick(0.5);
  EXPECT_EQ(scans_.scans(), 2u);
}

TEST_F(TickDriver, ANotReadyReadingServesTheStartDelayAgainWithoutASecondReadyLine) {
  use_settings(settings_with_start_delay(2.0));
  scans_.place({0});
  interval_tick();  // binds, ready since now
  interval_tick();
  interval_tick();  // 2 s of ready: scan 1
  ASSERT_EQ(scans_.scans(), 1u);
  game_.set_gate_values(standin::GateValues::loading());
  interval_tick();  // not ready
  game_.set_gate_values({});
  interval_tick();  // ready again: the delay starts over
  interval_tick();
  EXPECT_EQ(scans_.scans(), 1u);
  interval_tick();
  EXPECT_EQ(scans_.scans(), 2u);
  const std::vector<std::string> lines = messages();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), world_ready_line()), 1);
}

TEST_F(TickDriver, AGateThatNeverReadsReadyLogsOneWaitingLinePerThirtySeconds) {
  scans_.place({0});
  game_.set_gate_values(standin::GateValues::loading());
  std::vector<int> waiting_at;
  for (int second = 1; second <= 125; ++second) {
    const std::size_t before = messages().size();
    interval_tick();
    if (messages().size() > before) waiting_at.push_back(second);
  }
  // Second 1 binds and logs the verified line; the state began at second 0.
  EXPECT_EQ(waiting_at, (std::vector<int>{1, 30, 60, 90, 120}));
  EXPECT_EQ(messages()[1], waiting_line(GateValues{1, 0, 0, 0, 0}));
  EXPECT_EQ(scans_.scans(), 0u);
}

// A monotonic clock that goes back an hour (a suspended or migrated process) measures nothing:
// the start delay is served once more from the jump, not for the hour, and the waiting line
// comes at the jump and then every 30 s, not an hour later.
TEST_F(TickDriver, AClockThatGoesBackServesTheStartDelayOnceMore) {
  use_settings(settings_with_start_delay(5.0));
  scans_.place({0});
  interval_tick();  // binds; the gate reads ready from here on
  for (int n = 0; n < 3; ++n) interval_tick();
  clock_.advance(-std::chrono::hours(1));
  for (int n = 0; n < 5; ++n) interval_tick();
  EXPECT_EQ(scans_.scans(), 0u);
  interval_tick();  // 5 s of ready since the jump
  EXPECT_EQ(scans_.scans(), 1u);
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
  scans_.place({0});
  scans_.costs = {std::chrono::nanoseconds(GetParam().duration_ns)};
  interval_tick();
  ASSERT_EQ(scans_.scans(), 1u);
  EXPECT_EQ(state().slow_scans.slow_scan_count, GetParam().slow ? 1u : 0u);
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
  scans_.place({0});
  using std::chrono::microseconds;
  scans_.costs = {microseconds(16'000), microseconds(1'000),  microseconds(20'500),
                  microseconds(2'000),  microseconds(15'000), microseconds(31'000)};
  for (int n = 0; n < 6; ++n) {
    EXPECT_FALSE(state().slow_scans.switched_off) << "before scan " << n;
    interval_tick();
  }
  EXPECT_TRUE(state().slow_scans.switched_off);
  EXPECT_EQ(scans_.scans(), 6u);
  interval_tick();
  interval_tick();
  EXPECT_EQ(scans_.scans(), 6u);
  EXPECT_EQ(
      messages_after_the_first_scan(),
      (std::vector<std::string>{slow_scan_line(16, 1), slow_scan_line(20, 2), slow_scan_line(31, 3),
                                host::line<MessageId::scan_too_slow>().text}));
}

// A pass the scan leaves unfinished goes on at every following tick, each one reading the gate
// first, until it completes; the next pass waits for the next interval tick.
TEST_F(TickDriver, AnUnfinishedPassGoesOnAtEveryTickUntilItCompletes) {
  scans_.place({0, 20, 40});  // a pass of three calls
  interval_tick();
  EXPECT_EQ(scans_.scans(), 1u);
  EXPECT_EQ(gate_reader_.requests, 4);

  struct Step {
    double seconds;
    std::vector<std::uint32_t> examined;
    int gate_reads;
  };
  // 1.25 s and 1.5 s go on with the pass, 1.75 s has none, 2.0 s is the next interval tick and
  // begins the next pass.
  for (const Step& step : {Step{0.25, {0, 20}, 8}, Step{0.25, {0, 20, 40}, 12},
                           Step{0.25, {0, 20, 40}, 12}, Step{0.25, {0, 20, 40, 0}, 16}}) {
    advance_seconds(clock_, step.seconds);
    tick(step.seconds);
    EXPECT_EQ(scans_.examined(), step.examined);
    EXPECT_EQ(gate_reader_.requests, step.gate_reads);
  }
}

// A tick that would go on with a pass while the gate reads not ready ends the pass without a
// scan, forgets how long the world has been ready and so serves the start delay again, and the
// next pass starts on an interval tick once the delay has passed.
TEST_F(TickDriver, ANotReadyGateEndsAnUnfinishedPassAndTheStartDelayAppliesAgain) {
  use_settings(settings_with_start_delay(2.0));
  scans_.place({0, 20, 40});
  for (int n = 0; n < 3; ++n) interval_tick();  // binds, then 2 s of ready: the pass begins
  ASSERT_EQ(scans_.scans(), 1u);
  ASSERT_TRUE(state().scan.pass_under_way());

  game_.set_gate_values(standin::GateValues::loading());
  advance_seconds(clock_, 0.016);
  tick(0.016);
  EXPECT_EQ(scans_.scans(), 1u);
  EXPECT_FALSE(state().scan.pass_under_way());
  EXPECT_FALSE(state().tick.world_ready_since.has_value());

  // Ready again at once: no tick goes on with the ended pass, and the delay counts from the
  // next interval tick's reading.
  game_.set_gate_values({});
  for (int n = 0; n < 10; ++n) {
    advance_seconds(clock_, 0.016);
    tick(0.016);
  }
  EXPECT_EQ(scans_.scans(), 1u);
  interval_tick();
  interval_tick();
  EXPECT_EQ(scans_.scans(), 1u);
  interval_tick();
  EXPECT_EQ(scans_.examined(), (std::vector<std::uint32_t>{0, 0}));
}

// A frame longer than 0.25 s, such as a loading screen, ends an unfinished pass: the first short
// frame after it does not go on with the old world's pass.
TEST_F(TickDriver, ALongFrameEndsAnUnfinishedPass) {
  scans_.place({0, 20});
  interval_tick();
  ASSERT_TRUE(state().scan.pass_under_way());
  tick(0.5);
  EXPECT_FALSE(state().scan.pass_under_way());
  tick(0.1);
  EXPECT_EQ(scans_.scans(), 1u);
}

// Each scan that goes on with a pass is timed as one scan and counts for the slow-scan rule.
TEST_F(TickDriver, EveryScanOfAPassCountsForTheSlowScanRule) {
  scans_.place({0, 20, 40, 60});
  using std::chrono::milliseconds;
  scans_.costs = {milliseconds(16), milliseconds(17), milliseconds(18)};
  interval_tick();
  tick(0.016);
  EXPECT_FALSE(state().slow_scans.switched_off);
  tick(0.016);
  EXPECT_TRUE(state().slow_scans.switched_off);
  EXPECT_TRUE(state().scan.pass_under_way());
  EXPECT_EQ(
      messages_after_the_first_scan(),
      (std::vector<std::string>{slow_scan_line(16, 1), slow_scan_line(17, 2), slow_scan_line(18, 3),
                                host::line<MessageId::scan_too_slow>().text}));
}

// Each entity the scan examines costs it 2 ms, so that every call is spent at the next one: the
// interval tick's call examines the entity in slot 0, the next tick's handles the door in slot
// 20, and the one after it the door in slot 40. Both stuck doors are attempted again retry_secs
// after their first attempt, by the plug-in clock.
TEST_F(TickDriver, ADoorHandledByAGoingOnScanIsTimedByThePluginClock) {
  config::Settings settings = settings_with_start_delay(0.0);
  settings.retry_secs = 3.0;
  use_settings(settings);
  scans_.place({0});
  place_stuck_doors({20u, 40u});
  std::vector<std::pair<double, std::string>> attempts;
  for (int quarter = 0; quarter < 20; ++quarter) {
    const std::size_t logged = messages().size();
    run_for(0.25, 0.25);
    const std::vector<std::string> lines = messages();
    for (std::size_t n = logged; n < lines.size(); ++n) {
      if (lines[n].starts_with(testing::message_start(MessageId::door_opening))) {
        attempts.emplace_back(state().tick.plugin_clock.count(),
                              lines[n].substr(0, lines[n].find(':')));
      }
    }
  }
  const std::string first =
      testing::message_start(MessageId::door_opening) + host::hex(game_.entity_address(20));
  const std::string second =
      testing::message_start(MessageId::door_opening) + host::hex(game_.entity_address(40));
  EXPECT_EQ(attempts, (std::vector<std::pair<double, std::string>>{
                          {1.25, first}, {1.5, second}, {4.25, first}, {4.5, second}}));
}

// With max_doors 1 each pass runs over many ticks: while the gate reads not ready no tick makes
// a game call, a slot the game freed during the load gets none, and after the load the start
// delay is served again before the next call.
TEST_F(TickDriver, NoGameCallWhileTheWorldIsNotReadyOrForASlotFreedDuringTheLoad) {
  config::Settings settings = settings_with_start_delay(1.0);
  settings.max_doors = 1;
  use_settings(settings);
  place_stuck_doors({0u, 20u, 40u});
  // Bound at 1 s, ready since then: the first pass begins at 2 s and handles slot 0.
  run_for(2.0, 0.25);
  ASSERT_EQ(door_comp_ids_of(game_.calls()),
            (std::vector<std::uint32_t>{game_.door_component_id(0)}));
  ASSERT_TRUE(state().scan.pass_under_way());

  game_.set_gate_values(standin::GateValues::loading());
  game_.clear_calls();
  run_for(1.5, 1.0 / 60);
  EXPECT_TRUE(game_.calls().empty());
  EXPECT_FALSE(state().scan.pass_under_way());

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
  scans_.place({0});
  game_.image(0).set_time_date_stamp(0x12345678);
  interval_tick();
  EXPECT_TRUE(std::holds_alternative<Inactive>(state().tick.phase));
  for (int n = 0; n < 10; ++n) interval_tick();
  EXPECT_EQ(host_asked_, 1);
  EXPECT_EQ(scans_.scans(), 0u);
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
  EXPECT_TRUE(std::holds_alternative<Inactive>(state().tick.phase));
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

}  // namespace
}  // namespace ravelhatch::tick
