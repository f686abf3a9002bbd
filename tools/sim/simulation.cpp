#include "simulation.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "delay_table.hpp"
#include "door_table.hpp"
#include "example_ini.hpp"
#include "host/log_format.hpp"
#include "living_world.hpp"
#include "plugin_folder.hpp"
#include "run_settings.hpp"
#include "standin/file_problem.hpp"
#include "standin/host_os.hpp"
#include "standin/stand_in_host.hpp"
#include "standin/temp_folder.hpp"
#include "svg_chart.hpp"
#include "terminal_map.hpp"
#include "tick_cost.hpp"
#include "verdict.hpp"

namespace ravelhatch::sim {
namespace {

namespace fs = std::filesystem;
using host::cat;
using host::fixed;

// How often the calling thread looks at the clock, the map schedule and Ctrl+C.
constexpr std::chrono::milliseconds watch_interval{20};

struct IniChoice {
  std::optional<std::string> text;
  // Where it came from, for the header.
  std::string origin;
};

// The INI of the run; none with a reason when --ini names a file that cannot be read.
std::optional<IniChoice> choose_ini(const Options& options, Console& console) {
  if (options.no_ini) return IniChoice{std::nullopt, "none (--no-ini)"};
  if (options.ini_path.has_value()) {
    const std::filesystem::path path = standin::path_of_utf8(*options.ini_path);
    std::optional<std::string> text = standin::read_bytes(path);
    if (!text.has_value()) {
      const std::string why = standin::file_problem(path).value_or("it cannot be read");
      console.error("ravelhatch-sim: cannot read the INI " + *options.ini_path + ": " + why + "\n");
      return std::nullopt;
    }
    return IniChoice{std::move(text), *options.ini_path};
  }
  std::optional<std::string> example = example_ini_text();
  if (!example.has_value()) return IniChoice{std::nullopt, "none (no example INI was built in)"};
  return IniChoice{std::move(example), "the example ravelhatch.ini"};
}

std::string map_block(const World& world, const RunRecord& record,
                      const config::Settings& settings) {
  return cat("\nmap at ", fixed(record.game_seconds, 1), " s",
             record.loading ? " (loading screen)" : "", ":\n",
             draw_map(world, record, settings.radius, settings.full_open), "\n");
}

// Why the picture cannot be written to `path`, or none when it can. Checked before the run, so
// that a wrong path costs no run; a file that was not there before is not left behind.
std::optional<std::string> picture_target_problem(const std::string& path) {
  const fs::path target = standin::path_of_utf8(path);
  std::error_code ignored;
  if (fs::is_directory(target, ignored)) return "it is a folder";
  const bool existed = fs::exists(target, ignored);
  errno = 0;
  const bool opened = std::ofstream(target, std::ios::binary | std::ios::app).is_open();
  const int error = errno;
  if (opened) {
    if (!existed) fs::remove(target, ignored);
    return std::nullopt;
  }
  const fs::path folder = target.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ignored)) {
    return "the folder " + standin::utf8_of(folder) + " does not exist";
  }
  if (error != 0) return std::generic_category().message(error);
  return "it cannot be opened for writing";
}

// The world's edit of the INI, made once its moment has come.
struct PendingEdit {
  const PluginFolder& folder;
  std::optional<double> at_seconds;
  std::string text;

  void make_when_due(double now, Console& console) {
    if (!at_seconds || now < *at_seconds) return;
    at_seconds.reset();
    folder.save_ini(text);
    console.block(cat("host: ravelhatch.ini edited at ", fixed(now, 1), " s\n"));
  }
};

// Waits on the calling thread while the script thread runs, until the run's length of game time
// has passed, Ctrl+C, or nobody reads the output any more; edits the INI when the world does and
// prints the map on the way when asked to. Returns whether the run was cut short.
bool watch_run(const World& world, const LivingWorld& living, const config::Settings& settings,
               double seconds, double map_every, PendingEdit& edit, Console& console) {
  double next_map = map_every;
  for (;;) {
    if (standin::interrupt_requested() || console.output_lost()) return true;
    const double now = living.game_seconds();
    if (now >= seconds) return false;
    edit.make_when_due(now, console);
    if (map_every > 0 && now >= next_map) {
      console.block(map_block(world, living.record(), settings));
      while (next_map <= now) next_map += map_every;
    }
    std::this_thread::sleep_for(watch_interval);
  }
}

// The lines as one, "; " between them.
std::string one_line(const std::string& lines) {
  std::string text;
  std::size_t from = 0;
  while (from < lines.size()) {
    std::size_t end = lines.find('\n', from);
    if (end == std::string::npos) end = lines.size();
    if (end > from) text += cat(text.empty() ? "" : "; ", lines.substr(from, end - from));
    from = end + 1;
  }
  return text;
}

// The plug-in's error lines, which tell why it stopped working, again for the summary.
std::string plugin_errors(const std::vector<standin::LoggedLine>& lines) {
  std::string text;
  for (const standin::LoggedLine& line : lines) {
    if (line.level == static_cast<std::int32_t>(host::LogLevel::error)) {
      text += "  " + format_log_line(line);
    }
  }
  return text.empty() ? text : cat("\nthe plug-in logged errors:\n", text);
}

}  // namespace

