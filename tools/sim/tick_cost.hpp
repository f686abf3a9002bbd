#pragma once

// What the plug-in costs the host: the time spent inside each call of its tick, split into the
// interval ticks (those on which the plug-in's interval comes round and it does its work) and
// the other ticks, next to what its reads cost on this machine, measured in the same run: one
// guarded read of 8 bytes, one of a chunk of the object pool, and the question to the regions
// that a call asks before it first reads in a region.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "game/game_memory.hpp"
#include "game/guarded_read.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::sim {

struct TickFigures {
  std::size_t count = 0;
  double median_seconds = 0;
  double p99_seconds = 0;
  double max_seconds = 0;
};

// The count, median, 99th percentile (nearest rank) and maximum of `samples`.
[[nodiscard]] TickFigures figures_of(std::vector<double> samples);

class TickCost {
 public:
  // `interval_seconds`: the plug-in's interval, by which it tells its interval ticks.
  TickCost(double interval_seconds, std::size_t expected_ticks);

  // One tick: its step, as the host gave it, and the seconds spent inside the plug-in's tick.
  // Counts interval ticks as the plug-in does: steps are summed (each capped at 1 s, bad ones
  // as 0) until the sum reaches the interval.
  void add_tick(double step, double plugin_seconds);

  [[nodiscard]] TickFigures interval_ticks() const;
  [[nodiscard]] TickFigures other_ticks() const;

 private:
  const double interval_seconds_;
  mutable std::mutex mutex_;
  double accumulated_ = 0;
  std::vector<double> interval_;
  std::vector<double> other_;
};

// The median time on `clock` of one guarded read through `reader` of `bytes` bytes of this
// program's own, over `reads` reads; a read that fails or copies other bytes is left out.
[[nodiscard]] double measure_guarded_read_seconds(const platform::MonotonicClock& clock,
                                                  const game::MemoryReader& reader,
                                                  std::size_t bytes, int reads);

// What the plug-in's reads cost on this machine: a read of a value, a read of one chunk of the
// object pool (the largest block the pass over it reads at once) and a question to the regions
// about the same address; each the median of `samples` on `clock` in `memory`, the chunk reads'
// of a tenth as many, the value reads and the questions taking turns. A read that gives other
// bytes and an answer that does not find the address readable are left out. The simulator
// measures the own process on the system's clock.
struct ReadCosts {
  double guarded_read_seconds = 0;
  double chunk_read_seconds = 0;
  double region_query_seconds = 0;
};
inline constexpr int read_cost_samples = 1000;
[[nodiscard]] ReadCosts measure_read_costs(const platform::MonotonicClock& clock,
                                           game::GameMemory memory,
                                           int samples = read_cost_samples);

// "104.7 us": a time of the cost figures.
[[nodiscard]] std::string microseconds(double seconds);

// "one read 104.7 us, one chunk read of 64 KiB 281.0 us".
[[nodiscard]] std::string read_costs_text(const ReadCosts& costs);

// The lines printed at the end of a run.
[[nodiscard]] std::string tick_cost_text(const TickCost& cost, const ReadCosts& reads);

}  // namespace ravelhatch::sim
