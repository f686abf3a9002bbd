#pragma once

// Columns of text, each as wide as its widest cell, two spaces apart, numbers aligned to the
// right where asked, no line ending in spaces: the tables of the simulator and the checker. A
// table wider than the output is made to fit: one column (the last, unless told otherwise) is
// broken into lines, and a cell too long even for that is shortened, with its length.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ravelhatch::text {

// Where a cell too wide for its column is broken: after any space or comma (a sentence), or
// between the parts of a list separated by ", ", a part that fits a line kept whole (a door's
// kind: "hinged, model not listed" keeps "model not listed" together).
enum class Breaking { at_words, at_list_parts };

class TextTable {
 public:
  // A table without a heading, or one whose first row is `heading`.
  TextTable() = default;
  explicit TextTable(std::vector<std::string> heading);
  void add(std::vector<std::string> row);

  // Cells of `column`, its heading among them, are aligned to the right, as numbers are.
  void align_right(std::size_t column);
  // `column` is the one broken into lines when the table is too wide, at words unless told
  // otherwise. The other columns are shortened only where it would keep fewer than `least_room`
  // columns, widest first.
  void break_column(std::size_t column, Breaking breaking = Breaking::at_words,
                    std::size_t least_room = default_least_room);
  // Cells of `column` wider than `width` are shortened, with their length, whatever the room.
  void limit_width(std::size_t column, std::size_t width);

  // The heading and the rows, each line ending with a newline and, unless a cell of a column
  // other than the broken one is too long even for the narrowest table, shorter than `columns`:
  // the last column of a terminal stays free, since a line that fills it starts a line of its own.
  [[nodiscard]] std::string text(std::size_t columns) const;

  static constexpr std::size_t default_least_room = 24;

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> right_aligned_;
  std::vector<std::size_t> limits_;
  std::size_t broken_ = static_cast<std::size_t>(-1);
  std::size_t least_room_ = default_least_room;
  Breaking breaking_ = Breaking::at_words;
};

// The cell on lines of at most `width` columns, broken as `breaking` says; a word wider than a
// line is cut at the width.
[[nodiscard]] std::vector<std::string> broken_lines(std::string_view cell, std::size_t width,
                                                    Breaking breaking);

// The columns a text takes on a terminal: its UTF-8 characters.
[[nodiscard]] std::size_t display_width(std::string_view text);

// The text cut to at most `width` columns, ending in "... (N bytes)" when cut.
[[nodiscard]] std::string shortened_to(const std::string& text, std::size_t width);

}  // namespace ravelhatch::text
