#pragma once

// The memory layout of the supported game build, as the stand-in game reproduces it by default:
// where the image keeps its world-ready values and its two world pointers, and the offsets of the
// fields of the objects behind them. Written down here from the game's side, apart from the
// plug-in's own record, so that a slip in either shows up as a failing test.

#include <cstdint>

#include "game/game_build.hpp"
#include "standin/object_layout.hpp"

namespace ravelhatch::standin::game_layout {

// Relative to the image base.
inline constexpr std::uint64_t gate_word_rva = 0x7453ED0;             // u32, 0 when ready
inline constexpr std::uint64_t gate_byte_1_rva = 0x92E0460;           // u8, 1 when ready
inline constexpr std::uint64_t gate_byte_2_rva = 0x7446278;           // u8, 0 when ready
inline constexpr std::uint64_t gate_byte_3_rva = 0xABBE2E0;           // u8, 0 when ready
inline constexpr std::uint64_t gate_byte_4_rva = 0xABBE2E1;           // u8, 0 when ready
inline constexpr std::uint64_t focus_object_pointer_rva = 0xAB56E38;  // u64
inline constexpr std::uint64_t object_pool_pointer_rva = 0xABBE2E8;   // u64

// The same places as a build record's world, for a stand-in of another build that takes them
// from the game's side too. The pointer kinds and the ready values are the plug-in's, unused by
// the stand-in.
inline constexpr game::WorldRvas world{
    .focus_object = {focus_object_pointer_rva, game::PointerKind::may_be_empty},
    .object_pool = {object_pool_pointer_rva, game::PointerKind::may_be_empty},
    .gate = {.gate_word = gate_word_rva,
             .gate_byte_1 = gate_byte_1_rva,
             .gate_byte_2 = gate_byte_2_rva,
             .gate_byte_3 = gate_byte_3_rva,
             .gate_byte_4 = gate_byte_4_rva},
    .ready = {0, 1, 0, 0, 0}};

// The PE header of the image.
inline constexpr std::uint32_t e_lfanew_offset = 0x3C;
inline constexpr std::uint32_t default_e_lfanew = 0x100;
inline constexpr std::uint32_t time_date_stamp_offset = 8;  // from e_lfanew
inline constexpr std::uint32_t size_of_image_offset = 80;   // from e_lfanew

// Where the supported build keeps the fields of its objects, and the sizes the stand-in makes
// them.
inline constexpr ObjectLayout objects{
    .focus_object = {.position = 0x70, .size = 0x100},
    .object_pool =
        {.data = 0x00, .elem = 0x08, .count = 0x0C, .flags = 0x28, .mask = 0x30, .size = 0x40},
    .entity = {.first_word = 0x00,
               .model_record = 0x20,
               .position = 0x70,
               .door_component_id = 0x9C,
               .size = 0xA0},
    .model_record = {.model_id = 0x5C, .direct_hash = 0x60, .size = 0x68},
    .model_info = {.model_hash = 0x60, .size = 0x68},
    .door_component = {.lock_object = 0x40,
                       .component_type = 0x7E,
                       .type_end = 0x80,
                       .size = 0x100},
    .lock_object = {.size = 0x110},
};

}  // namespace ravelhatch::standin::game_layout
