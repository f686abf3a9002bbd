#pragma once

// The value types of ravelhatch.ini. Each parser takes the value as the line rules left it and
// returns nothing for an invalid value. None of them depends on the C locale.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ravelhatch::config {

// The words of a boolean value, read in any ASCII letter case.
inline constexpr std::array<std::string_view, 4> true_words = {"1", "on", "yes", "true"};
inline constexpr std::array<std::string_view, 4> false_words = {"0", "no", "off", "false"};

// One of true_words or false_words.
[[nodiscard]] std::optional<bool> parse_boolean(std::string_view value);

// A decimal real: an optional sign, digits with an optional point and at least one digit
// before or after it, then an optional exponent (`e` or `E`, an optional sign, digits), and
// nothing else. The result is the nearest value of the type itself; a number too large for the
// type is invalid, one too small for it becomes a zero of its sign.
[[nodiscard]] std::optional<float> parse_real32(std::string_view value);
[[nodiscard]] std::optional<double> parse_real64(std::string_view value);
// Whether `value` is written as a decimal real, whatever its size: a real that is and still
// cannot be parsed is too large for its type.
[[nodiscard]] bool is_decimal_real(std::string_view value);

// An optional single `+` and one or more decimal digits that fit in 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned(std::string_view value);

// The tokens of a `models` value: the pieces between commas and white space, empty ones left
// out.
[[nodiscard]] std::vector<std::string_view> split_model_tokens(std::string_view value);

// One model hash: every leading "0x" removed, then every leading "0X"; what remains is 1 to 16
// characters, an optional `+` and hexadecimal digits (hexadecimal without a prefix too), and
// not zero.
[[nodiscard]] std::optional<std::uint64_t> parse_model_hash(std::string_view token);

}  // namespace ravelhatch::config
