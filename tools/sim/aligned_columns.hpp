#pragma once

// Rows of text cells as aligned columns, two spaces apart, each line without trailing spaces and
// ending in a newline: the simulator's tables.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace ravelhatch::sim {

template <std::size_t columns>
[[nodiscard]] std::string aligned_columns(const std::vector<std::array<std::string, columns>>& rows,
                                          const std::array<bool, columns>& right_aligned) {
  std::array<std::size_t, columns> widths{};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < columns; ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < columns; ++i) {
      const std::string padding(widths[i] - row[i].size(), ' ');
      line += right_aligned[i] ? padding + row[i] : row[i] + padding;
      if (i + 1 < columns) line += "  ";
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
  }
  return out;
}

}  // namespace ravelhatch::sim
