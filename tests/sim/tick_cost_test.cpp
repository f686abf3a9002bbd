// The figures of the plug-in's cost: interval ticks told apart as the plug-in tells them, and the
// count, median, 99th percentile and maximum of each kind.

#include "tick_cost.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "doors/pool_walk.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"
#include "standin/manual_clock.hpp"

namespace ravelhatch::sim {
namespace {

using namespace std::chrono_literals;

TEST(TickCost, FiguresAreTheCountMedianNearestRankPercentileAndMaximum) {
  EXPECT_EQ(figures_of({}).count, 0u);
  const TickFigures one = figures_of({0.5});
  EXPECT_EQ(one.count, 1u);
  EXPECT_EQ(one.median_seconds, 0.5);
  EXPECT_EQ(one.p99_seconds, 0.5);
  EXPECT_EQ(one.max_seconds, 0.5);

  std::vector<double> hundred;
  for (int n = 100; n >= 1; --n) hundred.push_back(n);
  const TickFigures figures = figures_of(hundred);
  EXPECT_EQ(figures.count, 100u);
  EXPECT_EQ(figures.median_seconds, 50);
  EXPECT_EQ(figures.p99_seconds, 99);
  EXPECT_EQ(figures.max_seconds, 100);
}

TEST(TickCost, AnIntervalTickComesWhenTheStepsReachTheInterval) {
  TickCost cost(1.0, 16);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Four quarters make an interval; a bad step counts as nothing and a long one as 1 s.
  const std::vector<double> steps = {0.25, 0.25, 0.25, 0.25, nan, -1.0, 0.5, 7.0, 0.25};
  for (std::size_t n = 0; n < steps.size(); ++n)
    cost.add_tick(steps[n], 1e-3 * static_cast<double>(n + 1));
  EXPECT_EQ(cost.interval_ticks().count, 2u);
  EXPECT_DOUBLE_EQ(cost.interval_ticks().max_seconds, 8e-3);
  EXPECT_DOUBLE_EQ(cost.interval_ticks().median_seconds, 4e-3);
  EXPECT_EQ(cost.other_ticks().count, 7u);
  EXPECT_DOUBLE_EQ(cost.other_ticks().max_seconds, 9e-3);
}

TEST(TickCost, TheTextNamesEachFigureAndTheReadItIsMeasuredAgainst) {
  TickCost cost(1.0, 4);
  cost.add_tick(1.0, 200e-6);
  cost.add_tick(0.1, 2e-6);
  const std::string text = tick_cost_text(cost, {40e-6, 300e-6, 3e-6});
  EXPECT_NE(text.find("                  count      median         p99         max\n"
                      "  interval ticks      1    200.0 us    200.0 us    200.0 us\n"
                      "                         5.00 reads  5.00 reads  5.00 reads\n"
                      "  other ticks         1      2.0 us      2.0 us      2.0 us\n"
                      "                         0.05 reads  0.05 reads  0.05 reads\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  1 read = one guarded read of 8 bytes in this run, 40.0 us (median of "
                      "1000)\n  a chunk read, 64 KiB of the pool at once: 300.0 us (median of "
                      "100)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("one region query, asked before a call's first read in a region: 3.0 us\n"
                      "    (0.07 reads, median of 1000 in this run)\n"),
            std::string::npos)
      << text;
}

// The own process, where each read of a value takes 7 us of a clock of the test's own, each read
// of a chunk 200 us and each region question 3 us, but only every third read and every third
// question succeeds: the others take 100 us and refuse the read or answer that the page cannot be
// read. Only what succeeded is measured, each alone.
class TimedMemory final : public game::MemoryReader, public game::RegionQuery {
 public:
  explicit TimedMemory(const standin::ManualClock& clock) : clock_(clock) {}

  bool copy(std::uint64_t address, void* destination, std::size_t count,
            std::size_t& copied) const override {
    if (++reads_ % 3 != 0) {
      clock_.advance(100us);
      return false;
    }
    clock_.advance(count == doors::chunk_bytes ? 200us : 7us);
    return game::process_reader().copy(address, destination, count, copied);
  }
  std::optional<platform::MemoryRegion> region_at(std::uint64_t address) const override {
    std::optional<platform::MemoryRegion> region = game::process_regions().region_at(address);
    if (++queries_ % 3 != 0) {
      clock_.advance(100us);
      if (region) region->readable = false;
      return region;
    }
    clock_.advance(3us);
    return region;
  }
  [[nodiscard]] int reads() const { return reads_; }
  [[nodiscard]] int queries() const { return queries_; }

 private:
  const standin::ManualClock& clock_;
  mutable int reads_ = 0;
  mutable int queries_ = 0;
};

TEST(TickCost, AReadAChunkReadAndARegionQuestionAreTimedEachAloneAndOnlyWhenTheySucceed) {
  const standin::ManualClock clock;
  const TimedMemory memory(clock);
  const ReadCosts costs = measure_read_costs(clock, {memory, memory}, 60);
  EXPECT_EQ(memory.reads(), 60 + 6) << "a tenth as many chunk reads";
  EXPECT_EQ(memory.queries(), 60);
  EXPECT_DOUBLE_EQ(costs.guarded_read_seconds, 7e-6);
  EXPECT_DOUBLE_EQ(costs.chunk_read_seconds, 200e-6);
  EXPECT_DOUBLE_EQ(costs.region_query_seconds, 3e-6);
}

}  // namespace
}  // namespace ravelhatch::sim
