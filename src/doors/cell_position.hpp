#pragma once

// The game's position record and the world coordinates formed from it, in single precision as
// the game forms them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "game/game_build.hpp"

namespace ravelhatch::doors {

struct CellPosition {
  float local_x;
  float local_y;
  float z;
  std::int16_t cell_x;
  std::int16_t cell_y;
};
static_assert(sizeof(CellPosition) == game::cell_position_bytes);
static_assert(std::is_trivially_copyable_v<CellPosition>);
static_assert(offsetof(CellPosition, cell_x) == 0xC && offsetof(CellPosition, cell_y) == 0xE);

struct WorldPosition {
  float x;
  float y;
  float z;
};

// X = cell x * cell size + local x, and so for Y; Z = z (the supported build's cell is 32.0 units
// wide). None unless every coordinate is finite and of a magnitude below the build's bound
// (1 000 000 in the supported build).
[[nodiscard]] std::optional<WorldPosition> usable_world_position(const CellPosition& position,
                                                                 const game::GameBuild& build);

// ((dx² + dy²) + dz²) in single precision, in that order.
[[nodiscard]] float squared_distance(const WorldPosition& from, const WorldPosition& to);

}  // namespace ravelhatch::doors
