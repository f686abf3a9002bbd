/*
 * Forms world coordinates from a cell-relative position, yields them only when all three pass the
 * same finite-and-bound test, and compares two positions by squared distance, without a square
 * root.
 */
#include "doors/cell_position.hpp"

#include <cmath>

namespace ravelhatch::doors {
namespace {

// Cell -2 with local 5.5 and cell size 32 gives -64 + 5.5 = -58.5.
float world_coordinate(std::int16_t cell, float local, float cell_size) {
  return static_cast<float>(cell) * cell_size + local;
}

// A magnitude equal to the bound is refused, and so are NaN and the infinities.
bool usable(float coordinate, float bound) {
  return std::isfinite(coordinate) && std::fabs(coordinate) < bound;
}

}  // namespace

std::optional<WorldPosition> usable_world_position(const CellPosition& position,
                                                   const game::GameBuild& build) {
  const float cell_size = build.cell_position.cell_size;
  const float bound = build.limits.coordinate_bound;
  const WorldPosition world{world_coordinate(position.cell_x, position.local_x, cell_size),
                            world_coordinate(position.cell_y, position.local_y, cell_size),
                            position.z};
  if (!usable(world.x, bound) || !usable(world.y, bound) || !usable(world.z, bound)) {
    return std::nullopt;
  }
  return world;
}

float squared_distance(const WorldPosition& from, const WorldPosition& to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float dz = to.z - from.z;
  return (dx * dx + dy * dy) + dz * dz;
}

}  // namespace ravelhatch::doors
