#pragma once

// The world-ready gate: five values in the game image that together say whether the game's
// world has finished loading. Where they lie and what they read when ready are facts of the
// build; when to look is the tick driver's business.

#include <cstdint>
#include <optional>
#include <string>

#include "game/block_reader.hpp"
#include "game/game_build.hpp"

namespace ravelhatch::game {

// Four reads in order at the build's places, the last two bytes (adjacent in the image) with
// one, through the reads of the call that judges the world; absent when any of them fails.
[[nodiscard]] std::optional<GateValues> read_gate_values(std::uint64_t image_base,
                                                         const GameBuild& build,
                                                         BlockReader& reads);

// Ready only when the values were read and all five hold the build's ready values.
[[nodiscard]] bool world_is_ready(const std::optional<GateValues>& values, const GameBuild& build);

// "None", or "Some((a, b, c, d, e))" with the five values in decimal.
[[nodiscard]] std::string gate_values_text(const std::optional<GateValues>& values);

}  // namespace ravelhatch::game
