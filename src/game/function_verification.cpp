#include "game/function_verification.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "host/log_format.hpp"

namespace ravelhatch::game {
namespace {

std::string not_readable(const GameFunctionRow& row) {
  return host::cat(row.name, " at rva ", host::hex(row.rva), " is not readable");
}

std::string not_matching(const GameFunctionRow& row) {
  return host::cat(row.name, " at rva ", host::hex(row.rva), " does not match the expected bytes");
}

std::string not_executable(const GameFunctionRow& row) {
  return host::cat(row.name, " at rva ", host::hex(row.rva), " is not executable");
}

// The reason why `row` fails at `address`, or none when it passes.
std::optional<std::string> check_row(const GameFunctionRow& row, std::uint64_t address,
                                     const MemoryReader& reader, const RegionQuery& regions) {
  const std::size_t count = row.expected_bytes.size();
  if (!range_readable(address, count, reader)) return not_readable(row);
  // The probe decides between the two reasons; the comparison itself runs on a copy, because a
  // page the probe found readable may still fault when touched or change in between.
  std::array<std::uint8_t, function_bytes_capacity> copy;
  if (!guarded_read_bytes(address, copy.data(), count, reader)) return not_readable(row);
  if (first_differing_byte(row, std::span(copy).first(count))) return not_matching(row);
  // The same bytes in a copy of the image mapped as data would fault on the first call.
  if (!range_executable(address, count, regions)) return not_executable(row);
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> first_differing_byte(const GameFunctionRow& row,
                                                std::span<const std::uint8_t> found) {
  const auto expected = std::ranges::mismatch(row.expected_bytes, found).in1;
  if (expected == row.expected_bytes.end()) return std::nullopt;
  return static_cast<std::size_t>(expected - row.expected_bytes.begin());
}

FunctionVerification verify_game_functions(std::uint64_t image_base, const MemoryReader& reader,
                                           const RegionQuery& regions, const GameBuild& build) {
  BoundFunctions::Addresses addresses{};
  for (std::size_t i = 0; i < build.functions.size(); ++i) {
    const GameFunctionRow& row = build.functions[i];
    const std::uint64_t address = image_base + row.rva;
    if (std::optional<std::string> failure = check_row(row, address, reader, regions)) {
      return FunctionVerification::failure(std::move(*failure));
    }
    if (i < addresses.size()) addresses[i] = address;
  }
  return FunctionVerification::success(BoundFunctions(build, addresses));
}

}  // namespace ravelhatch::game
