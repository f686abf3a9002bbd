/*
 * Builds a row of text for each judged entity, measures the columns, and gives the kind column
 * what is left of the table's width. Measuring has to come before wrapping, because the room for
 * the kind depends on the widest cells of the other columns. Nothing is kept between calls.
 */
#include "door_table.hpp"

#include <array>
#include <vector>

#include "aligned_columns.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::sim {
namespace {

using host::decimal;
using host::fixed;

// The header row, row_of and right_aligned share one column order, and kind_column is an index
// into it: a column that is added or moved has to change in all of them.
constexpr std::size_t column_count = 7;
constexpr std::size_t kind_column = 2;
using Row = std::array<std::string, column_count>;
// Columns that hold numbers are aligned to the right.
constexpr std::array<bool, column_count> right_aligned = {false, false, false, true,
                                                          true,  false, false};

Row row_of(const Verdict& verdict, const EntityVerdict& judged, const config::Settings& settings) {
  const EntityRecord& record = *judged.record;
  const WorldEntity& entity = *record.entity;
  const bool is_door = entity.door.has_value();
  return {std::string(1, entity.label),
          entity.place,
          describe_entity(entity, settings),
          is_door ? fixed(record.last_ratio(), 3) : "-",
          is_door ? decimal(record.attempts.size()) : "-",
          expectation_name(judged.expected.expectation),
          result_word(verdict, judged)};
}

}  // namespace

std::string door_table(const Verdict& verdict, const config::Settings& settings) {
  std::vector<Row> rows = {{"door", "where", "kind", "ratio", "attempts", "expected", "result"}};
  for (const EntityVerdict& judged : verdict.entities) {
    rows.push_back(row_of(verdict, judged, settings));
  }
  // The kind, the widest column, takes the width the others leave and wraps within it.
  const std::array<std::size_t, column_count> widths = column_widths(rows);
  // Seven columns have six gaps between them.
  std::size_t others = (column_count - 1) * column_gap;
  for (std::size_t i = 0; i < column_count; ++i) {
    if (i != kind_column) others += widths[i];
  }
  // Both sides are unsigned, so a plain difference would wrap to a huge width once the others
  // outgrow the table. With 80 columns and 55 taken, the kind gets 25.
  const std::size_t kind_width = table_columns > others ? table_columns - others : 0;
  for (Row& row : rows) row[kind_column] = wrapped_list(row[kind_column], kind_width);
  return aligned_columns(rows, right_aligned);
}

}  // namespace ravelhatch::sim
