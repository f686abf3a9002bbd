#include "delay_table.hpp"

#include <optional>
#include <vector>

#include "host/log_format.hpp"
#include "text/line_wrap.hpp"
#include "text/output_width.hpp"
#include "text/text_table.hpp"

namespace ravelhatch::sim {
namespace {

using host::cat;
using host::fixed;

std::string seconds(double value) { return cat(fixed(value, 2), " s"); }
std::string seconds(const std::optional<double>& value) {
  return value.has_value() ? seconds(*value) : "-";
}

std::vector<std::string> row_of(const EntityVerdict& judged) {
  const EntityRecord& record = *judged.record;
  const DoorDelay& delay = judged.delay;
  std::optional<double> open_after;
  if (record.fully_open_at.has_value() && *record.fully_open_at >= *delay.came_in_range_at) {
    open_after = *record.fully_open_at - *delay.came_in_range_at;
  }
  return {std::string(1, record.entity->label),
          seconds(delay.came_in_range_at),
          seconds(record.first_seen_at),
          record.attempts.empty() ? "-" : seconds(record.attempts.front().at_seconds),
          seconds(delay.first_attempt->seconds),
          seconds(delay.longest_next_wait()),
          seconds(open_after)};
}

// "0.54 s (door s)", or "-" when no door had such a wait.
struct Longest {
  std::optional<double> seconds;
  char door = '?';

  void take(const std::optional<double>& wait, char label) {
    if (wait.has_value() && (!seconds.has_value() || *wait > *seconds)) {
      seconds = wait;
      door = label;
    }
  }
  [[nodiscard]] std::string text() const {
    if (!seconds.has_value()) return "-";
    return cat(sim::seconds(*seconds), " (door ", std::string(1, door), ")");
  }
};

}  // namespace

std::string delay_table(const Verdict& verdict) {
  text::TextTable table({"door", "came in range", "first seen", "first attempt", "waited",
                         "next wait", "open after"});
  for (std::size_t column = 1; column < 7; ++column) table.align_right(column);
  bool any = false;
  Longest first;
  Longest next;
  // Doors that an edit of the INI brought into range, whose waits count from later.
  std::string judged_later;
  for (const EntityVerdict& judged : verdict.entities) {
    const DoorDelay& delay = judged.delay;
    if (!delay.in_reach_at.has_value()) continue;
    table.add(row_of(judged));
    any = true;
    if (*delay.in_reach_at > *delay.came_in_range_at) {
      judged_later += cat("  door ", std::string(1, judged.record->entity->label),
                          ": in range from ", seconds(delay.came_in_range_at),
                          ", its waits counted from ", seconds(delay.in_reach_at), "\n");
    }
    const char label = judged.record->entity->label;
    first.take(judged.delay.first_attempt->seconds, label);
    next.take(judged.delay.longest_next_wait(), label);
  }
  if (!any) return "delay: no door that the plug-in should attempt came into range\n";
  const DelayLimits& limits = verdict.limits;
  const Wait first_wait;
  // The notes and the legend laid out for 80 columns, as the table is.
  if (!judged_later.empty()) {
    judged_later =
        cat("the edited INI brought these into range; their waits count from when the "
            "plug-in has had time to read it again:\n",
            judged_later);
  }
  const std::string notes = cat(
      judged_later, "longest wait for a first attempt: ", first.text(), ", at most ",
      seconds(limits.first_attempt), "\nlongest wait for a next attempt:  ", next.text(),
      ", at most ", seconds(limits.next_attempt), "\n(at most: ", limit_parts(first_wait, limits),
      "; for a next attempt also retry_secs of ", seconds(limits.retry), ")\n");
  return cat(
      "delay, counted while in range with the world ready and the start delay past\n"
      "(times of the run; next wait: the longest wait for a next attempt):\n",
      table.text(text::standard_columns), text::wrapped_prose(notes, text::standard_columns));
}

}  // namespace ravelhatch::sim
