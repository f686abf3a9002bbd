#include "text/line_wrap.hpp"

#include "text/utf8_columns.hpp"

namespace ravelhatch::text {
namespace {

// Fewer columns than this after the hang, and broken lines start at the margin.
constexpr std::size_t least_room = 20;

// Where to break `line` so that its first part has at most `limit` bytes: after the last space
// within the limit, else at the limit, never inside a UTF-8 character.
std::size_t break_at(std::string_view line, std::size_t limit) {
  const std::size_t space = line.rfind(' ', limit);
  if (space != std::string_view::npos && space > 0) return space;
  std::size_t at = limit;
  while (at > 1 && continues_a_character(line[at])) --at;
  return at;
}

void wrap_line(std::string& out, std::string_view line, std::size_t columns, std::size_t hang) {
  const std::size_t width = columns > 1 ? columns - 1 : 1;
  if (hang + least_room > width) hang = 0;
  const std::string indent(hang, ' ');
  std::size_t limit = width;
  while (line.size() > limit) {
    const std::size_t at = break_at(line, limit);
    std::string_view piece = line.substr(0, at);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    out.append(piece);
    out += '\n';
    out += indent;
    line.remove_prefix(at);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    limit = width - hang;
  }
  out.append(line);
}

// Two columns in from where the line's text starts: under the first word of a list item.
std::size_t prose_hang(std::string_view line) {
  const std::size_t text = line.find_first_not_of(' ');
  return text == std::string_view::npos ? 0 : text + 2;
}

template <typename Hang>
std::string wrap_each_line(std::string_view text, std::size_t columns, Hang hang_of) {
  std::string out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    wrap_line(out, line, columns, hang_of(line));
    if (end == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

std::string wrapped(std::string_view text, std::size_t columns, std::size_t hang) {
  return wrap_each_line(text, columns, [hang](std::string_view) { return hang; });
}

std::string wrapped_prose(std::string_view text, std::size_t columns) {
  return wrap_each_line(text, columns, prose_hang);
}

}  // namespace ravelhatch::text
