#pragma once

// The world-ready gate: five values in the game image that together say whether the game's
// world has finished loading.

#include <cstdint>
#include <optional>
#include <string>

#include "game/guarded_read.hpp"

namespace ravelhatch::tick {

struct GateValues {
  std::uint32_t gate_word;
  std::uint8_t gate_byte_1;
  std::uint8_t gate_byte_2;
  std::uint8_t gate_byte_3;
  std::uint8_t gate_byte_4;

  friend bool operator==(const GateValues&, const GateValues&) = default;
};

// Where the values lie in the supported build, relative to the image base, in reading order.
struct GateRvas {
  std::uint64_t gate_word = 0x7453ED0;
  std::uint64_t gate_byte_1 = 0x92E0460;
  std::uint64_t gate_byte_2 = 0x7446278;
  std::uint64_t gate_byte_3 = 0xABBE2E0;
  std::uint64_t gate_byte_4 = 0xABBE2E1;
};
static_assert(GateRvas{}.gate_byte_4 == GateRvas{}.gate_byte_3 + 1);
inline constexpr GateRvas gate_rvas{};

// What the values read once the world is ready.
inline constexpr GateValues ready_gate_values{0, 1, 0, 0, 0};

// Four guarded reads in order, the last two bytes (adjacent in the image) with one; absent when
// any of them fails.
std::optional<GateValues> read_gate_values(
    std::uint64_t image_base, const game::MemoryReader& memory = game::process_reader());

// Ready only when the values were read and all five hold their ready value.
bool world_is_ready(const std::optional<GateValues>& values);

// "None", or "Some((a, b, c, d, e))" with the five values in decimal.
std::string gate_values_text(const std::optional<GateValues>& values);

}  // namespace ravelhatch::tick
