#pragma once

// The game builds the plug-in knows, as the header check chooses among them: the first whose
// TimeDateStamp and SizeOfImage match the image is bound. A new build's record goes after the
// others (docs/porting.md).

#include <array>

#include "game/build_rules.hpp"
#include "game/builds/build_6af783d4.hpp"
#include "game/game_build.hpp"

namespace ravelhatch::game {

inline constexpr std::array<const GameBuild*, 1> shipped_builds{&builds::build_6af783d4};

// The builds of the shipped plug-in. The first is the one the wrong-build line names.
inline constexpr KnownBuilds known_builds{shipped_builds};

// Every shipped record keeps the rules, whether or not its own file asserts it.
consteval bool each_well_formed(KnownBuilds builds) {
  for (const GameBuild* build : builds) well_formed(*build);
  return true;
}
static_assert(each_well_formed(known_builds));

// The build the shipped plug-in supports first: the one the stand-in game, the simulator and
// the checker's search play and look for, and whose facts the tests check.
inline constexpr const GameBuild& supported_build = builds::build_6af783d4;

}  // namespace ravelhatch::game
