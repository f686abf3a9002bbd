#pragma once

// A game build as written down from the game's side, apart from its record, for a stand-in game
// of that build to play: where its image keeps the world values, how its objects are laid out,
// and the component type of its hinged doors.

#include <cstdint>

#include "game/game_build.hpp"
#include "standin/object_layout.hpp"

namespace ravelhatch::testing {

struct GameSide {
  game::WorldRvas world;
  standin::ObjectLayout objects;
  std::uint8_t hinged_type;
};

}  // namespace ravelhatch::testing
