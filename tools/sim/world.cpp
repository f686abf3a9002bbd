/*
 * Works out positions and readiness from the world's data and a game time alone, with no state
 * kept, so moments may be asked for in whatever order.
 */
#include "world.hpp"

#include <cmath>

namespace ravelhatch::sim {

Point focus_position(const World& world, double seconds) {
  const std::vector<Waypoint>& path = world.focus_path;
  if (path.empty()) return Point{};
  if (seconds <= path.front().at_seconds) return path.front().position;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const Waypoint& from = path[i - 1];
    const Waypoint& to = path[i];
    // Skipping the legs already over relies on waypoints in ascending time. On a leg from 0 s to
    // 10 s with x going from 0 to 20, second 5 gives a share of 0.5 and x = 10.
    if (seconds >= to.at_seconds) continue;
    const double span = to.at_seconds - from.at_seconds;
    const auto share = static_cast<float>(span > 0 ? (seconds - from.at_seconds) / span : 1.0);
    return Point{from.position.x + (to.position.x - from.position.x) * share,
                 from.position.y + (to.position.y - from.position.y) * share};
  }
  return path.back().position;
}

Point passer_by_position(const PasserBy& passer_by, double seconds) {
  constexpr double full_round = 6.283185307179586;
  const double rounds =
      passer_by.phase + (passer_by.period_seconds > 0 ? seconds / passer_by.period_seconds : 0);
  // Dropping the whole rounds keeps the angle within one turn: phase 0.25 and 15 s of a 10 s
  // period make 1.75 rounds, so 0.75 of a turn.
  const double angle = full_round * (rounds - std::floor(rounds));
  return Point{passer_by.centre.x + passer_by.radius * static_cast<float>(std::cos(angle)),
               passer_by.centre.y + passer_by.radius * static_cast<float>(std::sin(angle))};
}

bool world_ready(const World& world, double seconds) {
  for (const LoadingScreen& loading : world.loading_screens) {
    if (seconds >= loading.from_seconds && seconds < loading.until_seconds) return false;
  }
  return true;
}

}  // namespace ravelhatch::sim
