#include "tick_cost.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "game/guarded_read.hpp"
#include "host/log_format.hpp"
#include "text/output_width.hpp"
#include "text/text_table.hpp"

namespace ravelhatch::sim {
namespace {

using host::cat;
using host::decimal;
using host::fixed;

double sanitized(double step) {
  if (std::isnan(step) || std::isinf(step) || std::signbit(step)) return 0.0;
  return std::min(step, 1.0);
}

std::string microseconds(double seconds) { return cat(fixed(seconds * 1e6, 1), " us"); }

// Two rows for the ticks of one kind: their times, and under each the same time in reads.
void add_figures(text::TextTable& rows, const char* name, const TickFigures& figures,
                 double read_seconds) {
  const auto in_reads = [read_seconds](double seconds) {
    return read_seconds > 0 ? cat(fixed(seconds / read_seconds, 2), " reads") : std::string("-");
  };
  rows.add({name, decimal(figures.count), microseconds(figures.median_seconds),
            microseconds(figures.p99_seconds), microseconds(figures.max_seconds)});
  rows.add({"", "", in_reads(figures.median_seconds), in_reads(figures.p99_seconds),
            in_reads(figures.max_seconds)});
}

}  // namespace

TickFigures figures_of(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const auto rank = [&samples](double fraction) {
    const auto index =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::max<std::size_t>(index, 1) - 1];
  };
  return {samples.size(), rank(0.5), rank(0.99), samples.back()};
}

TickCost::TickCost(double interval_seconds, std::size_t expected_ticks)
    : interval_seconds_(interval_seconds) {
  other_.reserve(expected_ticks);
  interval_.reserve(expected_ticks / 8 + 16);
}

void TickCost::add_tick(double step, double plugin_seconds) {
  std::lock_guard guard(mutex_);
  accumulated_ += sanitized(step);
  if (interval_seconds_ > accumulated_) {
    other_.push_back(plugin_seconds);
    return;
  }
  accumulated_ = 0;
  interval_.push_back(plugin_seconds);
}

TickFigures TickCost::interval_ticks() const {
  std::lock_guard guard(mutex_);
  return figures_of(interval_);
}

TickFigures TickCost::other_ticks() const {
  std::lock_guard guard(mutex_);
  return figures_of(other_);
}

double measure_guarded_read_seconds(int reads) {
  using clock = std::chrono::steady_clock;
  static const std::uint64_t target = 0x5eed'c0de'0000'0001;
  const auto address = reinterpret_cast<std::uint64_t>(&target);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(std::max(reads, 1)));
  for (int n = 0; n < reads; ++n) {
    const auto started = clock::now();
    const auto value = game::guarded_read<std::uint64_t>(address, game::process_reader());
    const auto took = std::chrono::duration<double>(clock::now() - started).count();
    if (value == target) times.push_back(took);
  }
  return figures_of(std::move(times)).median_seconds;
}

std::string tick_cost_text(const TickCost& cost, double guarded_read_seconds) {
  text::TextTable rows({"", "count", "median", "p99", "max"});
  for (std::size_t column = 1; column < 5; ++column) rows.align_right(column);
  add_figures(rows, "interval ticks", cost.interval_ticks(), guarded_read_seconds);
  add_figures(rows, "other ticks", cost.other_ticks(), guarded_read_seconds);
  std::string table = rows.text(text::standard_columns);
  // Indented under the heading, as the lines of a block.
  for (std::size_t at = 0; at < table.size(); at = table.find('\n', at) + 1) table.insert(at, "  ");
  return cat(
      "\nplug-in cost: time inside plugin_tick, the host's logging left out; under each\n"
      "time, the same time in reads, the time one guarded read of 8 bytes takes:\n",
      table, "  one guarded read of 8 bytes: ", microseconds(guarded_read_seconds), " (median of ",
      decimal(guarded_read_samples), " in this run)\n");
}

}  // namespace ravelhatch::sim
