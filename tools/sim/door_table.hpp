#pragma once

// The table of the world's doors at the end of a run (or any moment of it): what each one is,
// its open ratio, how many opening attempts the game saw, and whether that is what the world
// expects. It fits in 80 columns: the kind wraps, after a comma where it can, within the width
// the other columns leave.

#include <string>

#include "config/settings.hpp"
#include "verdict.hpp"

namespace ravelhatch::sim {

// One row per entity, in the world's order, under a header row; each line ends in a newline.
[[nodiscard]] std::string door_table(const Verdict& verdict, const config::Settings& settings);

}  // namespace ravelhatch::sim
