// What one scan costs over the largest object pool the walk accepts (32768 slots), in the own
// process with the stand-in game: a whole pass at a time, and calls bounded by the walk's time
// budget on the system clock. Nothing is logged (no host is attached).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "config/settings.hpp"
#include "doors/pool_walk.hpp"
#include "game/binding.hpp"
#include "platform/platform.hpp"
#include "support/stand_in_game.hpp"

namespace ravelhatch {
namespace {

using testing::CellPosition;
using testing::DoorBehaviour;
using testing::DoorSpec;
using testing::EntitySpec;
using testing::StandInGame;

constexpr std::uint32_t pool_slots = 32768;
constexpr std::uint32_t doors_in_range = 8;

// A clock that never moves: the time budget never runs out, so every call walks a whole pass.
class StoppedClock final : public platform::MonotonicClock {
 public:
  platform::Instant now() const override { return {1000, 0}; }
};

// A pool whose first `live_slots` slots hold entities, all out of range but the first few,
// which are doors that stay shut and wait for their next attempt.
class BenchWorld {
 public:
  explicit BenchWorld(std::uint32_t live_slots)
      : game(testing::GameOptions{.pool = {pool_slots, 0x100, 1}}) {
    const std::uint32_t spacing = live_slots > 0 ? pool_slots / live_slots : 1;
    for (std::uint32_t n = 0; n < live_slots; ++n) {
      EntitySpec spec;
      spec.model_id = 1;
      spec.model_hash = config::builtin_model_hashes[0];
      if (n < doors_in_range) {
        spec.position = CellPosition::at(1.0f, 0, 0);
        spec.door = DoorSpec{.behaviour = DoorBehaviour{.stuck_attempts = 1 << 30}};
      } else {
        spec.position = CellPosition::at(500.0f + static_cast<float>(n % 100), 0, 0);
      }
      game.place_entity(n * spacing, spec);
    }
    game.record_calls(false);
    const std::uint64_t base = game.image_base();
    binding = game::bind_game_image([base] {
      return std::optional<host::TargetImageAnswer>({0, base});
    });
    if (!binding) throw std::runtime_error("the stand-in image does not bind");
  }

  void scan(const platform::MonotonicClock& clock) {
    const doors::DoorContext door_context{settings, binding->functions, door_records, door_events,
                                          0.0};
    doors::scan_doors(doors::ScanContext{door_context, binding->image_base, walk, clock});
  }

  StandInGame game;
  std::optional<game::GameBinding> binding;
  config::Settings settings = config::default_settings();
  doors::PoolWalkState walk;
  doors::DoorRecords door_records;
  doors::DoorEvents door_events;
};

void WholePass(benchmark::State& state) {
  BenchWorld world(static_cast<std::uint32_t>(state.range(0)));
  const StoppedClock clock;
  world.scan(clock);  // the first attempts on the doors, and the buffers sized
  for (auto _ : state) world.scan(clock);
  state.SetItemsProcessed(state.iterations() * pool_slots);
}
BENCHMARK(WholePass)->Arg(0)->Arg(1024)->Arg(pool_slots)->Unit(benchmark::kMicrosecond);

void BudgetedCall(benchmark::State& state) {
  BenchWorld world(pool_slots);
  world.scan(platform::system_clock());
  for (auto _ : state) world.scan(platform::system_clock());
}
BENCHMARK(BudgetedCall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ravelhatch

BENCHMARK_MAIN();
