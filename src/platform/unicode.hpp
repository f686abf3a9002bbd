#pragma once

// Conversions between the UTF-16 of the Windows API and the UTF-8 used everywhere inside the
// plug-in, and the validity check of UTF-8 text. Portable code, used by the Win32 layer and
// tested natively as well.

#include <cstddef>
#include <string>
#include <string_view>

namespace ravelhatch::platform {

// One UTF-8 sequence: its code point and length in bytes; or, when the bytes at that place are
// not well-formed UTF-8, `valid` false and the length (at least 1) of the bad bytes to skip.
struct Utf8Sequence {
  bool valid;
  char32_t code_point;
  std::size_t length;
};

// The UTF-8 sequence that starts at `at` (which must be inside `bytes`).
[[nodiscard]] Utf8Sequence decode_utf8_at(std::string_view bytes, std::size_t at);

// UTF-16 to UTF-8; every unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf8_from_utf16(std::u16string_view utf16);

// UTF-8 to UTF-16; every byte sequence that is not valid UTF-8 becomes U+FFFD.
[[nodiscard]] std::u16string utf16_from_utf8(std::string_view utf8);

// True when `bytes` is well-formed UTF-8: no stray continuation bytes, no truncated, overlong or
// surrogate sequences, nothing above U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

}  // namespace ravelhatch::platform
