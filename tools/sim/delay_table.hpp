#pragma once

// The table of the doors' delay at the end of a run: for each door the plug-in should attempt and
// that came into range, when it did, when the plug-in first looked at it and first attempted it,
// how long it waited in range for that attempt, the longest it waited for a next attempt after
// one that left it shut, and how long after coming into range it was fully open; then the
// longest of those waits next to what the interval and retry_secs allow.

#include <string>

#include "verdict.hpp"

namespace ravelhatch::sim {

// Each line ends in a newline.
[[nodiscard]] std::string delay_table(const Verdict& verdict);

}  // namespace ravelhatch::sim
