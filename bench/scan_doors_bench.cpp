// What one pass of the door scan costs over pools of 1024, 8192 and 32768 slots, of elements of
// 160, 512 and 4096 bytes, with 1 %, 50 % and 100 % of the slots live, and with no door, eight
// doors or the crowded scene within the radius: in the own process with the stand-in game, on a
// clock that never moves, so that only max_doors ends a call and a pass is every call until it
// is complete. Next to it, the same pools copied with memcpy and with guarded block reads, chunk
// by chunk. Each benchmark reports what it read, so that its name can be checked against its
// work. Nothing is logged (no host is attached).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_world.hpp"

namespace ravelhatch::bench {
namespace {

using benchmark::Counter;

void ScanPass(benchmark::State& state) {
  const auto slots = static_cast<std::uint32_t>(state.range(0));
  const auto elem = static_cast<std::uint32_t>(state.range(1));
  const auto live_percent = static_cast<std::uint32_t>(state.range(2));
  const auto scene = static_cast<Scene>(state.range(3));
  BenchWorld world(slots, elem, live_percent, scene);
  world.pass();  // the first attempts on the doors, and the buffers sized
  world.memory.forget();
  const std::uint64_t calls = world.pass();
  const std::uint64_t reads = world.memory.reads;
  const std::uint64_t chunks = world.memory.chunks;
  const std::uint64_t bytes = world.memory.bytes;

  for (auto _ : state) world.pass();

  state.SetLabel(scene_name(scene));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["reads"] = static_cast<double>(reads);
  state.counters["chunks"] = static_cast<double>(chunks);
  state.counters["live"] = world.live;
  state.counters["in_range"] = world.in_range;
  state.counters["doors"] = world.doors;
  state.counters["per_live_slot"] =
      Counter(world.live, Counter::kIsIterationInvariantRate | Counter::kInvert);
}
BENCHMARK(ScanPass)
    ->ArgNames({"slots", "elem", "live%", "scene"})
    ->ArgsProduct({{1024, 8192, 32768}, {160, 512, 4096}, {1, 50, 100}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The pool's element array, chunk by chunk as the scan reads it.
template <typename Copy>
void copy_pool(benchmark::State& state, Copy copy) {
  const auto slots = static_cast<std::uint32_t>(state.range(0));
  const auto elem = static_cast<std::uint32_t>(state.range(1));
  const std::size_t chunk = static_cast<std::size_t>(elem * doors::chunk_slots(elem));
  std::vector<std::byte> pool(std::size_t{slots} * elem, std::byte{1});
  std::vector<std::byte> buffer(chunk);
  std::uint64_t copies = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < pool.size(); at += chunk) {
      copy(buffer.data(), pool.data() + at, std::min(chunk, pool.size() - at));
      ++copies;
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pool.size()));
  state.counters["chunks"] =
      static_cast<double>(copies) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// The crowded scene, 256 live slots packed four apart in 1024, as the plug-in walks it: with block
// reads (range 1) or without (0), on the system clock, so that a call also ends when its slice is
// spent. Reports the calls one pass takes (slices, or max_doors) and the reads it makes.
void CrowdedPassInSlices(benchmark::State& state) {
  BenchWorld world(1024, 0x100, 25, Scene::crowded);
  world.block_reads = state.range(0) != 0;
  world.slice_clock = &platform::system_clock();
  world.pass();
  world.memory.forget();
  std::uint64_t calls = 0;
  std::uint64_t passes = 0;
  for (auto _ : state) {
    calls += world.pass();
    ++passes;
  }
  const auto per_pass = [passes](std::uint64_t total) {
    return static_cast<double>(total) / static_cast<double>(std::max<std::uint64_t>(passes, 1));
  };
  state.SetLabel(world.block_reads ? "block reads" : "read by read");
  state.counters["calls"] = per_pass(calls);
  state.counters["reads"] = per_pass(world.memory.reads);
  state.counters["in_range"] = world.in_range;
  state.counters["doors"] = world.doors;
}
BENCHMARK(CrowdedPassInSlices)->ArgName("blocks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The median time of one guarded read of `bytes` bytes of the own process, in seconds.
double guarded_read_seconds(std::size_t bytes) {
  std::vector<std::byte> from(bytes, std::byte{1});
  std::vector<std::byte> to(bytes);
  std::vector<double> times;
  for (int n = 0; n < 201; ++n) {
    const auto started = std::chrono::steady_clock::now();
    const bool read = game::guarded_read_bytes(reinterpret_cast<std::uint64_t>(from.data()),
                                               to.data(), bytes, game::process_reader());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    if (read) times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  return times.empty() ? 0.0 : times[times.size() / 2];
}

// Passes over pools whose every slot is live with nothing of them within the radius, call by
// call as the plug-in's ticks make them (the world gate, then a slice of the scan, through the
// call's block reads), on the system clock: the longest call of a pass next to the bound of a
// slice, three reads of 64 KiB and 0.2 ms, and next to one guarded read, both measured in the
// same run. Every pass still reaches its end.
void NothingInRangeCalls(benchmark::State& state) {
  const auto slots = static_cast<std::uint32_t>(state.range(0));
  const auto elem = static_cast<std::uint32_t>(state.range(1));
  BenchWorld world(slots, elem, 100, Scene::no_door);
  world.block_reads = true;
  world.slice_clock = &platform::system_clock();
  world.interval_call();  // the block room and the chunk buffer sized
  while (world.scan_state.pass_under_way()) world.interval_call();
  const double read_seconds = guarded_read_seconds(8);
  const double chunk_read_seconds = guarded_read_seconds(doors::chunk_bytes);
  double longest = 0;
  std::uint64_t calls = 0;
  std::uint64_t passes = 0;
  for (auto _ : state) {
    do {
      const auto started = std::chrono::steady_clock::now();
      world.interval_call();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
      longest = std::max(longest, took.count());
      ++calls;
    } while (world.scan_state.pass_under_way());
    ++passes;
  }
  const double bound = std::chrono::duration<double>(doors::slice_duration).count() +
                       3 * chunk_read_seconds + 0.0002;
  state.counters["calls"] =
      static_cast<double>(calls) / static_cast<double>(std::max<std::uint64_t>(passes, 1));
  state.counters["longest_us"] = longest * 1e6;
  state.counters["bound_us"] = bound * 1e6;
  state.counters["longest/bound"] = longest / bound;
  state.counters["read_us"] = read_seconds * 1e6;
  state.counters["longest/read"] = longest / read_seconds;
}
BENCHMARK(NothingInRangeCalls)
    ->ArgNames({"slots", "elem"})
    ->Args({8192, 16384})
    ->Args({32768, 4096})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void MemcpyPool(benchmark::State& state) {
  copy_pool(state, [](std::byte* to, const std::byte* from, std::size_t count) {
    std::memcpy(to, from, count);
  });
}
BENCHMARK(MemcpyPool)
    ->ArgNames({"slots", "elem"})
    ->ArgsProduct({{1024, 8192, 32768}, {160, 512, 4096}})
    ->Unit(benchmark::kMicrosecond);

void GuardedBlockReadPool(benchmark::State& state) {
  copy_pool(state, [&state](std::byte* to, const std::byte* from, std::size_t count) {
    if (!game::guarded_read_bytes(reinterpret_cast<std::uint64_t>(from), to, count,
                                  game::process_reader())) {
      state.SkipWithError("a guarded read of the pool failed");
    }
  });
}
BENCHMARK(GuardedBlockReadPool)
    ->ArgNames({"slots", "elem"})
    ->ArgsProduct({{1024, 8192, 32768}, {160, 512, 4096}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ravelhatch::bench
