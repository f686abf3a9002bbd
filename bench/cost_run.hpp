#pragma once

// What the cost programs (read_cost, settings_check_cost) share: the spread of their timings and
// the reading of their one option, --repeats N. Plain C++, so that the Windows build has them.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

namespace ravelhatch::bench {

struct Spread {
  double median_us = 0;
  double p90_us = 0;
};

// The nearest-rank median and 90th percentile.
[[nodiscard]] inline Spread spread_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const auto rank = [&](double fraction) {
    const long at = std::lround(fraction * static_cast<double>(times.size() - 1));
    return times[static_cast<std::size_t>(at)];
  };
  return {rank(0.5), rank(0.9)};
}

// Reads `--repeats N` (1 to `most`) into `repeats`, which is `fallback` without it; false on any
// other argument.
[[nodiscard]] inline bool parse_repeats(int argc, char** argv, int fallback, int most,
                                        int& repeats) {
  repeats = fallback;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--repeats" && i + 1 < argc) {
      const std::string_view number = argv[++i];
      const auto [end, error] =
          std::from_chars(number.data(), number.data() + number.size(), repeats);
      if (error != std::errc{} || end != number.data() + number.size()) return false;
      if (repeats < 1 || repeats > most) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace ravelhatch::bench
