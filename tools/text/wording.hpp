#pragma once

// Small pieces of the tools' sentences.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/log_format.hpp"

namespace ravelhatch::text {

// "1 section", "2 sections": the count and the noun in the number it takes.
[[nodiscard]] inline std::string counted(std::uint64_t count, std::string_view singular,
                                         std::string_view plural) {
  return host::cat(host::decimal(count), " ", count == 1 ? singular : plural);
}

// The same for a noun whose plural adds an "s": "1 attempt", "0 attempts".
[[nodiscard]] inline std::string counted(std::uint64_t count, std::string_view noun) {
  return counted(count, noun, host::cat(noun, "s"));
}

}  // namespace ravelhatch::text
