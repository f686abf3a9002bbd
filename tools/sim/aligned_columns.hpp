#pragma once

// Rows of text cells as aligned columns, two spaces apart, each line without trailing spaces and
// ending in a newline: the simulator's tables. A cell may hold several lines (separated by '\n');
// its row then takes as many lines, the other cells blank below their first.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace ravelhatch::sim {

// The width a table's lines keep to: that of a terminal of 80 columns.
inline constexpr std::size_t table_columns = 80;
// Between two columns.
inline constexpr std::size_t column_gap = 2;

// The lines of a cell.
[[nodiscard]] inline std::vector<std::string> cell_lines(const std::string& cell) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = cell.find('\n'); end != std::string::npos; end = cell.find('\n', start)) {
    lines.push_back(cell.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(cell.substr(start));
  return lines;
}

// The width of each column: its widest line.
template <std::size_t columns>
[[nodiscard]] std::array<std::size_t, columns> column_widths(
    const std::vector<std::array<std::string, columns>>& rows) {
  std::array<std::size_t, columns> widths{};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < columns; ++i) {
      for (const std::string& line : cell_lines(row[i])) {
        widths[i] = std::max(widths[i], line.size());
      }
    }
  }
  return widths;
}

// `text`, a list of parts separated by ", ", on lines of at most `width` characters: as many
// parts on a line as fit, each line but the last ending in the comma; a part wider than `width`
// is broken between its words (a word wider than `width` stays whole).
[[nodiscard]] inline std::string wrapped_list(const std::string& text, std::size_t width) {
  std::vector<std::string> pieces;  // parts, and the words of those too wide for a line
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(", ", start);
    if (end == std::string::npos) end = text.size();
    const bool last = end == text.size();
    std::string part = text.substr(start, end - start) + (last ? "" : ",");
    if (part.size() <= width) {
      pieces.push_back(part);
    } else {
      for (std::size_t at = 0; at < part.size();) {
        const std::size_t space = std::min(part.find(' ', at), part.size());
        pieces.push_back(part.substr(at, space - at));
        at = space + 1;
      }
    }
    start = end + 2;
  }
  std::string out;
  std::size_t line = 0;  // characters on the current line
  for (const std::string& piece : pieces) {
    if (line > 0 && line + 1 + piece.size() <= width) {
      out += ' ' + piece;
      line += 1 + piece.size();
    } else {
      if (line > 0) out += '\n';
      out += piece;
      line = piece.size();
    }
  }
  return out;
}

template <std::size_t columns>
[[nodiscard]] std::string aligned_columns(const std::vector<std::array<std::string, columns>>& rows,
                                          const std::array<bool, columns>& right_aligned) {
  const std::array<std::size_t, columns> widths = column_widths(rows);
  std::string out;
  for (const auto& row : rows) {
    std::array<std::vector<std::string>, columns> lines;
    std::size_t height = 0;
    for (std::size_t i = 0; i < columns; ++i) {
      lines[i] = cell_lines(row[i]);
      height = std::max(height, lines[i].size());
    }
    for (std::size_t at = 0; at < height; ++at) {
      std::string line;
      for (std::size_t i = 0; i < columns; ++i) {
        const std::string cell = at < lines[i].size() ? lines[i][at] : "";
        const std::string padding(widths[i] - cell.size(), ' ');
        line += right_aligned[i] ? padding + cell : cell + padding;
        if (i + 1 < columns) line += std::string(column_gap, ' ');
      }
      line.erase(line.find_last_not_of(' ') + 1);
      out += line + '\n';
    }
  }
  return out;
}

}  // namespace ravelhatch::sim
