#include "text_table.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "host/log_format.hpp"

namespace ravelhatch::check {
namespace {

// The fewest columns the broken column keeps; other columns are shortened to leave it this much.
constexpr std::size_t least_room = 24;
// A cell of the broken column takes at most this many lines; the rest is shortened.
constexpr std::size_t most_lines = 8;
// A column other than the broken one is never made narrower than this.
constexpr std::size_t narrowest_other = 12;

bool continues_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The byte at which the text's first `width` columns end, never inside a UTF-8 character.
std::size_t bytes_of_columns(std::string_view text, std::size_t width) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (continues_a_character(text[at])) continue;
    if (columns == width) return at;
    ++columns;
  }
  return text.size();
}

// The cell broken into pieces of at most `width` columns: after a space or a comma where one
// lies in the piece, else at the width.
std::vector<std::string> pieces_of(const std::string& cell, std::size_t width) {
  std::vector<std::string> pieces;
  std::string_view rest = cell;
  while (display_width(std::string(rest)) > width) {
    const std::size_t limit = bytes_of_columns(rest, width);
    std::size_t at = rest.substr(0, limit + 1).find_last_of(" ,");
    at = at == std::string_view::npos || at == 0 ? limit : (rest[at] == ',' ? at + 1 : at);
    if (at > limit) at = limit;
    std::string_view piece = rest.substr(0, at);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    pieces.emplace_back(piece);
    rest.remove_prefix(at);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  if (!rest.empty() || pieces.empty()) pieces.emplace_back(rest);
  return pieces;
}

void pad(std::string& line, const std::string& cell, std::size_t width) {
  line += cell;
  line.append(width - std::min(width, display_width(cell)) + 2, ' ');
}

}  // namespace

std::size_t display_width(const std::string& text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char byte) { return !continues_a_character(byte); }));
}

std::string shortened_to(const std::string& text, std::size_t width) {
  if (display_width(text) <= width) return text;
  const std::string tail = host::cat("... (", host::decimal(text.size()), " bytes)");
  const std::size_t keep = width > tail.size() ? width - tail.size() : 0;
  return text.substr(0, bytes_of_columns(text, keep)) + tail;
}

TextTable::TextTable(std::vector<std::string> heading, std::size_t wrap_column)
    : wrap_column_(wrap_column) {
  rows_.push_back(std::move(heading));
}

void TextTable::add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

void TextTable::limit_width(std::size_t column, std::size_t width) {
  if (limits_.size() <= column) limits_.resize(column + 1, static_cast<std::size_t>(-1));
  limits_[column] = width;
}

std::string TextTable::text(std::size_t columns) const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], display_width(row[i]));
    }
  }
  for (std::size_t i = 0; i < limits_.size() && i < widths.size(); ++i) {
    widths[i] = std::min(widths[i], limits_[i]);
  }
  const std::size_t count = widths.size();
  const std::size_t broken = std::min(wrap_column_, count - 1);
  const std::size_t room = columns > 1 ? columns - 1 : 1;
  const auto others_width = [&] {
    std::size_t sum = 2 * (count - 1);
    for (std::size_t i = 0; i < count; ++i) sum += i == broken ? 0 : widths[i];
    return sum;
  };
  // Too wide: the broken column gets what the others leave, at least least_room, taken from the
  // widest of the others first.
  if (others_width() + widths[broken] > room) {
    while (others_width() + least_room > room) {
      std::size_t widest = broken;
      for (std::size_t i = 0; i < count; ++i) {
        if (i != broken && widths[i] > narrowest_other &&
            (widest == broken || widths[i] > widths[widest])) {
          widest = i;
        }
      }
      if (widest == broken) break;
      widths[widest] = std::max(narrowest_other, widths[widest] - 1);
    }
    widths[broken] = room > others_width() + least_room ? room - others_width() : least_room;
  }
  std::string text;
  for (const auto& row : rows_) {
    std::vector<std::string> cells(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      cells[i] = i == broken ? row[i] : shortened_to(row[i], widths[i]);
    }
    std::vector<std::string> pieces =
        broken < row.size() ? pieces_of(cells[broken], widths[broken]) : std::vector<std::string>{};
    if (pieces.size() > most_lines) {
      pieces.resize(most_lines);
      const std::string tail = host::cat("... (", host::decimal(row[broken].size()), " bytes)");
      std::string& final = pieces.back();
      const std::size_t keep = widths[broken] > tail.size() ? widths[broken] - tail.size() : 0;
      final.resize(bytes_of_columns(final, keep));
      final += tail;
    }
    for (std::size_t piece = 0; piece < std::max<std::size_t>(1, pieces.size()); ++piece) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i) {
        const std::string& cell = i == broken ? pieces[piece] : (piece == 0 ? cells[i] : "");
        if (i + 1 < row.size()) {
          pad(line, cell, widths[i]);
        } else {
          line += cell;
        }
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      text += line + "\n";
    }
  }
  return text;
}

}  // namespace ravelhatch::check
