#pragma once

// The simulator's built-in worlds, chosen with --world NAME.

#include <string_view>
#include <vector>

#include "world.hpp"

namespace ravelhatch::sim {

inline constexpr std::string_view default_world_name = "default";

// Every built-in world; the default one first.
[[nodiscard]] const std::vector<World>& built_in_worlds();
// The built-in world of that name, or null.
[[nodiscard]] const World* find_world(std::string_view name);

}  // namespace ravelhatch::sim
