#pragma once

// Why a game function row fails its verification, as a value, and the words for it: the
// binding's error line and the checker's verdict say it the same way.

#include <string>

#include "game/game_build.hpp"

namespace ravelhatch::game {

struct FunctionFailure {
  // In the order the tests of a row are made.
  enum class Kind { not_readable, not_matching, not_executable };
  Kind kind = Kind::not_readable;
  // The failing row, in the build's table.
  const GameFunctionRow* row = nullptr;

  friend bool operator==(const FunctionFailure&, const FunctionFailure&) = default;
};

// "{name} at rva {rva:#x} is not readable", "... does not match the expected bytes", "... is
// not executable".
[[nodiscard]] std::string describe(const FunctionFailure& failure);

}  // namespace ravelhatch::game
