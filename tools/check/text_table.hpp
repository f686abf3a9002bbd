#pragma once

// Columns of text, each as wide as its widest cell, two spaces apart; the last column unpadded.
// A table wider than the output is made to fit: one column (the last, unless told otherwise) is
// broken into lines, and a cell too long even for that is shortened, with its length.

#include <cstddef>
#include <string>
#include <vector>

namespace ravelhatch::check {

// The width of output that is not a terminal: a pipe or a file.
inline constexpr std::size_t pipe_columns = 100;

class TextTable {
 public:
  // `wrap_column`: the column broken into lines when the table is too wide; the last by default.
  explicit TextTable(std::vector<std::string> heading, std::size_t wrap_column = last);
  void add(std::vector<std::string> row);
  // Cells of `column` wider than `width` are shortened, with their length, whatever the room.
  void limit_width(std::size_t column, std::size_t width);
  // The heading and the rows, each line ending with a newline and, unless a cell of a column
  // other than the one broken is too long even for the narrowest table, shorter than `columns`:
  // the last column of a terminal stays free, since a line that fills it starts a line of its own.
  [[nodiscard]] std::string text(std::size_t columns = pipe_columns) const;

  static constexpr std::size_t last = static_cast<std::size_t>(-1);

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::size_t> limits_;
  std::size_t wrap_column_;
};

// The columns a text takes on a terminal: its UTF-8 characters.
[[nodiscard]] std::size_t display_width(const std::string& text);

// The text cut to at most `width` columns, ending in "... (N bytes)" when cut.
[[nodiscard]] std::string shortened_to(const std::string& text, std::size_t width);

}  // namespace ravelhatch::check
