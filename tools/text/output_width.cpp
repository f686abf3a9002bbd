#include "text/output_width.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "standin/host_os.hpp"

namespace ravelhatch::text {

std::size_t layout_columns(std::optional<std::size_t> terminal_columns,
                           const char* columns_variable) {
  if (columns_variable != nullptr) {
    const std::string_view text = columns_variable;
    std::size_t columns = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), columns);
    if (error == std::errc{} && end == text.data() + text.size() && columns > 0) return columns;
  }
  return terminal_columns.value_or(standard_columns);
}

std::size_t output_columns() {
  // Read once, at the start, before any thread of the program runs.
  const char* columns = std::getenv("COLUMNS");  // NOLINT(concurrency-mt-unsafe)
  return layout_columns(standin::output_terminal_columns(), columns);
}

}  // namespace ravelhatch::text
