#pragma once

// Proves the seven game functions present and unchanged before any of them is called.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "game/bound_functions.hpp"
#include "game/function_failure.hpp"
#include "game/game_build.hpp"
#include "game/game_memory.hpp"
#include "vocab/result.hpp"

namespace ravelhatch::game {

// The bound functions when all seven rows passed; otherwise the first failing row and why.
using FunctionVerification = vocab::Result<BoundFunctions, FunctionFailure>;

// Where `found`, the bytes at the row's RVA, first differs from the row's expected bytes,
// counted from 0 at the function's first byte; none when they match. `found` holds as many bytes
// as the row compares.
[[nodiscard]] std::optional<std::size_t> first_differing_byte(const GameFunctionRow& row,
                                                              std::span<const std::uint8_t> found);

// Takes the functions of `build` in the order of game_functions at `image_base` plus each RVA; the
// first row whose bytes cannot be read, differ from the expected bytes or lie on pages that may not
// be executed (tested in that order) ends the verification with that failure. The bytes are
// compared on a copy taken with one guarded read, never in place.
[[nodiscard]] FunctionVerification verify_game_functions(std::uint64_t image_base,
                                                         GameMemory memory, const GameBuild& build);

}  // namespace ravelhatch::game
