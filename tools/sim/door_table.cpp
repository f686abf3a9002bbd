#include "door_table.hpp"

#include <vector>

#include "host/log_format.hpp"
#include "text/output_width.hpp"
#include "text/text_table.hpp"

namespace ravelhatch::sim {
namespace {

using host::decimal;
using host::fixed;

constexpr std::size_t kind_column = 2;
// The kind is a few words that may go onto lines of their own; the other columns are short and
// stay whole.
constexpr std::size_t least_kind_width = 8;

std::vector<std::string> row_of(const Verdict& verdict, const EntityVerdict& judged,
                                const config::Settings& settings) {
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
  text::TextTable table({"door", "where", "kind", "ratio", "attempts", "expected", "result"});
  // The numbers are aligned to the right; the kind, the widest column, takes the width the
  // others leave and wraps within it.
  table.align_right(3);
  table.align_right(4);
  table.break_column(kind_column, text::Breaking::at_list_parts, least_kind_width);
  for (const EntityVerdict& judged : verdict.entities) {
    table.add(row_of(verdict, judged, settings));
  }
  return table.text(text::standard_columns);
}

}  // namespace ravelhatch::sim
