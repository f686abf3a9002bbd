// settings_check_cost: what the tick's look at the settings file costs when it has not changed,
// next to one 8-byte guarded read measured in the same run. The check asks the file system for
// the attributes of each watched place and compares them; it reads no game memory. Plain C++
// without Google Benchmark, so that the Windows build has it too and it runs under Wine.
//
//     settings_check_cost [--repeats N]      (default 1000; the test command's smoke run uses 1)

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/settings_file.hpp"
#include "cost_run.hpp"
#include "game/guarded_read.hpp"
#include "standin/temp_folder.hpp"

namespace {

using namespace ravelhatch;
namespace fs = std::filesystem;

constexpr int default_repeats = 1000;
constexpr int most_repeats = 1'000'000;

template <typename Work>
[[nodiscard]] double time_us(const Work& work) {
  const auto started = std::chrono::steady_clock::now();
  const bool done = work();
  const auto ended = std::chrono::steady_clock::now();
  if (!done) return -1;
  return std::chrono::duration<double, std::micro>(ended - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 0;
  if (!bench::parse_repeats(argc, argv, default_repeats, most_repeats, repeats)) {
    std::fprintf(stderr, "usage: settings_check_cost [--repeats N]  (N from 1 to %d)\n",
                 most_repeats);
    return 2;
  }
  // A plug-in folder with its file in use, and one without any, whose two places are watched.
  const standin::TempFolder temp("ravelhatch-check-cost-");
  const fs::path with_file = temp.make_folder("game/mods");
  const fs::path without = temp.make_folder("empty/mods");
  standin::write_bytes(with_file / "ravelhatch.ini", "radius = 10\nmodels = 0x123\n");
  const auto watch_of = [](const fs::path& folder) {
    const std::vector<std::string> candidates{
        standin::utf8_of(folder / "ravelhatch.ini"),
        standin::utf8_of(folder.parent_path() / "ravelhatch.ini")};
    return config::load_settings(candidates).watch;
  };
  config::SettingsWatch in_use = watch_of(with_file);
  config::SettingsWatch on_defaults = watch_of(without);
  if (in_use.places.size() != 1 || on_defaults.places.size() != 2) {
    std::fprintf(stderr, "settings_check_cost: the watched places are not as expected\n");
    return 1;
  }

  const std::uint64_t source = 0x5a5a5a5a5a5a5a5a;
  std::uint64_t destination = 0;
  const auto read_8_bytes = [&] {
    return game::guarded_read_bytes(reinterpret_cast<std::uintptr_t>(&source), &destination,
                                    sizeof destination, game::process_reader());
  };
  // An unchanged file gives no settings; new settings here would mean that the check saw a
  // change and did more than it should.
  const config::Settings in_force = config::default_settings();
  const auto check = [&in_force](config::SettingsWatch& watch) {
    return [&watch, &in_force] { return !config::reload_settings(watch, in_force).has_value(); };
  };

  // One untimed round, then the three take turns in every round.
  std::array<std::vector<double>, 3> times;
  const std::array<const char*, 3> names = {"one guarded read of 8 bytes",
                                            "check, file in use unchanged (1 place)",
                                            "check, on the defaults (2 places, no file)"};
  for (int round = -1; round < repeats; ++round) {
    const std::array<double, 3> round_times = {time_us(read_8_bytes), time_us(check(in_use)),
                                               time_us(check(on_defaults))};
    for (std::size_t i = 0; i < round_times.size(); ++i) {
      if (round_times[i] < 0) {
        std::fprintf(stderr, "settings_check_cost: %s failed\n", names[i]);
        return 1;
      }
      if (round >= 0) times[i].push_back(round_times[i]);
    }
  }

  std::printf("settings_check_cost: the check of an unchanged settings file; rounds: %d\n",
              repeats);
  std::printf("%-44s %11s %11s %13s\n", "", "median us", "p90 us", "median / read");
  const bench::Spread read = bench::spread_of(times[0]);
  for (std::size_t i = 0; i < times.size(); ++i) {
    const bench::Spread spread = bench::spread_of(times[i]);
    std::printf("%-44s %11.2f %11.2f %13.2f\n", names[i], spread.median_us, spread.p90_us,
                spread.median_us / read.median_us);
  }
  return 0;
}
