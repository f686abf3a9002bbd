// Long sessions through the tick driver and the door scan, in the own process with the stand-in
// game, on a clock of the test's own: thousands of doors come into range and leave over many
// minutes of the plug-in's clock. What the plug-in's state holds is counted in bytes through
// this program's allocation functions (support/counted_allocations.hpp), and every line it logs
// is checked against the lines each door may get.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/settings.hpp"
#include "game/builds/known_builds.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"
#include "host/host_record.hpp"
#include "host/line.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"
#include "standin/manual_clock.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "support/counted_allocations.hpp"
#include "support/logged_lines.hpp"
#include "support/stuck_door.hpp"
#include "tick/plugin_state.hpp"
#include "tick/tick_driver.hpp"

namespace ravelhatch::tick {
namespace {

using testing::stuck_door_at;
using testing::allocation_count::bytes_held;

constexpr std::uint64_t door_model = config::builtin_model_hashes[0];
constexpr double step_seconds = 0.25;

// The lines the plug-in logs, kept outside the count of what it holds.
class KeptLines {
 public:
  // The lines since the last call, without the "[ravelhatch] " prefix.
  std::vector<std::string> take() { return std::exchange(lines_, {}); }

 private:
  static void keep(void* ctx, std::int32_t /*level*/, const host::TextView* line) {
    testing::uncounted([&] {
      const std::string_view text(line->data, static_cast<std::size_t>(line->size));
      static_cast<KeptLines*>(ctx)->lines_.emplace_back(text.substr(host::line_prefix.size()));
    });
  }

  std::vector<std::string> lines_;
  testing::InstalledLogService service_{this, &keep};
};

// The plug-in's state bound to a stand-in game with a pool of `slots`, ticked in steps of 0.25 s
// of the test's clock; what each tick allocates and still holds is counted.
class Session {
 public:
  Session(config::Settings settings, std::uint32_t slots)
      : game_(standin::GameOptions{.pool = {slots, 0x100, 1}}),
        state_(std::move(settings), clock_.now()) {
    // Recording the game's calls would hold memory of the test's.
    game_.record_calls(false);
  }

  void tick() {
    clock_.advance(std::chrono::milliseconds(250));
    testing::holding_counted([&] {
      run_tick(state_, vocab::Seconds(step_seconds),
               {clock_,
                ask_host_,
                {game::process_reader(), game::process_regions()},
                game::known_builds});
    });
  }
  // The plug-in's clock, which follows the steps.
  [[nodiscard]] double now() const { return state_.tick.plugin_clock.count(); }
  standin::StandInGame& game() { return game_; }
  KeptLines& lines() { return lines_; }

