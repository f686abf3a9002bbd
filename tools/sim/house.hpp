#pragma once

// The level of the built-in worlds: a hall where the focus object starts, with a door that opens
// only with force and one that is not hinged among ordinary ones, and a corridor beyond it whose
// doors come into range only as the focus object walks down it.

#include "world.hpp"

namespace ravelhatch::sim::house {

// Model hashes of the house: the two that every configuration lists, and one that none does.
inline constexpr std::uint64_t hall_door_model = 0x88f8e77793317ce0;
inline constexpr std::uint64_t corridor_door_model = 0xee9320a659dc5f42;
inline constexpr std::uint64_t cupboard_model = 0x2b1e5a0c9d3f4711;

// Where the focus object starts, in the middle of the hall.
inline constexpr Point start{7, 12};

// The house with its walls and all its entities; no path and no loading screen.
[[nodiscard]] World level();
// The entities of the hall alone: every one of them lies within 10 units of the start.
[[nodiscard]] bool in_hall(const WorldEntity& entity);
// The focus object stands in the hall until `leaves_at`, then walks down the corridor at five
// units a second and stops near its end.
[[nodiscard]] std::vector<Waypoint> walk_down_the_corridor(double leaves_at);

}  // namespace ravelhatch::sim::house
