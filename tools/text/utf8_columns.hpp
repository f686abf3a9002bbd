#pragma once

// Columns of UTF-8 text on a terminal: one a character, so that a cut never splits one.

#include <cstddef>
#include <string_view>

namespace ravelhatch::text {

// A byte that continues a UTF-8 character rather than starting one.
[[nodiscard]] constexpr bool continues_a_character(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The columns `text` takes: its UTF-8 characters.
[[nodiscard]] constexpr std::size_t columns_of(std::string_view text) {
  std::size_t columns = 0;
  for (const char byte : text) columns += continues_a_character(byte) ? 0 : 1;
  return columns;
}

// The byte at which the text's first `width` columns end, never inside a UTF-8 character.
[[nodiscard]] constexpr std::size_t bytes_of_columns(std::string_view text, std::size_t width) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (continues_a_character(text[at])) continue;
    if (columns == width) return at;
    ++columns;
  }
  return text.size();
}

}  // namespace ravelhatch::text
