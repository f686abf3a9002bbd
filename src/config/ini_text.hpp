#pragma once

// The line rules of ravelhatch.ini: how the text splits into lines, what counts as white space,
// and which lines hold a key and a value.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelhatch::config {

// The lines of the text, in order: split at every LF, with a CR right before an LF removed. A
// CR anywhere else stays in its line, and a last line without an LF counts as a line.
[[nodiscard]] std::vector<std::string_view> split_lines(std::string_view text);

// True for the characters with the Unicode White_Space property (U+0009 to U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
[[nodiscard]] bool is_white_space(char32_t code_point);

// The length in bytes of the white-space character that starts at `at`, or 0 when none does.
[[nodiscard]] std::size_t white_space_length_at(std::string_view text, std::size_t at);

// The text without white space at either end. Bytes that are not UTF-8 are not white space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// The text with every U+FEFF at its start removed.
[[nodiscard]] std::string_view strip_leading_byte_order_marks(std::string_view text);

// The text with the ASCII letters A to Z in lower case and every other byte unchanged.
[[nodiscard]] std::string ascii_lower(std::string_view text);

// What a key line says: the trimmed, lower-cased key before the first `=`, and the trimmed
// value after it, cut at the first `;`.
struct KeyLine {
  std::string key;
  std::string_view value;
};

// What a line is to the reader.
enum class LineKind { blank, comment, section, no_equals, key_line };

// The kind of one line, by the same rules as read_key_line.
[[nodiscard]] LineKind line_kind(std::string_view line);

// The key and value of one line; nothing for a blank line, a comment (`#` or `;`), a section
// header (`[`) or a line without `=`.
[[nodiscard]] std::optional<KeyLine> read_key_line(std::string_view line);

}  // namespace ravelhatch::config
