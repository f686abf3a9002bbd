#pragma once

// Building log messages without the C locale: the few number forms that the messages use, and
// `cat` to join the pieces.
//   hex(0x1a)          "0x1a"                  addresses, ids, raw values
//   model_hash(0x12)   "0x0000000000000012"    model hashes, always 16 digits
//   decimal(-5)        "-5"
//   fixed(0.5, 3)      "0.500"                 a fixed number of decimals
//   boolean(true)      "true"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelhatch::host {

[[nodiscard]] std::string hex(std::uint64_t value);
[[nodiscard]] std::string model_hash(std::uint64_t value);
[[nodiscard]] std::string decimal(std::int64_t value);
[[nodiscard]] std::string decimal(std::uint64_t value);
[[nodiscard]] std::string fixed(double value, int decimals);
[[nodiscard]] std::string_view boolean(bool value);

template <std::signed_integral Int>
[[nodiscard]] std::string decimal(Int value) {
  return decimal(static_cast<std::int64_t>(value));
}
template <std::unsigned_integral Int>
[[nodiscard]] std::string decimal(Int value) {
  return decimal(static_cast<std::uint64_t>(value));
}

// Joins texts into one message: cat("scan took ", decimal(ms), " ms").
template <typename... Parts>
[[nodiscard]] std::string cat(const Parts&... parts) {
  std::string joined;
  joined.reserve((std::string_view(parts).size() + ... + 0));
  (joined.append(std::string_view(parts)), ...);
  return joined;
}

}  // namespace ravelhatch::host
