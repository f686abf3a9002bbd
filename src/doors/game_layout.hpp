#pragma once

// The memory layout of the supported game build that the door scan relies on: where the image
// keeps the addresses of the focus object and of the object pool, the offsets of the fields of
// the pool descriptor, entities, model records, model infos, door components and lock objects,
// and the limits within which a value read from the game is believed.

#include <cstdint>

namespace ravelhatch::doors::layout {

// Relative to the image base; each holds an 8-byte address.
namespace rva {
inline constexpr std::uint64_t focus_object = 0xAB56E38;
// The same global that the game's own object_pool_entity_lookup reads.
inline constexpr std::uint64_t object_pool = 0xABBE2E8;
}  // namespace rva

// A CellPosition (16 bytes): local x, local y, z as f32, then cell x and cell y as i16.
namespace cell_position {
inline constexpr std::uint64_t size = 16;
// World units per cell.
inline constexpr float cell_size = 32.0f;
}  // namespace cell_position

namespace focus_object {
inline constexpr std::uint64_t position = 0x70;  // CellPosition
}  // namespace focus_object

namespace object_pool {
inline constexpr std::uint64_t data = 0x00;   // u64: the element array
inline constexpr std::uint64_t elem = 0x08;   // u32: bytes per element
inline constexpr std::uint64_t count = 0x0C;  // u32: slots
inline constexpr std::uint64_t flags = 0x28;  // u64: `count` u32 flag words
inline constexpr std::uint64_t mask = 0x30;   // u32: bits a live slot's flag word has
// The descriptor's bytes from `data` to the end of `mask`.
inline constexpr std::uint64_t size = 0x34;
}  // namespace object_pool

namespace entity {
inline constexpr std::uint64_t first_word = 0x00;         // u64
inline constexpr std::uint64_t model_record = 0x20;       // u64
inline constexpr std::uint64_t position = 0x70;           // CellPosition
inline constexpr std::uint64_t door_component_id = 0x9C;  // u32
}  // namespace entity

namespace model_record {
inline constexpr std::uint64_t model_id = 0x5C;     // u32
inline constexpr std::uint64_t direct_hash = 0x60;  // u64
// The model id and the direct hash together, from the model id on.
inline constexpr std::uint64_t identity_size = 12;
}  // namespace model_record

namespace model_info {
inline constexpr std::uint64_t model_hash = 0x60;  // u64
}  // namespace model_info

namespace door_component {
inline constexpr std::uint64_t lock_object = 0x40;     // u64
inline constexpr std::uint64_t component_type = 0x7E;  // u8
inline constexpr std::uint8_t hinged_type = 3;
// A usable component has this many readable bytes; they are read as one.
inline constexpr std::uint64_t readable_bytes = 0x100;
}  // namespace door_component

namespace lock_object {
// A usable lock object has this many readable bytes; they are read as one.
inline constexpr std::uint64_t readable_bytes = 0x110;
}  // namespace lock_object

// What a value read from the game must be to be believed.
namespace limits {
// Addresses are tested against this: some fields must be at least it, others above it.
inline constexpr std::uint64_t low_address = 0x10000;
inline constexpr std::uint32_t min_elem = 0xA0;
inline constexpr std::uint32_t max_elem = 0x4000;
inline constexpr std::uint32_t min_count = 0x40;
inline constexpr std::uint32_t max_count = 0x8000;
// A coordinate's magnitude must stay below this.
inline constexpr float coordinate_bound = 1'000'000.0f;
}  // namespace limits

// Every field an entity is read for lies within the smallest element the pool may have.
static_assert(entity::position + cell_position::size <= limits::min_elem);
static_assert(entity::door_component_id + 4 <= limits::min_elem);
// The fields of a door component lie within the bytes that make it usable.
static_assert(door_component::lock_object + 8 <= door_component::readable_bytes);
static_assert(door_component::component_type + 1 <= door_component::readable_bytes);
static_assert(model_record::direct_hash + 8 ==
              model_record::model_id + model_record::identity_size);
static_assert(object_pool::mask + 4 == object_pool::size);
// A field offset added to an address from the game cannot wrap around into readable memory:
// the sum lands below the lowest address any guarded read accepts.
static_assert(entity::door_component_id < limits::low_address);
static_assert(focus_object::position < limits::low_address);

constexpr bool at_least_low_address(std::uint64_t address) {
  return address >= limits::low_address;
}
constexpr bool above_low_address(std::uint64_t address) { return address > limits::low_address; }

}  // namespace ravelhatch::doors::layout
