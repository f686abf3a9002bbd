#include "game/function_verification.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace ravelhatch::game {
namespace {

// Why `row` fails at `address`, or none when it passes.
std::optional<FunctionFailure::Kind> check_row(const GameFunctionRow& row, std::uint64_t address,
                                               const MemoryReader& reader,
                                               const RegionQuery& regions) {
  const std::size_t count = row.expected_bytes.size();
  if (!range_readable(address, count, reader)) return FunctionFailure::Kind::not_readable;
  // The probe decides between the two reasons; the comparison itself runs on a copy, because a
  // page the probe found readable may still fault when touched or change in between.
  std::array<std::uint8_t, function_bytes_capacity> copy;
  if (!guarded_read_bytes(address, copy.data(), count, reader))
    return FunctionFailure::Kind::not_readable;
  if (first_differing_byte(row, std::span(copy).first(count)))
    return FunctionFailure::Kind::not_matching;
  // The same bytes in a copy of the image mapped as data would fault on the first call.
  if (!range_executable(address, count, regions)) return FunctionFailure::Kind::not_executable;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> first_differing_byte(const GameFunctionRow& row,
                                                std::span<const std::uint8_t> found) {
  const auto expected = std::ranges::mismatch(row.expected_bytes, found).in1;
  if (expected == row.expected_bytes.end()) return std::nullopt;
  return static_cast<std::size_t>(expected - row.expected_bytes.begin());
}

FunctionVerification verify_game_functions(std::uint64_t image_base, GameMemory memory,
                                           const GameBuild& build) {
  for (const GameFunction function : game_functions) {
    const GameFunctionRow& row = build.row(function);
    if (const std::optional<FunctionFailure::Kind> failure =
            check_row(row, image_base + row.rva, memory.reader, memory.regions)) {
      return vocab::Unexpected(FunctionFailure{*failure, function, row.rva});
    }
  }
  return BoundFunctions(build, image_base);
}

}  // namespace ravelhatch::game
