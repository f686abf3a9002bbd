#pragma once

// The level seen from above, as text for a terminal: one column per unit east-west and one row
// per two units north-south (a terminal's characters are about twice as tall as wide).
//
//   #  wall          @  focus object     :  edge of the search radius     .  path
//   X  shut door     /  opening door     O  fully open door                ?  no door component
//
// Each door's glyph is followed by its letter, which names it in the door table.

#include <string>

#include "run_record.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

struct MapScale {
  // Units of the world per column and per row.
  float units_per_column = 1.0f;
  float units_per_row = 2.0f;
};

// The map's rows, each ending in a newline, followed by the legend.
[[nodiscard]] std::string draw_map(const World& world, const RunRecord& record, float radius,
                                   float full_open, MapScale scale = {});

// The glyph of a door with that open ratio: 'X' shut (below 0.05), 'O' fully open, '/' between.
[[nodiscard]] char door_glyph(float ratio, float full_open);

}  // namespace ravelhatch::sim
