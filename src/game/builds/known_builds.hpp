#pragma once

// The game builds the plug-in knows, as the header check chooses among them: the first whose
// TimeDateStamp and SizeOfImage match the image is bound.

#include <array>

#include "game/builds/build_6af783d4.hpp"
#include "game/game_build.hpp"

namespace ravelhatch::game {

inline constexpr std::array<const GameBuild*, 1> shipped_builds{&builds::build_6af783d4};

// The builds of the shipped plug-in. The first is the one the wrong-build line names.
inline constexpr KnownBuilds known_builds{shipped_builds};

// The build the shipped plug-in supports: the first known build.
inline constexpr const GameBuild& supported_build = builds::build_6af783d4;

}  // namespace ravelhatch::game
