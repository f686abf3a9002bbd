#pragma once

// Why a game function row fails its verification, as a value, and the words for it: the
// binding's error line and the checker's verdict say it the same way.

#include <cstdint>
#include <string>
#include <type_traits>

#include "game/game_build.hpp"
#include "host/messages.hpp"

namespace ravelhatch::game {

struct FunctionFailure {
  // In the order the tests of a row are made.
  enum class Kind { not_readable, not_matching, not_executable };
  Kind kind = Kind::not_readable;
  // The failing function, and its RVA in the build verified.
  GameFunction function = nullptr;
  std::uint64_t rva = 0;

  friend bool operator==(const FunctionFailure&, const FunctionFailure&) = default;
};

// Calls `use` with the message of the binding's error line for `kind`, as a
// std::integral_constant, and returns what it returns.
template <typename Use>
decltype(auto) with_message_of(FunctionFailure::Kind kind, const Use& use) {
  using host::MessageId;
  if (kind == FunctionFailure::Kind::not_readable) {
    return use(std::integral_constant<MessageId, MessageId::function_not_readable>{});
  }
  if (kind == FunctionFailure::Kind::not_matching) {
    return use(std::integral_constant<MessageId, MessageId::function_not_matching>{});
  }
  return use(std::integral_constant<MessageId, MessageId::function_not_executable>{});
}

// "{name} at rva {rva:#x} is not readable", "... does not match the expected bytes", "... is
// not executable": the binding's error line without its ending.
[[nodiscard]] std::string describe(const FunctionFailure& failure);

// The binding's error line for `failure`.
void log_stays_inactive(const FunctionFailure& failure);

}  // namespace ravelhatch::game
