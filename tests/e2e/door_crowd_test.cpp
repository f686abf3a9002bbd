// Crowds of doors that never open, in range for a minute and a half at 60 frames a second, with
// the test build of the real library in the stand-in host on the game's time (its clock set to
// the game time before every tick) and the default interval, retry_secs and max_doors: however
// many doors are in range, each is found once and tried as its gates allow, so the lines and
// the game calls of a minute are what those gates allow.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/settings.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "standin/stand_in_game.hpp"
#include "support/logged_lines.hpp"
#include "support/plugin_with_its_own_ini.hpp"
#include "support/stuck_door.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameFunction;
using game::GameFunctions;
using host::MessageId;

// A line about one door, of any of the messages that speak of one.
bool is_door_line(const std::string& text) {
  for (const MessageId id :
       {MessageId::door_found, MessageId::door_fully_open, MessageId::door_opening,
        MessageId::not_hinged, MessageId::no_usable_lock, MessageId::no_door_component}) {
    if (text.starts_with(logged_start(id))) return true;
  }
  return false;
}

constexpr std::uint64_t door_model = config::builtin_model_hashes[0];
constexpr double frame_seconds = 1.0 / 60;
// The default retry_secs, and the spacing from the seventh attempt on.
constexpr double retry_secs = 3.0;
constexpr double long_spacing = 30.0;
// The game calls of one attempt on a shut door: twelve flag layers, the swing and the ratio.
constexpr int calls_per_attempt = 14;

// What a line of one door of the crowd is.
struct DoorLine {
  std::uint32_t door;
  // 0: its door found line; n: its attempt n.
  std::uint32_t attempt;
};

// The game calls a stretch of the run made.
struct CallCounts {
  long long door_changes = 0;
  long long door_visits = 0;  // get_door_comp: one for each time a scan handles a door
};

class DoorCrowd {
 public:
  static constexpr std::uint32_t most_attempts = 12;

  explicit DoorCrowd(std::uint32_t doors)
      : game_(standin::GameOptions{.pool = {4096, 0x100, 1}}),
        installed_("start_delay_s = 0\n"),
        found_(doors, 0),
        attempts_at_(doors) {
    // Distances of whole units, written alike by the plug-in and here.
    for (std::uint32_t door = 0; door < doors; ++door) {
      const auto x = static_cast<float>(1 + door % 8);
      const std::uint32_t slot = game_.add_entity(stuck_door_at(x, 0));
      expect(door_found_line(game_, slot, door_model, host::fixed(x, 2)), {door, 0});
      for (std::uint32_t attempt = 1; attempt <= most_attempts; ++attempt) {
        expect(door_opening_line(game_.entity_address(slot), "0.000", static_cast<int>(attempt)),
               {door, attempt});
      }
    }
    // Recording every call would hold hundreds of thousands of them.
    game_.record_calls(false);
    game_.on_call([this](GameFunction function) { count(function); });
    SeamedPlugin& plugin = installed_.plugin();
    plugin.host.on_line([this](const standin::LoggedLine& line) { classify(line.text); });
    plugin.host.options.target_image_base = game_.image_base();
  }
  ~DoorCrowd() { game_.on_call({}); }
  DoorCrowd(const DoorCrowd&) = delete;
  DoorCrowd& operator=(const DoorCrowd&) = delete;

  // Init, then frames until the first attempt and `seconds` more; the minute before the end is
  // the one measured.
  void run(double seconds) {
    SeamedPlugin& plugin = installed_.plugin();
    set_clock();
    ASSERT_EQ(plugin.host.init(), 0);
    while (!first_attempt_at_ && now_ < 10.0) frame();
    ASSERT_TRUE(first_attempt_at_.has_value()) << "no attempt within 10 s";
    while (now_ < *first_attempt_at_ + seconds - 60.0) frame();
    window_from_ = now_;
    calls_before_window_ = calls_;
    while (now_ < *first_attempt_at_ + seconds) frame();
    plugin.host.shutdown();
  }

  [[nodiscard]] std::uint32_t doors() const { return static_cast<std::uint32_t>(found_.size()); }
  // Doors by the number of their door found lines.
  [[nodiscard]] std::map<std::uint32_t, std::uint32_t> doors_by_times_found() const {
    std::map<std::uint32_t, std::uint32_t> by_times;
    for (const std::uint32_t times : found_) ++by_times[times];
    return by_times;
  }
  [[nodiscard]] const std::vector<double>& attempts_at(std::uint32_t door) const {
    return attempts_at_[door];
  }
  [[nodiscard]] const std::vector<std::string>& unexpected() const { return unexpected_; }
  [[nodiscard]] long long door_lines_in_last_minute() const { return lines_in_window_; }
  [[nodiscard]] CallCounts calls_in_last_minute() const {
    return {calls_.door_changes - calls_before_window_.door_changes,
            calls_.door_visits - calls_before_window_.door_visits};
  }

