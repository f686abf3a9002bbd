/*
 * Splits text into lines and sorts each line into a kind, or a key and a value. line_kind and
 * read_key_line share line_content and content_kind, so they agree on which lines hold a key. The
 * lines and values returned are views into the caller's text, which must outlive them; keys are
 * copies, since they are lower-cased.
 */
#include "config/ini_text.hpp"

#include "platform/unicode.hpp"

namespace ravelhatch::config {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The characters with the Unicode White_Space property.
constexpr CodePointRange white_space_ranges[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the white-space character that ends right before `end`, or 0.
std::size_t white_space_length_before(std::string_view text, std::size_t end) {
  // Needs `end` to be at least 1, or the subtraction wraps around; trim_white_space calls this
  // with non-empty text only. The loop then steps back over at most three continuation bytes,
  // enough for a four-byte sequence.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && is_continuation_byte(text[start])) --start;
  const std::size_t length = white_space_length_at(text.substr(0, end), start);
  // The character must reach `end` exactly. For a space followed by a stray 0x80, `start` lands on
  // the space, 0 + 1 is not 2, and the result is 0.
  return start + length == end ? length : 0;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
       lf = text.find('\n', start)) {
    std::string_view line = text.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = lf + 1;
  }
  // Text that ends in LF gets no extra empty line: "a\n" gives one line, "a\n\nb" gives three.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool is_white_space(char32_t code_point) {
  for (const CodePointRange& range : white_space_ranges) {
    if (code_point >= range.first && code_point <= range.last) return true;
  }
  return false;
}

std::size_t white_space_length_at(std::string_view text, std::size_t at) {
  const platform::Utf8Sequence sequence = platform::decode_utf8_at(text, at);
  return sequence.valid && is_white_space(sequence.code_point) ? sequence.length : 0;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = white_space_length_at(text, 0);
    if (length == 0) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    const std::size_t length = white_space_length_before(text, text.size());
    if (length == 0) break;
    text.remove_suffix(length);
  }
  return text;
}

std::string_view strip_leading_byte_order_marks(std::string_view text) {
  while (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  return text;
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

namespace {

// The line without white space at either end, then without byte-order marks at its start; no
// second trim follows.
std::string_view line_content(std::string_view line) {
  return strip_leading_byte_order_marks(trim_white_space(line));
}

// The first character decides before `=` is looked for, so `#a=1` is a comment and `[a=1]` a
// section. `=1` is a key line with an empty key.
LineKind content_kind(std::string_view content) {
  if (content.empty()) return LineKind::blank;
  if (content.front() == '#' || content.front() == ';') return LineKind::comment;
  if (content.front() == '[') return LineKind::section;
  if (content.find('=') == std::string_view::npos) return LineKind::no_equals;
  return LineKind::key_line;
}

}  // namespace

LineKind line_kind(std::string_view line) { return content_kind(line_content(line)); }

std::optional<KeyLine> read_key_line(std::string_view line) {
  const std::string_view content = line_content(line);
  if (content_kind(content) != LineKind::key_line) return std::nullopt;
  const std::size_t equals = content.find('=');

  std::string_view value = content.substr(equals + 1);
  // Without a `;`, find returns npos and substr keeps everything. `a = 1 ; b = 2` gives the key
  // `a` and the value `1`; a `;` before the `=` stays in the key.
  value = value.substr(0, value.find(';'));
  return KeyLine{ascii_lower(trim_white_space(content.substr(0, equals))), trim_white_space(value)};
}

}  // namespace ravelhatch::config
