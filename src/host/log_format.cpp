/*
 * Turns numbers into log text through std::to_chars, which does not depend on the locale.
 */
#include "host/log_format.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ravelhatch::host {
namespace {

template <typename Value, typename... Format>
std::string to_text(Value value, Format... format) {
  // Large enough for any 64-bit integer and for a fixed double of up to 309 digits.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
  // A large count of decimals can outgrow the buffer; the text is then "?" and not a cut number.
  if (error != std::errc{}) return "?";
  return std::string(buffer, end);
}

}  // namespace

std::string hex(std::uint64_t value) { return "0x" + to_text(value, 16); }

std::string model_hash(std::uint64_t value) {
  std::string digits = to_text(value, 16);
  // 64 bits give at most 16 digits, so the count of zeros cannot wrap: 0x12 gets 14 zeros.
  return "0x" + std::string(16 - digits.size(), '0') + digits;
}

std::string decimal(std::int64_t value) { return to_text(value); }
std::string decimal(std::uint64_t value) { return to_text(value); }

std::string fixed(double value, int decimals) {
  // Handled before to_text so that the spelling is fixed here and a NaN shows no sign.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return to_text(value, std::chars_format::fixed, decimals);
}

std::string_view boolean(bool value) { return value ? "true" : "false"; }

}  // namespace ravelhatch::host
