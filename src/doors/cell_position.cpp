#include "doors/cell_position.hpp"

#include <cmath>

namespace ravelhatch::doors {
namespace {

float world_coordinate(std::int16_t cell, float local) {
  return static_cast<float>(cell) * layout::cell_position::cell_size + local;
}

bool usable(float coordinate) {
  return std::isfinite(coordinate) && std::fabs(coordinate) < layout::limits::coordinate_bound;
}

}  // namespace

std::optional<WorldPosition> usable_world_position(const CellPosition& position) {
  const WorldPosition world{world_coordinate(position.cell_x, position.local_x),
                            world_coordinate(position.cell_y, position.local_y), position.z};
  if (!usable(world.x) || !usable(world.y) || !usable(world.z)) return std::nullopt;
  return world;
}

float squared_distance(const WorldPosition& from, const WorldPosition& to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float dz = to.z - from.z;
  return (dx * dx + dy * dy) + dz * dz;
}

}  // namespace ravelhatch::doors
