#pragma once

// A door of the stand-in game that no attempt opens: every scan that handles it finds it shut.

#include "config/settings.hpp"
#include "standin/stand_in_game.hpp"

namespace ravelhatch::testing {

// An entity of the first built-in model at (x, y, 0) with a door that stays shut however often
// it is tried.
[[nodiscard]] inline standin::EntitySpec stuck_door_at(float x, float y = 0) {
  standin::EntitySpec spec;
  spec.position = standin::CellPosition::at(x, y, 0);
  spec.model_id = 1;
  spec.model_hash = config::builtin_model_hashes[0];
  spec.direct_hash = config::builtin_model_hashes[0];
  spec.door = standin::DoorSpec{.behaviour = {.stuck_attempts = 1'000'000'000}};
  return spec;
}

}  // namespace ravelhatch::testing
