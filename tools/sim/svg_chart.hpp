#pragma once

// A picture of a run as an SVG document: one lane per entity of the world with the door's open
// ratio over game time, the plug-in's opening attempts marked on it, the moment the plug-in first
// looked at the door, and the loading screens shaded.

#include <string>

#include "config/settings.hpp"
#include "run_record.hpp"
#include "verdict.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

[[nodiscard]] std::string svg_chart(const World& world, const RunRecord& record,
                                    const Verdict& verdict, const config::Settings& settings);

// `text` with the five characters that XML reserves written as entities.
[[nodiscard]] std::string xml_escaped(std::string_view text);

}  // namespace ravelhatch::sim
