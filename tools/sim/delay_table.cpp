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
using host::decimal;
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

// The longest of the doors' waits of one kind: "0.54 s (door s), at most 2.00 s", the limit being
// that wait's own (a next attempt after the sixth may wait for the long spacing); "-, at most"
// the usual limit when no door had such a wait.
struct Longest {
  const Wait* wait = nullptr;
  char door = '?';

  void take(const Wait* candidate, char label) {
    if (candidate != nullptr && (wait == nullptr || candidate->seconds > wait->seconds)) {
      wait = candidate;
      door = label;
    }
  }
  [[nodiscard]] std::string text(double usual_limit) const {
    if (wait == nullptr) return cat("-, at most ", seconds(usual_limit));
    return cat(seconds(wait->seconds), " (door ", std::string(1, door), "), at most ",
               seconds(wait->limit));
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
    first.take(&*delay.first_attempt, label);
    next.take(delay.longest_next(), label);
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
      judged_later, "longest wait for a first attempt: ", first.text(limits.first_attempt),
      "\nlongest wait for a next attempt:  ", next.text(limits.next_attempt),
      "\n(at most: ", limit_parts(first_wait, limits), "; for a next attempt also retry_secs of ",
      seconds(limits.retry), ", after ", decimal(limits.attempts_at_retry_spacing),
      " attempts the long spacing of ", seconds(limits.long_spacing), " instead)\n");
  return cat(
      "delay, counted while in range with the world ready and the start delay past\n"
      "(times of the run; next wait: the longest wait for a next attempt):\n",
      table.text(text::standard_columns), text::wrapped_prose(notes, text::standard_columns));
}

}  // namespace ravelhatch::sim
