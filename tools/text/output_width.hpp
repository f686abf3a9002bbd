#pragma once

// The width the tools lay their output out for: a terminal's own, or 80 columns for a pipe or a
// file, so that a saved answer reads as it did on the screen; COLUMNS, when it holds a number,
// takes the place of either (COLUMNS=1000 keeps every line whole for a search).

#include <cstddef>
#include <optional>

namespace ravelhatch::text {

// The width of a standard terminal: what output that is no terminal is laid out for, and what
// the simulator's tables keep to on any terminal.
inline constexpr std::size_t standard_columns = 80;

// The width for a terminal of `terminal_columns` (none: a pipe or a file) and the value of
// COLUMNS (null when it is not set). A value that is no whole number from 1 on counts as unset.
[[nodiscard]] std::size_t layout_columns(std::optional<std::size_t> terminal_columns,
                                         const char* columns_variable);

// The width for the standard output of this program.
[[nodiscard]] std::size_t output_columns();

}  // namespace ravelhatch::text
