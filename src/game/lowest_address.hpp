#pragma once

// The one bound against which every address from the game is tested.

#include <cstdint>

namespace ravelhatch::game {

// Addresses from the game are tested against this one bound: below it lies no memory the game
// owns. A pointer the game may leave empty must lie above it; a pointer the game always sets need
// only be at least it. Each pointer field of a build's layout says which it is; of the addresses
// game functions return, the component asked about in a probe line must lie above it, a model
// info and a usable door component at least at it. The two tests differ for one address, the
// bound itself: "above" refuses it, "at least" lets it through to a guarded read, which then
// fails or reads what is there.
// It is also the lowest address any guarded read accepts, so that a pointer that holds 0 or
// another small number fails the next read made through it, and where the image scan starts.
inline constexpr std::uint64_t lowest_game_address = 0x10000;

[[nodiscard]] constexpr bool at_least_lowest_game_address(std::uint64_t address) {
  return address >= lowest_game_address;
}
[[nodiscard]] constexpr bool above_lowest_game_address(std::uint64_t address) {
  return address > lowest_game_address;
}

}  // namespace ravelhatch::game