 private:
  void expect(const host::Line& line, DoorLine what) { lines_[logged_text(line)] = what; }

  void set_clock() { installed_.plugin().set_clock_seconds(100.0 + now_); }
  void frame() {
    now_ += frame_seconds;
    set_clock();
    installed_.plugin().host.tick(frame_seconds);
  }

  void count(GameFunction function) {
    if (function == &GameFunctions::door_set_flag_layer ||
        function == &GameFunctions::door_comp_swing_away ||
        function == &GameFunctions::door_set_open_ratio) {
      ++calls_.door_changes;
    } else if (function == &GameFunctions::get_door_comp) {
      ++calls_.door_visits;
    }
  }

  void classify(const std::string& text) {
    const auto known = lines_.find(text);
    if (known == lines_.end()) {
      if (is_door_line(text)) unexpected_.push_back(text);
      return;
    }
    const DoorLine what = known->second;
    if (window_from_ && now_ > *window_from_) ++lines_in_window_;
    if (what.attempt == 0) {
      ++found_[what.door];
      return;
    }
    std::vector<double>& made = attempts_at_[what.door];
    if (what.attempt != made.size() + 1) unexpected_.push_back(text);
    made.push_back(now_);
    if (!first_attempt_at_) first_attempt_at_ = now_;
  }

  standin::StandInGame game_;
  PluginWithItsOwnIni installed_;
  std::unordered_map<std::string, DoorLine> lines_;
  std::vector<std::uint32_t> found_;
  std::vector<std::vector<double>> attempts_at_;
  std::vector<std::string> unexpected_;
  double now_ = 0;
  std::optional<double> first_attempt_at_;
  std::optional<double> window_from_;
  long long lines_in_window_ = 0;
  CallCounts calls_;
  CallCounts calls_before_window_;
};

class DoorCrowds : public ::testing::TestWithParam<std::uint32_t> {};

// Each door's attempts come no sooner than its gate allows, and no later than a pass and an
// interval after that: a pass handles max_doors doors a frame, so over N doors it takes N / 8
// frames, and the next pass begins on the next interval tick. Past its sixth attempt a door is
// tried at most every 30 s, so in the last minute of the ninety seconds the gates allow each
// door two attempts and no other line; each attempt takes calls_per_attempt calls that change
// the door, and a scan handles each door at most once an interval.
TEST_P(DoorCrowds, EachDoorIsFoundOnceAndTriedAsItsGatesAllow) {
  DoorCrowd crowd(GetParam());
  crowd.run(90.0);
  const std::uint32_t doors = crowd.doors();

  EXPECT_TRUE(crowd.unexpected().empty())
      << crowd.unexpected().size()
      << " lines no door may log now, the first: " << crowd.unexpected().front();
  EXPECT_EQ(crowd.doors_by_times_found(), (std::map<std::uint32_t, std::uint32_t>{{1, doors}}));
  const double pass_seconds = std::ceil(static_cast<double>(doors) / 8) * frame_seconds;
  const double latest_after_gate = pass_seconds + 1.0 + frame_seconds;
  std::uint32_t too_soon = 0;
  std::uint32_t too_late = 0;
  for (std::uint32_t door = 0; door < doors; ++door) {
    const std::vector<double>& made = crowd.attempts_at(door);
    for (std::size_t n = 1; n < made.size(); ++n) {
      // Floating sums of frames: a spacing may come out a hair short of the gate it met.
      const double gate = n >= 6 ? long_spacing : retry_secs;
      if (made[n] - made[n - 1] < gate - frame_seconds / 2) ++too_soon;
      if (made[n] - made[n - 1] > gate + latest_after_gate) ++too_late;
    }
    if (made.size() < 7) ++too_late;
  }
  EXPECT_EQ(too_soon, 0u);
  EXPECT_EQ(too_late, 0u);

  const long long allowed_lines = 2LL * doors;
  EXPECT_LE(crowd.door_lines_in_last_minute(), allowed_lines + allowed_lines / 10);
  EXPECT_GE(crowd.door_lines_in_last_minute(), static_cast<long long>(doors))
      << "every door was tried in that minute";
  const CallCounts calls = crowd.calls_in_last_minute();
  EXPECT_EQ(calls.door_changes, calls_per_attempt * crowd.door_lines_in_last_minute());
  EXPECT_LE(calls.door_visits, 60LL * doors);
}

INSTANTIATE_TEST_SUITE_P(InRange, DoorCrowds, ::testing::Values(300, 600, 2000),
                         [](const auto& test) { return std::to_string(test.param) + "_doors"; });

}  // namespace
}  // namespace ravelhatch::testing
