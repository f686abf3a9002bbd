#pragma once

// Numbers as the log and the stand-in's call texts write them, worked out here apart from the
// plug-in's own formatting: "0x" and lower-case hex digits without leading zeros, and a model
// hash always with 16 digits.

#include <cstdint>
#include <string>

namespace ravelhatch::testing {

[[nodiscard]] inline std::string hex_text(std::uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return "0x" + text;
}

// A model hash as the log writes it: 0x and 16 digits.
[[nodiscard]] inline std::string model_hash_text(std::uint64_t value) {
  std::string digits = hex_text(value).substr(2);
  return "0x" + std::string(16 - digits.size(), '0') + digits;
}

}  // namespace ravelhatch::testing
