#pragma once

// The seven game functions of the supported build that the plug-in knows by their relative
// virtual address (RVA), each with the leading bytes that prove it present and unchanged. The
// bytes are data of that build: the first bytes of each function exactly as they lie in its
// loaded image. The first six are called through BoundFunctions; the seventh is verified only.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/build_identity.hpp"

namespace ravelhatch::game {

// The bytes written as two lower-case or upper-case hex digits each.
template <std::size_t Length>
consteval std::array<std::uint8_t, (Length - 1) / 2> bytes_from_hex(const char (&hex)[Length]) {
  static_assert(Length % 2 == 1, "two hex digits per byte");
  auto digit = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    throw "not a hex digit";  // stops the compilation: this runs at compile time only
  };
  std::array<std::uint8_t, (Length - 1) / 2> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
  }
  return bytes;
}

struct GameFunctionRow {
  std::string_view name;
  std::uint64_t rva;
  // The comparison covers exactly these bytes, with no wildcards.
  std::span<const std::uint8_t> expected_bytes;
};

inline constexpr auto get_door_comp_bytes = bytes_from_hex(
    "ff25220000006c0b4e9997147b19955ba68cf499149e933b5fdf6e339460fb9623a56123fe567d82");
inline constexpr auto door_set_flag_layer_bytes = bytes_from_hex(
    "ff253a000000c2d50fd002a542cd871373cd88cb7e2051ef0d5743c5cd5ab3d597ed3555fdcc31c1"
    "79f48745722da33abc05e496bcf1b66118d062d0de0cc245");
inline constexpr auto door_comp_swing_away_bytes = bytes_from_hex(
    "ff253a0000008eb61239ed9310a63433c9fd6fa86704403ab0276fa22ad290f1f809b20d392165c7"
    "2e53e6d1754dc62bf8a7b3d636e3fb53d4be2da38341ea6e");
inline constexpr auto door_set_open_ratio_bytes = bytes_from_hex(
    "ff2536000000f039711e5482fb3d7bb58be236b0dd1c233e431ceda09acb5f0950e0f1807afedfd8"
    "1a377c9dc0b1412c657efc0546c7539de1390aae");
inline constexpr auto door_comp_get_open_ratio_bytes = bytes_from_hex(
    "ff2538000000c241895be33754ef43b5cbc56d0fa3b968116b5f76b24bec11ed13a76740fe06af75"
    "4a22b8ad9e8854abfeb8b7a2a6db741ddc90e671d2e4");
inline constexpr auto get_model_info_by_id_bytes = bytes_from_hex(
    "ff2542000000911e1c77b39b85907e1b0d4c5a9d87381dfea6610d3cb81fd9359eb5433e0e7a08b5"
    "48a3baa153ae3204578a743fbc84669e704944d08ac5cb2c44d83a482d52e0f5");
inline constexpr auto object_pool_entity_lookup_bytes = bytes_from_hex(
    "ff255200000028c510b551d90e29eb313a4b7cf5a744f89d171429da18874bf6793019de973d1467"
    "668bd2fa500b77a30f28d899e22946ac43c90a65d1d20f906989468fe3cc909033c78e3f38278310"
    "3edbeed88a7873ab");

// In table order; the first six rows are the slots of BoundFunctions, in the same order.
inline constexpr std::array<GameFunctionRow, 7> game_function_table{{
    {"get_door_comp", 0x4FBBE70, get_door_comp_bytes},
    {"door_set_flag_layer", 0x1360120, door_set_flag_layer_bytes},
    {"door_comp_swing_away", 0x3AE8940, door_comp_swing_away_bytes},
    {"door_set_open_ratio", 0x5E8200, door_set_open_ratio_bytes},
    {"door_comp_get_open_ratio", 0x3AE9520, door_comp_get_open_ratio_bytes},
    {"get_model_info_by_id", 0x4E929D0, get_model_info_by_id_bytes},
    {"object_pool_entity_lookup", 0x54AA3E0, object_pool_entity_lookup_bytes},
}};

// The rows by name, as indexes into game_function_table.
enum class GameFunction : std::size_t {
  get_door_comp,
  door_set_flag_layer,
  door_comp_swing_away,
  door_set_open_ratio,
  door_comp_get_open_ratio,
  get_model_info_by_id,
  object_pool_entity_lookup,
};

inline constexpr std::size_t bound_function_count = 6;

constexpr const GameFunctionRow& row_of(GameFunction function) {
  return game_function_table[static_cast<std::size_t>(function)];
}

namespace table_checks {

inline constexpr std::array<std::size_t, 7> expected_counts{40, 64, 64, 60, 62, 72, 88};

constexpr bool counts_as_listed() {
  for (std::size_t i = 0; i < game_function_table.size(); ++i) {
    if (game_function_table[i].expected_bytes.size() != expected_counts[i]) return false;
  }
  return true;
}

// In this build every function begins with jmp qword ptr [rip + count - 6]: an indirect jump
// through the 8-byte slot that follows the compared bytes.
constexpr bool jumps_through_the_following_slot(const GameFunctionRow& row) {
  const auto bytes = row.expected_bytes;
  const std::size_t displacement = std::size_t{bytes[2]} | std::size_t{bytes[3]} << 8 |
                                   std::size_t{bytes[4]} << 16 | std::size_t{bytes[5]} << 24;
  return bytes[0] == 0xFF && bytes[1] == 0x25 && displacement == bytes.size() - 6;
}

// The compared bytes and the slot after them share one page, so "the last byte cannot be read"
// means "its page cannot be read".
constexpr bool within_one_page(const GameFunctionRow& row) {
  return row.rva % 4096 + row.expected_bytes.size() + 8 <= 4096 &&
         row.rva + row.expected_bytes.size() + 8 <= supported_build.size_of_image;
}

static_assert(counts_as_listed());
static_assert(std::ranges::all_of(game_function_table, jumps_through_the_following_slot));
static_assert(std::ranges::all_of(game_function_table, within_one_page));
static_assert(row_of(GameFunction::object_pool_entity_lookup).name == "object_pool_entity_lookup");
static_assert(static_cast<std::size_t>(GameFunction::object_pool_entity_lookup) ==
              bound_function_count);

}  // namespace table_checks

}  // namespace ravelhatch::game
