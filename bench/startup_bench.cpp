// What the plug-in's one-off work at load costs: applying a 64 KiB ravelhatch.ini, and the scan
// of the process's memory regions for the game image (in this process there is none, so the
// scan walks every region up to its end).

#include <benchmark/benchmark.h>

#include <string>

#include "bench_world.hpp"
#include "config/ini_settings.hpp"
#include "config/settings.hpp"
#include "game/image_scan.hpp"
#include "standin/binding_at_once.hpp"

namespace ravelhatch::bench {
namespace {

// A file of 64 KiB: the example's keys over and over, with comments, model lines, a bad hash and
// an unknown key among them.
std::string ini_of_64_kib() {
  const std::string block =
      "; a comment line that a player left in the file\r\n"
      "[ravelhatch]\r\n"
      "enabled = true\r\n"
      "models = 0x88f8e77793317ce0, 0xee9320a659dc5f42\r\n"
      "radius = 12.5\r\n"
      "max_doors = 8\r\n"
      "interval_ms = 750\r\n"
      "retry_secs = 3.0\r\n"
      "models = 0xnothex\r\n"
      "no_such_key = 1\r\n";
  std::string text;
  while (text.size() + block.size() <= 64 * 1024) text += block;
  text.append(64 * 1024 - text.size(), ' ');
  return text;
}

void ApplyIniText64KiB(benchmark::State& state) {
  const std::string text = ini_of_64_kib();
  std::size_t warnings = 0;
  for (auto _ : state) {
    config::Settings settings = config::default_settings();
    warnings = config::apply_ini_text(settings, text).size();
    benchmark::DoNotOptimize(settings);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(ApplyIniText64KiB)->Unit(benchmark::kMicrosecond);

void ImageScanOfTheProcess(benchmark::State& state) {
  const CountingRegions regions;
  std::uint64_t found = 0;
  for (auto _ : state) {
    regions.queries = 0;
    found += standin::scan_for_game_image({game::process_reader(), regions}).has_value() ? 1 : 0;
  }
  if (found != 0) state.SkipWithError("a game image was found in the benchmark's process");
  state.counters["regions"] = static_cast<double>(regions.queries);
}
BENCHMARK(ImageScanOfTheProcess)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ravelhatch::bench
