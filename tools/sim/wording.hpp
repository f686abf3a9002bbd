#pragma once

// Counted nouns in the simulator's words: "1 attempt", "2 attempts", "0 attempts".

#include <cstddef>
#include <string>
#include <string_view>

#include "host/log_format.hpp"

namespace ravelhatch::sim {

// `noun` is the singular; its plural adds an "s".
[[nodiscard]] inline std::string counted(std::size_t count, std::string_view noun) {
  return host::cat(host::decimal(count), " ", noun, count == 1 ? "" : "s");
}

}  // namespace ravelhatch::sim
