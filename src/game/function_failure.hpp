#pragma once

// Why a game function row fails its verification, as a value, and the line for it: the
// binding's error line and the checker's verdict say it the same way.

#include <cstdint>
#include <string>

#include "game/game_build.hpp"
#include "host/line.hpp"

namespace ravelhatch::game {

struct FunctionFailure {
  // In the order the tests of a row are made.
  enum class Kind { not_readable, not_matching, not_executable };
  Kind kind = Kind::not_readable;
  // The failing function, and its RVA in the build verified.
  GameFunction function;
  std::uint64_t rva = 0;

  friend bool operator==(const FunctionFailure&, const FunctionFailure&) = default;
};

// The binding's error line for `failure`, a line of function_not_readable,
// function_not_matching or function_not_executable with the row's name and rva.
[[nodiscard]] host::Line failure_line(const FunctionFailure& failure);

// "{name} at rva {rva:#x} is not readable", "... does not match the expected bytes", "... is
// not executable": the binding's error line without its ending, the checker's words.
[[nodiscard]] std::string describe(const FunctionFailure& failure);

}  // namespace ravelhatch::game
