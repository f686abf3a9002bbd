#pragma once

// The memory layout of the supported game build, as the stand-in game reproduces it: where the
// image keeps its world-ready values and its two world pointers, and the offsets of the fields
// of the objects behind them. Written down here from the game's side, apart from the plug-in's
// own tables, so that a slip in either shows up as a failing test.

#include <cstdint>

namespace ravelhatch::standin::game_layout {

// Relative to the image base.
inline constexpr std::uint64_t gate_word_rva = 0x7453ED0;             // u32, 0 when ready
inline constexpr std::uint64_t gate_byte_1_rva = 0x92E0460;           // u8, 1 when ready
inline constexpr std::uint64_t gate_byte_2_rva = 0x7446278;           // u8, 0 when ready
inline constexpr std::uint64_t gate_byte_3_rva = 0xABBE2E0;           // u8, 0 when ready
inline constexpr std::uint64_t gate_byte_4_rva = 0xABBE2E1;           // u8, 0 when ready
inline constexpr std::uint64_t focus_object_pointer_rva = 0xAB56E38;  // u64
inline constexpr std::uint64_t object_pool_pointer_rva = 0xABBE2E8;   // u64

// The PE header of the image.
inline constexpr std::uint32_t e_lfanew_offset = 0x3C;
inline constexpr std::uint32_t default_e_lfanew = 0x100;
inline constexpr std::uint32_t time_date_stamp_offset = 8;  // from e_lfanew
inline constexpr std::uint32_t size_of_image_offset = 80;   // from e_lfanew

namespace focus_object {
inline constexpr std::uint64_t position = 0x70;  // CellPosition
inline constexpr std::uint64_t size = 0x100;
}  // namespace focus_object

namespace object_pool {
inline constexpr std::uint64_t data = 0x00;   // u64
inline constexpr std::uint64_t elem = 0x08;   // u32
inline constexpr std::uint64_t count = 0x0C;  // u32
inline constexpr std::uint64_t flags = 0x28;  // u64
inline constexpr std::uint64_t mask = 0x30;   // u32
inline constexpr std::uint64_t size = 0x40;
}  // namespace object_pool

namespace entity {
inline constexpr std::uint64_t first_word = 0x00;         // u64
inline constexpr std::uint64_t model_record = 0x20;       // u64
inline constexpr std::uint64_t position = 0x70;           // CellPosition
inline constexpr std::uint64_t door_component_id = 0x9C;  // u32
inline constexpr std::uint64_t size = 0xA0;               // the smallest element holding them all
}  // namespace entity

namespace model_record {
inline constexpr std::uint64_t model_id = 0x5C;     // u32
inline constexpr std::uint64_t direct_hash = 0x60;  // u64
inline constexpr std::uint64_t size = 0x68;
}  // namespace model_record

namespace model_info {
inline constexpr std::uint64_t model_hash = 0x60;  // u64
inline constexpr std::uint64_t size = 0x68;
}  // namespace model_info

namespace door_component {
inline constexpr std::uint64_t lock_object = 0x40;     // u64
inline constexpr std::uint64_t component_type = 0x7E;  // u8; 3 is hinged
inline constexpr std::uint64_t type_end = 0x80;        // the fields end before this
inline constexpr std::uint64_t size = 0x100;
}  // namespace door_component

namespace lock_object {
inline constexpr std::uint64_t size = 0x110;
}  // namespace lock_object

}  // namespace ravelhatch::standin::game_layout
