#pragma once

// Proves the seven game functions present and unchanged before any of them is called.

#include <cstdint>
#include <optional>
#include <string>

#include "game/bound_functions.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"

namespace ravelhatch::game {

struct FunctionVerification {
  // Present only when all seven rows passed.
  std::optional<BoundFunctions> functions;
  // Otherwise why the first failing row failed, for the binding's error line.
  std::string failure;
};

// Takes the rows in table order at `image_base` plus each RVA; the first row whose bytes cannot
// be read, differ from the expected bytes or lie on pages that may not be executed (tested in
// that order) ends the verification with its reason. The bytes are compared on a copy taken
// with one guarded read, never in place.
FunctionVerification verify_game_functions(std::uint64_t image_base,
                                           const MemoryReader& reader = process_reader(),
                                           const RegionQuery& regions = process_regions());

}  // namespace ravelhatch::game
