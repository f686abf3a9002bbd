#include "text/text_table.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "host/log_format.hpp"
#include "text/utf8_columns.hpp"

namespace ravelhatch::text {
namespace {

// A cell of the broken column takes at most this many lines; the rest is shortened.
constexpr std::size_t most_lines = 8;
// A column other than the broken one is never made narrower than this: room for a character and
// the length of a cell of up to 65536 bytes, "... (65536 bytes)".
constexpr std::size_t narrowest_other = 18;

// A piece of a cell that a line break may follow: a part of its list, or a word of a part too
// wide for a line. `after_space`: a space stands between it and the piece before.
struct Piece {
  std::string_view text;
  bool after_space = false;
};

// `word` as pieces of at most `width` columns, the first after a space when `after_space`.
void add_cut(std::vector<Piece>& pieces, std::string_view word, bool after_space,
             std::size_t width) {
  while (display_width(word) > width) {
    const std::size_t end = bytes_of_columns(word, width);
    pieces.push_back({word.substr(0, end), after_space});
    word.remove_prefix(end);
    after_space = false;
  }
  pieces.push_back({word, after_space});
}

// A part too wide for a line, broken after each space and each comma.
void add_words(std::vector<Piece>& pieces, std::string_view part, bool after_space,
               std::size_t width) {
  std::size_t start = 0;
  for (std::size_t at = 0; at <= part.size(); ++at) {
    const bool end = at == part.size();
    if (!end && part[at] != ' ' && part[at] != ',') continue;
    const std::size_t stop = !end && part[at] == ',' ? at + 1 : at;
    if (stop > start) {
      add_cut(pieces, part.substr(start, stop - start), after_space, width);
      after_space = false;
    }
    if (!end && part[at] == ' ') after_space = true;
    start = at + 1;
  }
}

// `kept` cut to at most `width` columns together with "... (N bytes)" after it, N being
// `whole_bytes`, the size of the text it was taken from.
std::string cut_with_length(std::string_view kept, std::size_t whole_bytes, std::size_t width) {
  const std::string tail = host::cat("... (", host::decimal(whole_bytes), " bytes)");
  const std::size_t keep = width > tail.size() ? width - tail.size() : 0;
  return host::cat(kept.substr(0, bytes_of_columns(kept, keep)), tail);
}

void pad(std::string& line, const std::string& cell, std::size_t width, bool right) {
  const std::string padding(width - std::min(width, display_width(cell)), ' ');
  line += right ? padding + cell : cell + padding;
}

}  // namespace

std::vector<std::string> broken_lines(std::string_view cell, std::size_t width, Breaking breaking) {
  width = std::max<std::size_t>(width, 1);
  std::vector<Piece> pieces;
  for (std::size_t start = 0; start <= cell.size();) {
    // At words the whole cell is one part.
    const std::size_t comma =
        breaking == Breaking::at_list_parts ? cell.find(", ", start) : std::string_view::npos;
    const std::size_t end = comma == std::string_view::npos ? cell.size() : comma + 1;
    const std::string_view part = cell.substr(start, end - start);
    if (display_width(part) <= width) {
      pieces.push_back({part, !pieces.empty()});
    } else {
      add_words(pieces, part, !pieces.empty(), width);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 2;
  }
  std::vector<std::string> lines;
  std::string line;
  bool started = false;
  for (const Piece& piece : pieces) {
    const std::size_t joined =
        display_width(line) + (piece.after_space ? 1 : 0) + display_width(piece.text);
    if (started && joined <= width) {
      if (piece.after_space) line += ' ';
      line += piece.text;
      continue;
    }
    if (started) lines.push_back(std::exchange(line, {}));
    line = std::string(piece.text);
    started = true;
  }
  lines.push_back(line);
  return lines;
}

std::size_t display_width(std::string_view text) { return columns_of(text); }

std::string shortened_to(const std::string& text, std::size_t width) {
  if (display_width(text) <= width) return text;
  return cut_with_length(text, text.size(), width);
}

TextTable::TextTable(std::vector<std::string> heading) { rows_.push_back(std::move(heading)); }

void TextTable::add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

void TextTable::align_right(std::size_t column) {
  if (right_aligned_.size() <= column) right_aligned_.resize(column + 1, false);
  right_aligned_[column] = true;
}

void TextTable::break_column(std::size_t column, Breaking breaking, std::size_t least_room) {
  broken_ = column;
  breaking_ = breaking;
  least_room_ = least_room;
}

void TextTable::limit_width(std::size_t column, std::size_t width) {
  if (limits_.size() <= column) limits_.resize(column + 1, static_cast<std::size_t>(-1));
  limits_[column] = width;
}

std::string TextTable::text(std::size_t columns) const {
  if (rows_.empty()) return {};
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
  const std::size_t broken = std::min(broken_, count - 1);
  const std::size_t room = columns > 1 ? columns - 1 : 1;
  const auto others_width = [&] {
    std::size_t sum = 2 * (count - 1);
    for (std::size_t i = 0; i < count; ++i) sum += i == broken ? 0 : widths[i];
    return sum;
  };
  // Too wide: the broken column gets what the others leave, at least least_room, taken from the
  // widest of the others first.
  if (others_width() + widths[broken] > room) {
    while (others_width() + least_room_ > room) {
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
    widths[broken] = room > others_width() + least_room_ ? room - others_width() : least_room_;
  }
  const auto right = [&](std::size_t column) {
    return column < right_aligned_.size() && right_aligned_[column];
  };
  std::string text;
  for (const auto& row : rows_) {
    std::vector<std::string> cells(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      cells[i] = i == broken ? row[i] : shortened_to(row[i], widths[i]);
    }
    std::vector<std::string> pieces = broken < row.size()
                                          ? broken_lines(cells[broken], widths[broken], breaking_)
                                          : std::vector<std::string>{};
    if (pieces.size() > most_lines) {
      pieces.resize(most_lines);
      pieces.back() = cut_with_length(pieces.back(), row[broken].size(), widths[broken]);
    }
    for (std::size_t piece = 0; piece < std::max<std::size_t>(1, pieces.size()); ++piece) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i) {
        const std::string& cell = i == broken ? pieces[piece] : (piece == 0 ? cells[i] : "");
        if (i + 1 < row.size() || right(i)) {
          pad(line, cell, widths[i], right(i));
          if (i + 1 < row.size()) line += "  ";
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

}  // namespace ravelhatch::text
