// What the plug-in's tick costs the host when it is not an interval tick, next to what it cannot
// cost less than: one uncontended try-lock and unlock of the same lock. Both in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "config/settings.hpp"
#include "game/binding.hpp"
#include "game/builds/known_builds.hpp"
#include "platform/platform.hpp"
#include "plugin/state_cell.hpp"
#include "plugin/state_lock.hpp"
#include "tick/pool_scan.hpp"
#include "tick/tick_driver.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::bench {
namespace {

// A step so small that no run of the benchmark adds up to the interval.
constexpr vocab::Seconds tiny_step{1e-12};

void TickNotAnInterval(benchmark::State& state) {
  plugin::StateCell<tick::PluginState> cell;
  cell.hold().install(std::make_unique<tick::PluginState>(config::default_settings(),
                                                          platform::system_clock().now()));
  const game::TargetImageQuery no_image = [] { return std::optional<host::TargetImageAnswer>{}; };
  const tick::PoolScan scan;
  const tick::TickEnvironment environment{platform::system_clock(), no_image, scan,
                                          game::process_memory(), game::known_builds};
  std::uint64_t interval_ticks = 0;
  for (auto _ : state) {
    const auto entry = cell.run(
        [&](tick::PluginState& plugin) {
          const vocab::Seconds before = plugin.interval_accumulator;
          tick::run_tick(plugin, tiny_step, environment);
          benchmark::DoNotOptimize(plugin.interval_accumulator);
          if (plugin.interval_accumulator < before) ++interval_ticks;
        },
        [] {});
    if (entry != plugin::StateCell<tick::PluginState>::Entry::ran) {
      state.SkipWithError("the tick body did not run");
      break;
    }
  }
  if (interval_ticks != 0) state.SkipWithError("an interval tick came round");
}
BENCHMARK(TickNotAnInterval);

void TryLockAndUnlock(benchmark::State& state) {
  plugin::StateLock lock;
  for (auto _ : state) {
    if (!lock.try_acquire()) state.SkipWithError("the lock was busy");
    lock.release();
  }
}
BENCHMARK(TryLockAndUnlock);

}  // namespace
}  // namespace ravelhatch::bench
