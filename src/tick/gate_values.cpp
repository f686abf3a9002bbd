/*
 * Reads the five gate values from the game image, judges them and puts them into words. One
 * optional carries the outcome through all three: a failed read leaves it empty, which judges as
 * not ready and prints as None.
 */
#include "tick/gate_values.hpp"

#include "game/guarded_read.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::tick {

using host::cat;
using host::decimal;

// The first read that fails ends the function, so a caller gets all five values or none.
std::optional<GateValues> read_gate_values(std::uint64_t image_base) {
  const auto word = game::guarded_read<std::uint32_t>(image_base + gate_rvas.gate_word);
  if (!word) return std::nullopt;
  const auto byte_1 = game::guarded_read<std::uint8_t>(image_base + gate_rvas.gate_byte_1);
  if (!byte_1) return std::nullopt;
  const auto byte_2 = game::guarded_read<std::uint8_t>(image_base + gate_rvas.gate_byte_2);
  if (!byte_2) return std::nullopt;
  const auto byte_3 = game::guarded_read<std::uint8_t>(image_base + gate_rvas.gate_byte_3);
  if (!byte_3) return std::nullopt;
  const auto byte_4 = game::guarded_read<std::uint8_t>(image_base + gate_rvas.gate_byte_4);
  if (!byte_4) return std::nullopt;
  return GateValues{*word, *byte_1, *byte_2, *byte_3, *byte_4};
}

bool world_is_ready(const std::optional<GateValues>& values) {
  return values.has_value() && *values == ready_gate_values;
}

// The ready values come out as Some((0, 1, 0, 0, 0)).
std::string gate_values_text(const std::optional<GateValues>& values) {
  if (!values) return "None";
  return cat("Some((", decimal(values->gate_word), ", ", decimal(values->gate_byte_1), ", ",
             decimal(values->gate_byte_2), ", ", decimal(values->gate_byte_3), ", ",
             decimal(values->gate_byte_4), "))");
}

}  // namespace ravelhatch::tick
