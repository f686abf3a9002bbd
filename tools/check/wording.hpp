#pragma once

// Small pieces of the checker's sentences.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/log_format.hpp"

namespace ravelhatch::check {

// "1 section", "2 sections": the count and the noun in the number it takes.
[[nodiscard]] inline std::string counted(std::uint64_t count, std::string_view singular,
                                         std::string_view plural) {
  return host::cat(host::decimal(count), " ", count == 1 ? singular : plural);
}

}  // namespace ravelhatch::check