void set_plugin_clock(SetPluginClock set_clock, double game_seconds) {
  if (set_clock == nullptr) return;
  const double whole = std::floor(game_seconds);
  set_clock(static_cast<std::int64_t>(whole),
            static_cast<std::uint32_t>(std::min((game_seconds - whole) * 1e9, 999'999'999.0)));
}

int run_simulation(const World& world, const Options& options, Console& console) {
  const std::optional<IniChoice> ini = choose_ini(options, console);
  if (!ini.has_value()) return 2;
  if (options.svg_path.has_value()) {
    if (const std::optional<std::string> problem = picture_target_problem(*options.svg_path)) {
      console.error(cat("ravelhatch-sim: cannot write the picture ", *options.svg_path, ": ",
                        *problem, "\n"));
      return 2;
    }
  }
  const SettingsHistory history = settings_history(world, ini->text);
  // What the map, the tables and the picture show: the settings in force at the end.
  const config::Settings& settings = history.last();
  const double seconds = options.seconds.value_or(world.default_seconds);
  const std::string library =
      options.plugin_path.value_or(standin::plugin_beside_program("ravelhatch"));

  try {
    // Declared in this order so that the host unloads the library before its folder goes, and
    // the world outlives the plug-in's last call.
    const PluginFolder folder(library, ini->text);
    console.block(cat("ravelhatch-sim: world '", world.name, "' for ", fixed(seconds, 1), " s at ",
                      fixed(frames_per_second, 0), " ticks a second\n", "  plug-in ", library,
                      "\n  copied to ", folder.plugin_path(), "\n  ini ", ini->origin,
                      world.ini_edit ? cat("\n  edited at ", fixed(world.ini_edit->at_seconds, 1),
                                           " s, adding: ", one_line(world.ini_edit->added_lines))
                                     : std::string(),
                      "\n\n"));
    LivingWorld living(world, settings.full_open);
    std::optional<standin::StandInHost> loaded;
    try {
      loaded.emplace(folder.plugin_path());
    } catch (const standin::PluginLoadError& failure) {
      // Named as the player gave it, not as the copy in the plug-in folder.
      console.error(
          cat("ravelhatch-sim: cannot load the plug-in ", library, ": ", failure.reason(), "\n"));
      return 2;
    }
    standin::StandInHost& host = *loaded;
    host.options.target_image_base = living.image_base();
    host.on_line([&console](const standin::LoggedLine& line) { console.log_line(line); });
    TickCost tick_cost(settings.interval_s,
                       static_cast<std::size_t>(seconds * frames_per_second * 1.25) + 64);
    host.on_tick_timed([&tick_cost](double step, double plugin_seconds) {
      tick_cost.add_tick(step, plugin_seconds);
    });

    const auto set_clock = host.export_as<SetPluginClock>(set_clock_export);
    set_plugin_clock(set_clock, living.game_seconds());
    const host::HostStatus status = host.init();
    console.block(cat("host: quor_plugin_init returned ", host::decimal(status), "\n"));
    host.start_script_thread(frames_per_second, [&living, set_clock](double step) {
      living.advance(step);
      set_plugin_clock(set_clock, living.game_seconds());
    });
    PendingEdit edit{
        folder, world.ini_edit ? std::optional<double>(world.ini_edit->at_seconds) : std::nullopt,
        world.ini_edit ? edited_ini_text(ini->text, *world.ini_edit) : std::string()};
    const bool interrupted =
        watch_run(world, living, settings, seconds, options.map_every, edit, console);
    host.stop_script_thread();
    living.finish();
    if (interrupted) {
      console.block(cat("host: interrupted at ", fixed(living.game_seconds(), 1),
                        " s; shutting the plug-in down\n"));
    }
    host.shutdown();

    const RunRecord record = living.record();
    const ReadCosts reads = measure_read_costs(platform::system_clock(), game::process_memory());
    Verdict verdict = judge_run(world, record, history, host.texts(), reads);
    judge_slow_scans(verdict, host.lines());
    if (interrupted) verdict.interrupted_at = living.game_seconds();
    console.block(map_block(world, record, settings));
    console.summary(door_table(verdict, settings));
    if (!verdict.interrupted_at.has_value()) console.summary(cat("\n", delay_table(verdict)));
    console.prose(plugin_errors(host.lines()));
    console.prose(tick_cost_text(tick_cost, reads));
    console.prose(slow_scans_text(verdict.slow_scans));
    console.prose(cat("\n", describe_verdict(verdict)));
    if (options.svg_path.has_value()) {
      standin::write_bytes(standin::path_of_utf8(*options.svg_path),
                           svg_chart(world, record, verdict, settings));
      console.summary("picture of the run: " + *options.svg_path + "\n");
    }
    console.flush();
    return verdict.exit_status();
  } catch (const std::exception& failure) {
    console.error(cat("ravelhatch-sim: ", failure.what(), "\n"));
    return 2;
  }
}

}  // namespace ravelhatch::sim
