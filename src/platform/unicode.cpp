/*
 * Converts text one code point at a time, decoding from one encoding and appending in the other.
 * Both readers of UTF-8 go through decode_utf8_at and advance by the length it reports, which is
 * at least 1 even for bad bytes, so their loops end. Ill-formed input does not fail a conversion
 * but leaves U+FFFD in the result, whereas is_valid_utf8 stops at the first bad sequence.
 */
#include "platform/unicode.hpp"

#include <cstddef>
#include <cstdint>

namespace ravelhatch::platform {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Checks nothing itself: its caller passes no surrogates and nothing above U+10FFFF. U+20AC, for
// example, comes out as E2 82 AC.
void append_utf8(std::string& out, char32_t code_point) {
  const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

void append_utf16(std::u16string& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
  } else {
    // The offset fits in 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives D83D DE00.
    const char32_t offset = code_point - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  }
}

}  // namespace

Utf8Sequence decode_utf8_at(std::string_view bytes, std::size_t at) {
  const auto byte_at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte_at(at);
  if (lead < 0x80) return {true, lead, 1};

  std::size_t length = 0;
  char32_t code_point = 0;
  // The range of the second byte excludes overlong forms, surrogates and values above U+10FFFF.
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  // C0 and C1 could only begin overlong forms, so they end in the last branch, as do stray
  // continuation bytes and F5 upwards.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {false, 0, 1};
  }

  for (std::size_t i = 1; i < length; ++i) {
    // Here and below, `i` counts the bytes accepted so far, so the offending byte is decoded
    // afresh: E2 82 41 gives one U+FFFD for two bytes, then the letter A.
    if (at + i >= bytes.size()) return {false, 0, i};
    const std::uint8_t next = byte_at(at + i);
    const std::uint8_t low = i == 1 ? second_low : std::uint8_t{0x80};
    const std::uint8_t high = i == 1 ? second_high : std::uint8_t{0xBF};
    if (next < low || next > high) return {false, 0, i};
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  return {true, code_point, length};
}

std::string utf8_from_utf16(std::u16string_view utf16) {
  std::string utf8;
  utf8.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char32_t unit = utf16[i];
    if (is_high_surrogate(unit) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
      // Consumes the low half too; otherwise the next round would take it for an unpaired
      // surrogate.
      const char32_t low = utf16[++i];
      append_utf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(utf8, replacement_character);
    } else {
      append_utf8(utf8, unit);
    }
  }
  return utf8;
}

std::u16string utf16_from_utf8(std::string_view utf8) {
  std::u16string utf16;
  // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
  utf16.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Sequence decoded = decode_utf8_at(utf8, at);
    append_utf16(utf16, decoded.valid ? decoded.code_point : replacement_character);
    at += decoded.length;
  }
  return utf16;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Sequence decoded = decode_utf8_at(bytes, at);
    if (!decoded.valid) return false;
    at += decoded.length;
  }
  return true;
}

}  // namespace ravelhatch::platform
