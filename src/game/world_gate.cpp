/*
 * Reads the five gate values from the game image, compares them with those the build gives for a
 * loaded world, and prints them for the log. The first failed read ends the reading and leaves no
 * values at all, which counts as not ready and prints as "None".
 */
#include "game/world_gate.hpp"

#include <array>

#include "host/log_format.hpp"

namespace ravelhatch::game {

using host::cat;
using host::decimal;

std::optional<GateValues> read_gate_values(std::uint64_t image_base, const GameBuild& build,
                                           BlockReader& reads) {
  const GateRvas& at = build.world.gate;
  const auto word = reads.value<std::uint32_t>(image_base + at.gate_word);
  if (!word) return std::nullopt;
  const auto byte_1 = reads.value<std::uint8_t>(image_base + at.gate_byte_1);
  if (!byte_1) return std::nullopt;
  const auto byte_2 = reads.value<std::uint8_t>(image_base + at.gate_byte_2);
  if (!byte_2) return std::nullopt;
  std::array<std::uint8_t, 2> bytes_3_and_4;
  // One read fetches both bytes, so gate_byte_4 is the byte right after gate_byte_3 and needs no
  // place of its own.
  if (!reads.read(image_base + at.gate_byte_3, bytes_3_and_4.data(), bytes_3_and_4.size())) {
    return std::nullopt;
  }
  return GateValues{*word, *byte_1, *byte_2, bytes_3_and_4[0], bytes_3_and_4[1]};
}

bool world_is_ready(const std::optional<GateValues>& values, const GameBuild& build) {
  return values.has_value() && *values == build.world.ready;
}

std::string gate_values_text(const std::optional<GateValues>& values) {
  if (!values) return "None";
  return cat("Some((", decimal(values->gate_word), ", ", decimal(values->gate_byte_1), ", ",
             decimal(values->gate_byte_2), ", ", decimal(values->gate_byte_3), ", ",
             decimal(values->gate_byte_4), "))");
}

}  // namespace ravelhatch::game