 private:
  KeptLines lines_;
  standin::StandInGame game_;
  standin::ManualClock clock_;
  PluginState state_;
  game::TargetImageQuery ask_host_ = [this] {
    return std::optional<host::TargetImageAnswer>({0, game_.image_base()});
  };
};

config::Settings soak_settings() {
  config::Settings settings = config::default_settings();
  settings.start_delay_s = 0;
  settings.max_doors = 32;
  return settings;
}

// 16,384 doors that never open come into range 32 at a time, each in a slot of its own of a pool
// of 32,768, are tried once (retry_secs = 120) and leave, one batch a second for over eight
// minutes: what the plug-in holds levels off once the first doors are two minutes gone.
TEST(LongSession, WhatThePluginHoldsStaysLevelAsLockedDoorsComeAndGo) {
  config::Settings settings = soak_settings();
  settings.retry_secs = 120;
  Session session(settings, 32768);
  const auto held_now = [] { return bytes_held.load(); };
  constexpr std::uint32_t batch = 32;
  constexpr std::uint32_t batches = 16384 / batch;
  std::optional<long long> held_two_minutes_in;
  std::uint32_t untried = 0;
  for (std::uint32_t b = 0; b < batches; ++b) {
    for (std::uint32_t n = 0; n < batch; ++n) {
      session.game().place_entity(b * batch + n, stuck_door_at(1.0f + static_cast<float>(n) / 8));
    }
    for (int quarter = 0; quarter < 4; ++quarter) session.tick();
    for (std::uint32_t n = 0; n < batch; ++n) {
      if (session.game().open_requests(b * batch + n) != 1) ++untried;
      session.game().remove_entity(b * batch + n);
    }
    (void)session.lines().take();
    if (!held_two_minutes_in && session.now() >= 120.0) held_two_minutes_in = held_now();
  }
  EXPECT_EQ(untried, 0u) << "each door is tried once while in range";
  ASSERT_GE(session.now(), 500.0);
  ASSERT_TRUE(held_two_minutes_in.has_value());
  const long long held_at_the_end = held_now();
  EXPECT_LE(held_at_the_end, *held_two_minutes_in * 105 / 100)
      << "held two minutes in: " << *held_two_minutes_in << " bytes, at the end "
      << held_at_the_end;
  EXPECT_GE(held_at_the_end, *held_two_minutes_in * 95 / 100)
      << "held two minutes in: " << *held_two_minutes_in << " bytes, at the end "
      << held_at_the_end;
}

// What a door of the session may log: each line it may get, with what it is.
struct DoorLine {
  std::uint32_t door;
  // 0: its door found line; n: its attempt n.
  std::uint32_t attempt;
};

// 40,000 doors that never open come and go, fifteen a step, each in range for 5 s, so that 300
// are in range at once; a pool of 1,024 slots gives a slot to a new door 12 s after its last door
// left. A pass over 300 doors takes ten steps, and with an interval of 250 ms the next begins
// at once, so each door is met two or three times, 2.5 s apart, within retry_secs. Every door
// has its door found line once, its attempts count from 1, and no two of its attempts come
// closer than retry_secs. A line that is none of these fails.
TEST(LongSession, FortyThousandDoorsAreEachFoundOnceAndTriedNoMoreOftenThanTheirGateAllows) {
  config::Settings settings = soak_settings();
  settings.interval_s = 0.25;
  constexpr std::uint32_t slots = 1024;
  constexpr std::uint32_t doors = 40000;
  constexpr std::uint32_t arriving_per_step = 15;
  constexpr std::uint32_t steps_in_range = 20;
  constexpr std::uint32_t most_attempts = 8;
  Session session(settings, slots);
  standin::StandInGame& game = session.game();

  std::unordered_map<std::string, DoorLine> lines_of_doors;
  std::vector<std::string> lines_of_door_in_slot(static_cast<std::size_t>(slots) *
                                                 (most_attempts + 1));
  std::vector<std::uint32_t> found(doors, 0);
  std::vector<std::vector<double>> attempts_at(doors);
  std::vector<std::string> unexpected;
  const auto place = [&](std::uint32_t door) {
    const std::uint32_t slot = door % slots;
    const float x = 1.0f + static_cast<float>(door % 8);
    game.place_entity(slot, stuck_door_at(x));
    const std::size_t first = static_cast<std::size_t>(slot) * (most_attempts + 1);
    lines_of_door_in_slot[first] =
        testing::door_found_line(game, slot, door_model, host::fixed(x, 2)).text;
    for (std::uint32_t attempt = 1; attempt <= most_attempts; ++attempt) {
      lines_of_door_in_slot[first + attempt] =
          testing::door_opening_line(game.entity_address(slot), "0.000", static_cast<int>(attempt))
              .text;
    }
    for (std::uint32_t n = 0; n <= most_attempts; ++n) {
      lines_of_doors[lines_of_door_in_slot[first + n]] = DoorLine{door, n};
    }
  };
  const auto leave = [&](std::uint32_t door) {
    const std::uint32_t slot = door % slots;
    game.remove_entity(slot);
    const std::size_t first = static_cast<std::size_t>(slot) * (most_attempts + 1);
    for (std::uint32_t n = 0; n <= most_attempts; ++n) {
      lines_of_doors.erase(lines_of_door_in_slot[first + n]);
    }
  };

  std::uint32_t next = 0;
  std::uint64_t step = 0;
  const std::uint64_t last_step = doors / arriving_per_step + steps_in_range;
  for (; step <= last_step; ++step) {
    if (step >= steps_in_range) {
      const std::uint64_t leaving = (step - steps_in_range) * arriving_per_step;
      for (std::uint64_t door = leaving; door < leaving + arriving_per_step && door < doors;
           ++door) {
        leave(static_cast<std::uint32_t>(door));
      }
    }
    for (std::uint32_t n = 0; n < arriving_per_step && next < doors; ++n) place(next++);
    session.tick();
    for (const std::string& line : session.lines().take()) {
      const auto known = lines_of_doors.find(line);
      if (known == lines_of_doors.end()) {
        if (line.starts_with("door ")) unexpected.push_back(line);
        continue;
      }
      const DoorLine& of = known->second;
      if (of.attempt == 0) {
        ++found[of.door];
      } else {
        if (of.attempt != attempts_at[of.door].size() + 1) unexpected.push_back(line);
        attempts_at[of.door].push_back(session.now());
      }
    }
  }

  EXPECT_TRUE(unexpected.empty()) << unexpected.size()
                                  << " unexpected door lines, the first: " << unexpected.front();
  std::map<std::uint32_t, std::uint32_t> doors_by_times_found;
  std::uint32_t untried = 0;
  std::uint32_t too_close = 0;
  for (std::uint32_t door = 0; door < doors; ++door) {
    ++doors_by_times_found[found[door]];
    if (attempts_at[door].empty()) ++untried;
    for (std::size_t n = 1; n < attempts_at[door].size(); ++n) {
      if (attempts_at[door][n] - attempts_at[door][n - 1] < settings.retry_secs) ++too_close;
    }
  }
  EXPECT_EQ(doors_by_times_found, (std::map<std::uint32_t, std::uint32_t>{{1, doors}}));
  EXPECT_EQ(untried, 0u);
  EXPECT_EQ(too_close, 0u);
}

}  // namespace
}  // namespace ravelhatch::tick
