// Every built-in world run with the real plug-in: its test build on the game time, under the
// example INI, ticked frame after frame as fast as the machine goes instead of at 60 Hz, so that
// the whole story of every world takes seconds. What the delay table says of each door must hold
// together, and the run must go as the world expects.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "delay_table.hpp"
#include "example_ini.hpp"
#include "living_world.hpp"
#include "plugin_folder.hpp"
#include "run_settings.hpp"
#include "simulation.hpp"
#include "standin/stand_in_host.hpp"
#include "verdict.hpp"
#include "worlds.hpp"

namespace ravelhatch::sim {
namespace {

struct WorldRun {
  RunRecord record;
  Verdict verdict;
};

// The world's whole story, with its edit of the INI when it has one.
WorldRun run_on_game_time(const World& world) {
  const std::optional<std::string> ini = example_ini_text();
  const SettingsHistory history = settings_history(world, ini);
  const PluginFolder folder(standin::plugin_beside_program("ravelhatch-testseams"), ini);
  LivingWorld living(world, history.last().full_open);
  WorldRun run;
  {
    standin::StandInHost host(folder.plugin_path());
    host.options.target_image_base = living.image_base();
    const auto set_clock = host.export_as<SetPluginClock>(set_clock_export);
    if (set_clock == nullptr) throw std::runtime_error("ravelhatch-testseams lacks its clock");
    set_plugin_clock(set_clock, 0);
    (void)host.init();
    std::optional<double> edit_at =
        world.ini_edit ? std::optional<double>(world.ini_edit->at_seconds) : std::nullopt;
    constexpr double step = 1 / frames_per_second;
    const auto frames = static_cast<long>(std::ceil(world.default_seconds * frames_per_second));
    for (long frame = 0; frame < frames; ++frame) {
      if (edit_at && living.game_seconds() >= *edit_at) {
        folder.save_ini(edited_ini_text(ini, *world.ini_edit));
        edit_at.reset();
      }
      living.advance(step);
      set_plugin_clock(set_clock, living.game_seconds());
      host.tick(step);
    }
    living.finish();
    host.shutdown();
    run.record = living.record();
    run.verdict = judge_run(world, run.record, history, host.texts(), ReadCosts{});
  }
  return run;
}

// The cells of a table's line: its text between runs of two spaces or more.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t gap = line.find("  ", at);
    const std::size_t end = gap == std::string::npos ? line.size() : gap;
    if (end > at) cells.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(' ', end);
    if (at == std::string::npos) break;
  }
  return cells;
}

// "6.05 s" as seconds; none for "-".
std::optional<double> seconds_of(const std::string& cell) {
  if (cell == "-") return std::nullopt;
  return std::stod(cell);
}

// The delay table's rows by door, each cell as the player reads it.
std::vector<std::vector<std::string>> delay_rows(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  bool in_table = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("door  came in range")) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    std::vector<std::string> cells = cells_of(line);
    if (cells.size() != 7 || cells[0].size() != 1) break;
    rows.push_back(std::move(cells));
  }
  return rows;
}

const EntityRecord& record_of(const RunRecord& record, char label) {
  for (const EntityRecord& entity : record.entities) {
    if (entity.entity->label == label) return entity;
  }
  throw std::runtime_error(std::string("no door ") + label);
}

// A door is first seen, and first attempted, no earlier than it came in range (a frame of
// spare, the table's two decimals); a door that became fully open has the time after which it
// did, and that time is the one from coming in range.
TEST(WorldRuns, EveryWorldsDelayTableHoldsTogether) {
  constexpr double frame_and_rounding = 1 / frames_per_second + 0.005;
  for (const World& world : built_in_worlds()) {
    const WorldRun run = run_on_game_time(world);
    const std::string table = delay_table(run.verdict);
    EXPECT_TRUE(run.verdict.passed()) << world.name << "\n" << describe_verdict(run.verdict);
    for (const std::vector<std::string>& row : delay_rows(table)) {
      const EntityRecord& door = record_of(run.record, row[0][0]);
      const std::optional<double> came = seconds_of(row[1]);
      const std::optional<double> seen = seconds_of(row[2]);
      const std::optional<double> attempted = seconds_of(row[3]);
      const std::optional<double> open_after = seconds_of(row[6]);
      const std::string where = world.name + ", door " + row[0] + ":\n" + table;
      ASSERT_TRUE(came.has_value()) << where;
      if (seen) {
        EXPECT_GE(*seen, *came - frame_and_rounding) << where;
      }
      if (attempted) {
        EXPECT_GE(*attempted, seen.value_or(*came) - frame_and_rounding) << where;
      }
      EXPECT_EQ(open_after.has_value(), door.fully_open_at.has_value()) << where;
      if (open_after && door.fully_open_at) {
        EXPECT_NEAR(*came + *open_after, *door.fully_open_at, 0.01) << where;
      }
    }
  }
}

}  // namespace
}  // namespace ravelhatch::sim
