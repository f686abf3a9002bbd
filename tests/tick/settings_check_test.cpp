// The tick's check of the settings file, with a real file in a temporary plug-in folder, the file
// system's questions and the game-memory reads counted, the plug-in clock driven by the host's
// steps, and the plug-in's own scans over a world that scripts them (support/scripted_scans.hpp).

#include "tick/settings_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_file.hpp"
#include "config/settings_watch.hpp"
#include "game/builds/known_builds.hpp"
#include "standin/manual_clock.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/temp_folder.hpp"
#include "support/captured_log.hpp"
#include "support/counted_files.hpp"
#include "support/logged_lines.hpp"
#include "support/scripted_scans.hpp"
#include "tick/tick_driver.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::tick {
namespace {

namespace fs = std::filesystem;
using host::MessageId;
using standin::ManualClock;
using standin::utf8_of;
using testing::CapturedLog;
using testing::CountedFiles;
using testing::message_start;
using testing::save_later;
using testing::settings_line;

// The lines that say what became of a change of the settings file.
constexpr MessageId settings_file_lines[] = {
    MessageId::settings_reloaded, MessageId::settings_unchanged, MessageId::settings_not_reloaded};

// The own process's memory, every request counted.
class CountedReader final : public game::MemoryReader {
 public:
  bool copy(std::uint64_t address, void* destination, std::size_t count,
            std::size_t& copied) const override {
    ++requests;
    return game::process_reader().copy(address, destination, count, copied);
  }
  mutable int requests = 0;
};

class SettingsCheckTick : public ::testing::Test {
 protected:
  SettingsCheckTick() : folder_(temp_.make_folder("mods")) {}

  fs::path ini() const { return folder_ / "ravelhatch.ini"; }
  // Init: the settings loaded from the folder, a fresh state, the counts from zero.
  void init(std::string_view text) {
    save_later(ini(), text);
    state_ = std::make_unique<PluginState>(config::load_settings({utf8_of(ini())}, files_),
                                           clock_.now());
    reset_counts();
  }
  void reset_counts() {
    log_.clear();
    files_.stamps = 0;
    files_.reads = 0;
    reader_.requests = 0;
  }
  void tick(double step) {
    run_tick(
        *state_, vocab::Seconds(step),
        {clock_, ask_host_, {reader_, game::process_regions()}, game::known_builds, {}, files_});
  }
  // `seconds` of host steps of 0.25 s, each a quarter of a second of monotonic time too.
  void run_for(double seconds) {
    for (int quarter = 0; quarter < static_cast<int>(seconds * 4); ++quarter) {
      clock_.advance(std::chrono::milliseconds(250));
      tick(0.25);
    }
  }
  std::vector<std::string> messages() const { return log_.messages(); }
  // The lines about the settings, without binding's and the world gate's.
  std::vector<std::string> settings_lines() const {
    std::vector<std::string> lines = messages();
    std::erase_if(lines, [](const std::string& line) {
      return std::none_of(std::begin(settings_file_lines), std::end(settings_file_lines),
                          [&line](MessageId id) { return line.starts_with(message_start(id)); });
    });
    return lines;
  }
  std::string reloaded_line() const {
    return host::line<MessageId::settings_reloaded>(utf8_of(ini())).text;
  }
  std::string summary(std::string_view radius) const { return settings_line(radius).text; }

