/*
 * Reads Markdown line by line with plain string searches rather than a full parser. Text is split
 * into views of its lines, and the public functions then pick out headings, table cells or
 * delimited spans from them. Links and code spans share one search that differs only in its
 * delimiters, while sections and anchors share one test of what a heading is. Results are copied
 * into strings, so they outlive the text they came from.
 */
#include "markdown.hpp"

#include <cctype>
#include <optional>

#include "standin/temp_folder.hpp"

namespace ravelhatch::docs {
namespace {

// The lines of `text`, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\nb\n" gives "a" and "b":
  // the last line end adds no empty line.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

bool indented_code(std::string_view line) { return line.starts_with("    "); }

// The heading level of a line ("### x" is 3), 0 for a line that is no heading.
std::size_t heading_level(std::string_view line) {
  const std::size_t hashes = line.find_first_not_of('#');
  // The npos test has to come before line[hashes], for an empty line or one of '#' alone has no
  // character there. "#include" gives 0 because no space follows the '#'.
  if (hashes == 0 || hashes == std::string_view::npos || line[hashes] != ' ') return 0;
  return hashes;
}

// The texts between each `open` and the next `close` after it, outside indented code.
std::vector<std::string> spans_between(std::string_view markdown, std::string_view open,
                                       std::string_view close) {
  std::vector<std::string> spans;
  for (const std::string_view line : lines_of(markdown)) {
    if (indented_code(line)) continue;
    for (std::size_t at = 0; (at = line.find(open, at)) != std::string_view::npos;) {
      const std::size_t start = at + open.size();
      const std::size_t end = line.find(close, start);
      // An opening mark without its close on the same line ends the search of that line, so a span
      // broken over two lines is not found.
      if (end == std::string_view::npos) break;
      spans.emplace_back(line.substr(start, end - start));
      // Going on after the close matters when both marks are the same: otherwise the closing
      // backtick would open the next span.
      at = end + close.size();
    }
  }
  return spans;
}

}  // namespace

std::string source_file(const std::string& relative) {
  const std::optional<std::string> text = standin::read_bytes(
      standin::path_of_utf8(std::string(RAVELHATCH_SOURCE_DIR) + "/" + relative));
  return text.value_or("");
}

std::string section(std::string_view markdown, std::string_view heading) {
  const std::size_t level = heading_level(heading);
  std::string text;
  bool inside = false;
  for (const std::string_view line : lines_of(markdown)) {
    const std::size_t line_level = heading_level(line);
    // This test stands before the match below so that a heading does not end its own section. For
    // "## Install" (level 2), "### Detail" stays inside and "## Uninstall" ends it.
    if (inside && line_level != 0 && line_level <= level) break;
    if (line == heading) inside = true;
    if (inside) text.append(line).append("\n");
  }
  return text;
}

std::vector<std::vector<std::string>> table_rows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  bool heading_row = true;
  for (const std::string_view line : lines_of(text)) {
    if (!line.starts_with('|')) {
      // A line that is no table row ends the table, so the next row met is a heading row again.
      heading_row = true;
      continue;
    }
    std::vector<std::string> cells;
    // Starting at 1 skips the leading bar. A cell needs a bar after it: "| a | 1 |" gives " a "
    // and " 1 ".
    std::size_t from = 1;
    for (std::size_t bar; (bar = line.find('|', from)) != std::string_view::npos; from = bar + 1) {
      cells.emplace_back(line.substr(from, bar - from));
    }
    const bool rule = !cells.empty() && cells[0].find("---") != std::string::npos;
    if (!heading_row && !rule) rows.push_back(std::move(cells));
    heading_row = false;
  }
  return rows;
}

std::vector<std::string> link_targets(std::string_view markdown) {
  return spans_between(markdown, "](", ")");
}

std::string anchor_of(std::string_view heading_text) {
  std::string anchor;
  for (const char c : heading_text) {
    // std::isalnum is undefined for negative values, which a plain char of a UTF-8 sequence can
    // have.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      anchor += static_cast<char>(std::tolower(byte));
    } else if (c == ' ' || c == '-') {
      anchor += '-';
    } else if (c == '_') {
      anchor += '_';
    }
  }
  return anchor;
}

std::vector<std::string> anchors(std::string_view markdown) {
  std::vector<std::string> found;
  for (const std::string_view line : lines_of(markdown)) {
    const std::size_t level = heading_level(line);
    // The level counts the '#' characters and one more skips the space after them: "## Wine" is
    // cut at 3.
    if (level != 0) found.push_back(anchor_of(line.substr(level + 1)));
  }
  return found;
}

std::vector<std::string> code_spans(std::string_view markdown) {
  return spans_between(markdown, "`", "`");
}

}  // namespace ravelhatch::docs
