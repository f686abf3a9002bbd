// The figures of the plug-in's cost: interval ticks told apart as the plug-in tells them, and the
// count, median, 99th percentile and maximum of each kind.

#include "tick_cost.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "doors/pool_walk.hpp"

namespace ravelhatch::sim {
namespace {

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

TEST(TickCost, AReadAChunkReadAndARegionQueryAreMeasuredInThisRun) {
  const ReadCosts costs = measure_read_costs(50);
  for (const double seconds :
       {costs.guarded_read_seconds, costs.chunk_read_seconds, costs.region_query_seconds}) {
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, 1.0);
  }
  EXPECT_GT(measure_guarded_read_seconds(doors::chunk_bytes, 5), 0.0);
}

}  // namespace
}  // namespace ravelhatch::sim
