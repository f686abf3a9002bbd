/*
 * Collects the durations of single ticks and reduces them to count, median, 99th percentile and
 * maximum, printed both as times and as multiples of one guarded read. Each tick is sorted into
 * one of two sample lists by summing its step, and a mutex covers that sum and both lists, so
 * ticks can be added while figures are taken. The cost of reads is measured separately, by timing
 * reads of this program's own memory and dropping samples that fail their check. The final text
 * joins the two, with the median value read as the unit.
 */
#include "tick_cost.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "doors/pool_walk.hpp"
#include "game/guarded_read.hpp"
#include "host/log_format.hpp"
#include "text/output_width.hpp"
#include "text/text_table.hpp"

namespace ravelhatch::sim {
namespace {

using host::cat;
using host::decimal;
using host::fixed;

// NaN has to go before the cap, since std::min(NaN, 1.0) gives NaN and a NaN sum would make
// add_tick count an interval tick. Infinity becomes 0, not 1, and a step of 5.0 becomes 1.0.
double sanitized(double step) {
  if (std::isnan(step) || std::isinf(step) || std::signbit(step)) return 0.0;
  return std::min(step, 1.0);
}

// "2.50 reads": `seconds` in guarded reads of `read_seconds` each; "-" without a read's time.
std::string in_reads(double seconds, double read_seconds) {
  // The read time is 0 when no sample passed its check, so the test also prevents a division by
  // zero.
  return read_seconds > 0 ? cat(fixed(seconds / read_seconds, 2), " reads") : std::string("-");
}

// Two rows for the ticks of one kind: their times, and under each the same time in reads.
void add_figures(text::TextTable& rows, const char* name, const TickFigures& figures,
                 double read_seconds) {
  rows.add({name, decimal(figures.count), microseconds(figures.median_seconds),
            microseconds(figures.p99_seconds), microseconds(figures.max_seconds)});
  rows.add({"", "", in_reads(figures.median_seconds, read_seconds),
            in_reads(figures.p99_seconds, read_seconds),
            in_reads(figures.max_seconds, read_seconds)});
}

// "64 KiB".
std::string chunk_size() { return cat(decimal(doors::chunk_bytes / 1024), " KiB"); }

// A chunk read takes a few times as long as a read: a tenth as many samples of it.
int chunk_read_samples(int samples) { return std::max(1, samples / 10); }

}  // namespace

std::string microseconds(double seconds) { return cat(fixed(seconds * 1e6, 1), " us"); }

// Takes its own copy because it sorts. With 10 samples the median is rank ceil(5.0) = 5, the fifth
// smallest and not an average of the middle two, and the 99th percentile is rank ceil(9.9) = 10,
// the largest.
TickFigures figures_of(std::vector<double> samples) {
  // Without samples every figure is 0; rank() and back() below need at least one element.
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const auto rank = [&samples](double fraction) {
    const auto index =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    // Ranks count from 1 and indexes from 0; the lower bound of 1 keeps the subtraction from
    // wrapping around.
    return samples[std::max<std::size_t>(index, 1) - 1];
  };
  return {samples.size(), rank(0.5), rank(0.99), samples.back()};
}

TickCost::TickCost(double interval_seconds, std::size_t expected_ticks)
    : interval_seconds_(interval_seconds) {
  other_.reserve(expected_ticks);
  // Only capacity, not a limit: 8000 expected ticks make room for 1016 interval ticks, and the
  // vector grows beyond that if needed.
  interval_.reserve(expected_ticks / 8 + 16);
}

void TickCost::add_tick(double step, double plugin_seconds) {
  std::lock_guard guard(mutex_);
  accumulated_ += sanitized(step);
  // Reaching the interval exactly counts as an interval tick. With an interval of 1.0 and steps of
  // 0.4, the sums 0.4 and 0.8 are other ticks and 1.2 is an interval tick.
  if (interval_seconds_ > accumulated_) {
    other_.push_back(plugin_seconds);
    return;
  }
  // The excess is dropped, not carried over: after 1.2 the next sum starts at 0, not at 0.2.
  accumulated_ = 0;
  interval_.push_back(plugin_seconds);
}

TickFigures TickCost::interval_ticks() const {
  std::lock_guard guard(mutex_);
  // The list is copied while the lock is held, so a tick added meanwhile cannot disturb the
  // sorting.
  return figures_of(interval_);
}

TickFigures TickCost::other_ticks() const {
  std::lock_guard guard(mutex_);
  return figures_of(other_);
}

double measure_guarded_read_seconds(const platform::MonotonicClock& clock,
                                    const game::MemoryReader& reader, std::size_t bytes,
                                    int reads) {
  // Bytes of this program's own that hold a known pattern, so that a read that copied
  // something else is not counted.
  std::vector<std::uint8_t> target(bytes);
  for (std::size_t i = 0; i < bytes; ++i) target[i] = static_cast<std::uint8_t>(i * 7 + 1);
  std::vector<std::uint8_t> copy(bytes);
  const auto address = reinterpret_cast<std::uint64_t>(target.data());
  std::vector<double> times;
  // A negative count would turn into a huge size here; the loop below simply does not run for it.
  times.reserve(static_cast<std::size_t>(std::max(reads, 1)));
  for (int n = 0; n < reads; ++n) {
    const vocab::MonotonicTime started = clock.now();
    const bool read = game::guarded_read_bytes(address, copy.data(), copy.size(), reader);
    const double took = std::chrono::duration<double>(clock.now() - started).count();
    // Compared after the clock has been read, so checking the bytes adds nothing to the measured
    // time.
    if (read && copy == target) times.push_back(took);
  }
  return figures_of(std::move(times)).median_seconds;
}

ReadCosts measure_read_costs(const platform::MonotonicClock& clock, game::GameMemory memory,
                             int samples) {
  static const std::uint64_t target = 0x5eed'c0de'0000'0001;
  const auto address = reinterpret_cast<std::uint64_t>(&target);
  const auto seconds_since = [&clock](vocab::MonotonicTime started) {
    return std::chrono::duration<double>(clock.now() - started).count();
  };
  std::vector<double> reads;
  std::vector<double> queries;
  reads.reserve(static_cast<std::size_t>(std::max(samples, 1)));
  queries.reserve(static_cast<std::size_t>(std::max(samples, 1)));
  // Taking turns, so that a burst of load on the machine stretches both alike.
  for (int n = 0; n < samples; ++n) {
    const vocab::MonotonicTime read_started = clock.now();
    const auto value = game::guarded_read<std::uint64_t>(address, memory.reader);
    const double read = seconds_since(read_started);
    if (value == target) reads.push_back(read);
    const vocab::MonotonicTime query_started = clock.now();
    const auto region = memory.regions.region_at(address);
    const double query = seconds_since(query_started);
    if (region && region->readable) queries.push_back(query);
  }
  // The chunk reads are timed here, after the loop, with 100 of them for 1000 samples. A median
  // whose samples were all dropped is 0.
  return {figures_of(std::move(reads)).median_seconds,
          measure_guarded_read_seconds(clock, memory.reader, doors::chunk_bytes,
                                       chunk_read_samples(samples)),
          figures_of(std::move(queries)).median_seconds};
}

std::string read_costs_text(const ReadCosts& costs) {
  return cat("one read ", microseconds(costs.guarded_read_seconds), ", one chunk read of ",
             chunk_size(), " ", microseconds(costs.chunk_read_seconds));
}

std::string tick_cost_text(const TickCost& cost, const ReadCosts& reads) {
  const double read_seconds = reads.guarded_read_seconds;
  text::TextTable rows({"", "count", "median", "p99", "max"});
  for (std::size_t column = 1; column < 5; ++column) rows.align_right(column);
  add_figures(rows, "interval ticks", cost.interval_ticks(), read_seconds);
  add_figures(rows, "other ticks", cost.other_ticks(), read_seconds);
  // The indenting loop below needs this text to end in a newline: the last find then leaves `at`
  // equal to the size and the loop stops.
  std::string table = rows.text(text::standard_columns);
  // Indented under the heading, as the lines of a block.
  for (std::size_t at = 0; at < table.size(); at = table.find('\n', at) + 1) table.insert(at, "  ");
  // The sample counts printed here come from read_cost_samples, so they hold for costs measured
  // with that default number.
  return cat(
      "\nplug-in cost: time inside plugin_tick, the host's logging left out, and under\n"
      "each time the same time in reads:\n",
      table, "  1 read = one guarded read of 8 bytes in this run, ", microseconds(read_seconds),
      " (median of ", decimal(read_cost_samples), ")\n", "  a chunk read, ", chunk_size(),
      " of the pool at once: ", microseconds(reads.chunk_read_seconds), " (median of ",
      decimal(chunk_read_samples(read_cost_samples)), ")\n",
      "  one region query, asked before a call's first read in a region: ",
      microseconds(reads.region_query_seconds), "\n    (",
      in_reads(reads.region_query_seconds, read_seconds), ", median of ",
      decimal(read_cost_samples), " in this run)\n");
}

}  // namespace ravelhatch::sim
