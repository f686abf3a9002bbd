// crowded_pass: what one pass of the door scan over the crowded scene costs with block reads and
// read by read, in guarded reads, questions to the regions and time, next to one 8-byte guarded
// read of the same run.
// Block reads serve the small reads of a call from aligned 16 KiB blocks, each read once: fewer
// reads, more bytes copied. Which design is faster depends on what one read costs against what
// a KiB of copying costs, which differs between Wine 8, Wine 10 and Windows, so this program runs
// under each (plain C++ without Google Benchmark, so that the Windows build has it too).
//
//     crowded_pass [--rounds N]      (default 50; the test command's smoke run uses 1)
//
// The scene is the benchmarks' crowded one: 1024 slots of 256 bytes, a quarter of them live,
// 208 entities in range of which 8 are shut doors; the slice of a call runs on the system clock,
// as in the plug-in. The two designs take turns in every round.

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench_world.hpp"
#include "game/guarded_read.hpp"
#include "platform/platform.hpp"
#include "standin/host_os.hpp"

namespace {

using namespace ravelhatch;

constexpr int default_rounds = 50;
constexpr int most_rounds = 100'000;
constexpr std::uint64_t most_calls = 1000;

[[nodiscard]] double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

[[nodiscard]] double p90_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const long at = std::lround(0.9 * static_cast<double>(values.size() - 1));
  return values[static_cast<std::size_t>(at)];
}

[[nodiscard]] bool parse_rounds(int argc, char** argv, int& rounds) {
  rounds = default_rounds;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument != "--rounds" || i + 1 >= argc) return false;
    const std::string_view number = argv[++i];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), rounds);
    if (error != std::errc{} || end != number.data() + number.size()) return false;
    if (rounds < 1 || rounds > most_rounds) return false;
  }
  return true;
}

// What one design's passes cost.
struct Costs {
  std::vector<double> times_us;
  std::vector<double> reads;
  std::vector<double> queries;
  std::vector<double> calls;
};

// One whole pass over `world` as it is set, timed and counted into `costs`; false when it did
// not end within `most_calls` calls.
bool timed_pass(bench::BenchWorld& world, Costs& costs) {
  world.memory.forget();
  world.counted_regions.queries = 0;
  const auto started = std::chrono::steady_clock::now();
  const std::uint64_t took = world.pass(most_calls);
  const auto ended = std::chrono::steady_clock::now();
  costs.times_us.push_back(std::chrono::duration<double, std::micro>(ended - started).count());
  costs.reads.push_back(static_cast<double>(world.memory.reads));
  costs.queries.push_back(static_cast<double>(world.counted_regions.queries));
  costs.calls.push_back(static_cast<double>(took));
  return took < most_calls;
}

// Microseconds of one 8-byte guarded read: the median of `count`.
[[nodiscard]] double one_read_us(int count) {
  std::uint64_t value = 0x5a5a5a5a;
  std::uint64_t copy = 0;
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const auto started = std::chrono::steady_clock::now();
    (void)game::guarded_read_bytes(reinterpret_cast<std::uintptr_t>(&value), &copy, sizeof copy,
                                   game::process_reader());
    const auto ended = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(ended - started).count());
  }
  return median_of(times);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 0;
  if (!parse_rounds(argc, argv, rounds)) {
    std::fprintf(stderr, "usage: crowded_pass [--rounds N]  (N from 1 to %d)\n", most_rounds);
    return 2;
  }
  // One world (a process holds one stand-in game) whose scan switches between the designs.
  bench::BenchWorld world(1024, 0x100, 25, bench::Scene::crowded);
  world.slice_clock = &platform::system_clock();
  const std::array<bool, 2> blocks = {true, false};
  const std::array<const char*, 2> names = {"block reads", "read by read"};
  std::array<Costs, 2> costs;
  // One untimed pass each first; then the designs take turns, the first one changing each round.
  for (const bool with_blocks : blocks) {
    world.block_reads = with_blocks;
    (void)world.pass(most_calls);
  }
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const auto d = static_cast<std::size_t>((round + turn) % 2);
      world.block_reads = blocks[d];
      if (!timed_pass(world, costs[d])) {
        std::fprintf(stderr, "crowded_pass: a pass did not end within %llu calls\n",
                     static_cast<unsigned long long>(most_calls));
        return 1;
      }
    }
  }
  const double read_us = one_read_us(std::max(rounds, 20));

  std::printf(
      "crowded_pass: the crowded scene (1024 slots of 256 B, %u in range, %u doors), on "
      "%s; passes of each design: %d\n",
      world.in_range, world.doors, standin::system_name().c_str(), rounds);
  std::printf("one guarded read of 8 B: median %.2f us\n", read_us);
  std::printf("%-13s %11s %13s %11s %15s %12s %19s\n", "design", "reads/pass", "regions/pass",
              "calls/pass", "median us/pass", "p90 us/pass", "median / one read");
  for (std::size_t d = 0; d < costs.size(); ++d) {
    const double median = median_of(costs[d].times_us);
    std::printf("%-13s %11.1f %13.1f %11.1f %15.1f %12.1f %19.1f\n", names[d],
                median_of(costs[d].reads), median_of(costs[d].queries), median_of(costs[d].calls),
                median, p90_of(costs[d].times_us), median / read_us);
  }
  std::printf("block reads / read by read: reads %.3f, time %.2f\n",
              median_of(costs[0].reads) / median_of(costs[1].reads),
              median_of(costs[0].times_us) / median_of(costs[1].times_us));
  return 0;
}
