#include "door_table.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "host/log_format.hpp"

namespace ravelhatch::sim {
namespace {

using host::cat;
using host::decimal;
using host::fixed;

constexpr std::size_t column_count = 9;
using Row = std::array<std::string, column_count>;
// Columns that hold numbers are aligned to the right.
constexpr std::array<bool, column_count> right_aligned = {false, false, false, true, true,
                                                          true,  true,  false, false};

std::string seconds(double value) { return cat(fixed(value, 2), " s"); }

Row row_of(const EntityVerdict& judged, bool run_judged, const config::Settings& settings) {
  const EntityRecord& record = *judged.record;
  const WorldEntity& entity = *record.entity;
  const bool is_door = entity.door.has_value();
  std::string open_after = "-";
  if (record.first_seen_at.has_value() && record.fully_open_at.has_value() &&
      *record.fully_open_at >= *record.first_seen_at) {
    open_after = seconds(*record.fully_open_at - *record.first_seen_at);
  }
  const char* result = judged.problem.empty() ? "ok" : "WRONG";
  if (judged.expected.expectation == Expectation::not_a_door || !run_judged) result = "-";
  return {std::string(1, entity.label),
          entity.place,
          describe_entity(entity, settings),
          is_door ? fixed(record.last_ratio(), 3) : "-",
          is_door ? decimal(record.attempts.size()) : "-",
          record.first_seen_at.has_value() ? seconds(*record.first_seen_at) : "-",
          open_after,
          expectation_name(judged.expected.expectation),
          result};
}

}  // namespace

std::string door_table(const Verdict& verdict, const config::Settings& settings) {
  std::vector<Row> rows = {{"door", "where", "kind", "ratio", "attempts", "first seen",
                            "open after", "expected", "result"}};
  for (const EntityVerdict& judged : verdict.entities) {
    rows.push_back(row_of(judged, !verdict.interrupted_at.has_value(), settings));
  }

  std::array<std::size_t, column_count> widths{};
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < column_count; ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string out;
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < column_count; ++i) {
      const std::string padding(widths[i] - row[i].size(), ' ');
      line += right_aligned[i] ? padding + row[i] : row[i] + padding;
      if (i + 1 < column_count) line += "  ";
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
  }
  return out;
}

}  // namespace ravelhatch::sim