  CapturedLog log_;
  standin::TempFolder temp_;
  fs::path folder_;
  CountedFiles files_;
  standin::StandInGame game_{standin::GameOptions{.pool = {128, 0x100, 1}}};
  ManualClock clock_;
  testing::ScriptedScans scans_{game_, clock_};
  CountedReader reader_;
  game::TargetImageQuery ask_host_ = [this] {
    return std::optional<host::TargetImageAnswer>({0, game_.image_base()});
  };
  std::unique_ptr<PluginState> state_;
};

// The check comes on interval ticks only, at most once per 2 s of plug-in time, whatever the
// interval; an unchanged file costs that one query and nothing else.
TEST_F(SettingsCheckTick, AnUnchangedFileCostsOneQueryPerTwoSecondsOfPluginTime) {
  struct Case {
    const char* interval_ms;
    double step;
    int checks_in_ten_seconds;
  };
  for (const Case c : {Case{"62.5", 0.0625, 5}, Case{"1000", 0.25, 5}, Case{"3000", 0.25, 3}}) {
    SCOPED_TRACE(c.interval_ms);
    init(std::string("start_delay_s = 0\ninterval_ms = ") + c.interval_ms + "\n");
    for (int n = 0; n < static_cast<int>(10.0 / c.step); ++n) tick(c.step);
    EXPECT_EQ(files_.stamps, c.checks_in_ten_seconds);
    EXPECT_EQ(files_.reads, 0);
    EXPECT_TRUE(settings_lines().empty());
  }
}

TEST_F(SettingsCheckTick, AnEditIsPickedUpAtTheNextCheckAndNothingElseOfTheStateChanges) {
  init("start_delay_s = 0\nradius = 5\n");
  scans_.place({0}, 7.0f);  // within the radius once it is 10
  scans_.place_range(1, 100);
  run_for(1.0);  // binds and scans
  ASSERT_TRUE(std::holds_alternative<Bound>(state_->tick.phase));
  const std::uint64_t image_base = std::get<Bound>(state_->tick.phase).binding.image_base();
  state_->slow_scans.slow_scan_count = 2;
  state_->scan.door_records.store_attempts(0x123400, 3);
  (void)state_->scan.door_events.gate_once(0x123400, doors::DoorEvent::door_found,
                                           vocab::Seconds(1.0));
  // The pass that began at 1 s goes on at every tick, one slot further each.
  run_for(1.0);
  ASSERT_TRUE(state_->scan.pass_under_way());
  reset_counts();

  save_later(ini(), "start_delay_s = 0\nradius = 10\n");
  run_for(1.75);
  EXPECT_EQ(files_.stamps, 0) << "the last check was at 2 s";
  EXPECT_EQ(state_->settings.in_force.radius, 5.0f);
  run_for(0.25);  // plug-in time 4 s: the check
  EXPECT_EQ(files_.reads, 1);
  EXPECT_EQ(state_->settings.in_force.radius, 10.0f);
  EXPECT_EQ(messages(), (std::vector<std::string>{reloaded_line(), summary("10.0")}));
  // The unfinished pass ended: the tick's scan began a new one, with the new radius, at slot 0.
  ASSERT_EQ(scans_.scans(), 13u);
  EXPECT_EQ(scans_.examined()[11], 12u);
  EXPECT_EQ(scans_.examined().back(), 0u);

  ASSERT_TRUE(std::holds_alternative<Bound>(state_->tick.phase));
  EXPECT_EQ(std::get<Bound>(state_->tick.phase).binding.image_base(), image_base);
  EXPECT_EQ(state_->slow_scans.slow_scan_count, 2u);
  EXPECT_EQ(state_->scan.door_records.attempts(0x123400), 3u);
  EXPECT_FALSE(state_->scan.door_events.gate_once(0x123400, doors::DoorEvent::door_found,
                                                  vocab::Seconds(2.0)));
  EXPECT_EQ(state_->tick.plugin_clock, vocab::Seconds(4.0));
}

// A save that changes no setting, every half second (a sync tool, an editor's autosave): the
// pass under way goes on, the door tables stay, and nothing is logged.
TEST_F(SettingsCheckTick, SavesThatChangeNoSettingEndNoPassAndLogNothing) {
  const std::string text = "start_delay_s = 0\nradius = 5\nradious = 6\n";
  init(text);
  scans_.place_range(0, 120);
  run_for(1.0);
  state_->scan.door_records.store_attempts(0x123400, 3);
  run_for(1.0);
  ASSERT_TRUE(state_->scan.pass_under_way());
  reset_counts();

  for (int half_second = 0; half_second < 40; ++half_second) {
    save_later(ini(), half_second % 2 == 0 ? text : "; saved again\n" + text);
    run_for(0.5);
  }
  EXPECT_EQ(files_.reads, 10) << "each check reads the file saved since the last";
  EXPECT_TRUE(messages().empty());
  // One pass from the first scan on, each call one slot further: no pass ended.
  std::vector<std::uint32_t> one_pass(scans_.scans());
  std::iota(one_pass.begin(), one_pass.end(), 0u);
  EXPECT_EQ(scans_.examined(), one_pass);
  EXPECT_EQ(scans_.scans(), 85u);
  EXPECT_EQ(state_->scan.door_records.attempts(0x123400), 3u);
}

TEST_F(SettingsCheckTick, AFileThatIsNotUtf8KeepsTheSettingsWithOneWarning) {
  init("radius = 5\n");
  save_later(ini(), "radius = 20\n\xff\n");
  run_for(10.0);
  EXPECT_EQ(state_->settings.in_force.radius, 5.0f);
  EXPECT_EQ(
      settings_lines(),
      std::vector<std::string>{
          host::line<MessageId::settings_not_reloaded>(utf8_of(ini()), "not valid UTF-8").text});
  EXPECT_EQ(files_.reads, 1) << "read once for the change, then only asked about";
  EXPECT_EQ(files_.stamps, 6) << "five checks, and the reading of the change";
}

// enabled = 0 stops every scan and every read of game memory; the file is still looked at, and
// enabled = 1 resumes where the plug-in stood.
TEST_F(SettingsCheckTick, EnabledZeroLeavesOnlyTheCheckAndEnabledOneResumes) {
  init("start_delay_s = 0\n");
  scans_.place({0}, 8.0f);  // within the default radius, not within 7
  scans_.place({1});
  run_for(2.0);
  ASSERT_GT(scans_.scans(), 0u);
  save_later(ini(), "start_delay_s = 0\nenabled = 0\n");
  run_for(2.0);
  EXPECT_EQ(messages().back(), host::line<MessageId::disabled_by_reload>().text);
  reset_counts();
  const std::size_t scans_when_disabled = scans_.scans();

  run_for(10.0);
  EXPECT_EQ(scans_.scans(), scans_when_disabled);
  EXPECT_EQ(reader_.requests, 0) << "no game memory is read while disabled";
  EXPECT_EQ(files_.stamps, 5);
  EXPECT_TRUE(messages().empty());

  save_later(ini(), "start_delay_s = 0\nenabled = 1\nradius = 7\n");
  run_for(2.0);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                reloaded_line(), host::line<MessageId::enabled_by_reload>().text, summary("7.0")}));
  // The scans since go on with radius 7, which slot 0 lies beyond.
  const std::vector<std::uint32_t> since = scans_.examined_since(scans_when_disabled);
  EXPECT_FALSE(since.empty());
  EXPECT_EQ(std::count(since.begin(), since.end(), 0u), 0);
}

TEST_F(SettingsCheckTick, ReloadFalseReadsTheFileOnlyAtInit) {
  init("reload = false\nradius = 5\n");
  save_later(ini(), "radius = 10\n");
  run_for(10.0);
  EXPECT_EQ(files_.stamps, 0);
  EXPECT_EQ(files_.reads, 0);
  EXPECT_EQ(state_->settings.in_force.radius, 5.0f);
}

TEST_F(SettingsCheckTick, AFailedBindingEndsTheChecksToo) {
  ask_host_ = [] { return std::optional<host::TargetImageAnswer>({0, 0x10000}); };
  init("radius = 5\n");
  run_for(1.0);
  ASSERT_TRUE(std::holds_alternative<Inactive>(state_->tick.phase));
  reset_counts();
  save_later(ini(), "radius = 10\n");
  run_for(10.0);
  EXPECT_EQ(files_.stamps, 0);
}

}  // namespace
}  // namespace ravelhatch::tick
