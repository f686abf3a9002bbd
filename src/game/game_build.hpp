#pragma once

// Everything the plug-in knows about one build of the game, in one record: its identity in the
// PE header, the seven game functions it calls or verifies, the places in the image of the world
// values it reads, the layouts of the game objects behind them, the limits within which a value
// read from the game is believed, and the fixed arguments of the door functions. A new build of
// the game is a new record (see game/builds/), often derived from an earlier one; no code reads
// these facts from anywhere else.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/lowest_address.hpp"

namespace ravelhatch::game {

struct BuildIdentity {
  std::uint32_t time_date_stamp;
  std::uint32_t size_of_image;

  friend bool operator==(const BuildIdentity&, const BuildIdentity&) = default;
};

// A game function known by its relative virtual address (RVA), with the leading bytes that prove
// it present and unchanged: the first bytes of the function exactly as they lie in the loaded
// image. The comparison covers exactly these bytes, with no wildcards.
struct GameFunctionRow {
  std::string_view name;
  std::uint64_t rva;
  std::span<const std::uint8_t> expected_bytes;
};

// The rows by name, as indexes into GameBuild::functions. The first six are called through
// BoundFunctions, in this order; the seventh is verified only.
enum class GameFunction : std::size_t {
  get_door_comp,
  door_set_flag_layer,
  door_comp_swing_away,
  door_set_open_ratio,
  door_comp_get_open_ratio,
  get_model_info_by_id,
  object_pool_entity_lookup,
};

inline constexpr std::size_t game_function_count = 7;
inline constexpr std::size_t bound_function_count = 6;

// The names every build's rows carry, in row order.
inline constexpr std::array<std::string_view, game_function_count> game_function_names{
    "get_door_comp",
    "door_set_flag_layer",
    "door_comp_swing_away",
    "door_set_open_ratio",
    "door_comp_get_open_ratio",
    "get_model_info_by_id",
    "object_pool_entity_lookup"};

// The five values that together say whether the world has finished loading.
struct GateValues {
  std::uint32_t gate_word;
  std::uint8_t gate_byte_1;
  std::uint8_t gate_byte_2;
  std::uint8_t gate_byte_3;
  std::uint8_t gate_byte_4;

  friend bool operator==(const GateValues&, const GateValues&) = default;
};

// Where the gate values lie, relative to the image base, in reading order. The last two bytes
// are adjacent and read with one read.
struct GateRvas {
  std::uint64_t gate_word;
  std::uint64_t gate_byte_1;
  std::uint64_t gate_byte_2;
  std::uint64_t gate_byte_3;
  std::uint64_t gate_byte_4;
};

// Whether the game may leave a pointer empty, which decides the test an address read from it
// must pass before anything is read through it: a pointer the game may leave empty must lie
// above lowest_game_address, one it always sets need only be at least that. The two differ for
// the bound itself, which only the second lets through to a guarded read.
enum class PointerKind { may_be_empty, always_set };

// A field of an object, or a place in the image, that holds an 8-byte address.
struct PointerField {
  std::uint64_t offset;
  PointerKind kind;

  // Whether an address read from the field may be followed.
  [[nodiscard]] constexpr bool admits(std::uint64_t address) const {
    return kind == PointerKind::may_be_empty ? above_lowest_game_address(address)
                                             : at_least_lowest_game_address(address);
  }
};

// The fixed places in the image, relative to its base.
struct WorldRvas {
  PointerField focus_object;
  PointerField object_pool;
  GateRvas gate;
  // What the gate values read once the world is ready.
  GateValues ready;
};

// The field offsets of the game's objects, in bytes from the object's start.
struct FocusObjectLayout {
  std::uint64_t position;  // CellPosition
};

struct PoolDescriptorLayout {
  PointerField data;    // the element array
  std::uint64_t elem;   // u32: bytes per element
  std::uint64_t count;  // u32: slots
  PointerField flags;   // `count` u32 flag words
  std::uint64_t mask;   // u32: bits a live slot's flag word has, the last field

  // The descriptor's bytes from its start to the end of `mask`, read as one.
  [[nodiscard]] constexpr std::uint64_t read_bytes() const { return mask + 4; }
};

struct EntityLayout {
  PointerField first_word;
  PointerField model_record;
  std::uint64_t position;           // CellPosition
  std::uint64_t door_component_id;  // u32
};

// The model id and the direct hash lie back to back and are read as one: a u32 and a u64, the
// same 12 bytes in every build.
struct ModelRecordLayout {
  std::uint64_t model_id;     // u32
  std::uint64_t direct_hash;  // u64, right after the model id
};

struct ModelInfoLayout {
  std::uint64_t model_hash;  // u64
};

struct DoorComponentLayout {
  PointerField lock_object;
  std::uint64_t component_type;  // u8
  std::uint8_t hinged_type;
  // A usable component has this many readable bytes; they are read as one.
  std::uint64_t readable_bytes;
};

struct LockObjectLayout {
  // A usable lock object has this many readable bytes; they are read as one.
  std::uint64_t readable_bytes;
};

// A CellPosition: local x, local y, z as f32, then cell x and cell y as i16, cell_position_bytes
// in every build.
struct CellPositionLayout {
  // World units per cell.
  float cell_size;
};

// What a value read from the game must be to be believed.
struct PlausibilityLimits {
  std::uint32_t min_elem;
  std::uint32_t max_elem;
  std::uint32_t min_count;
  std::uint32_t max_count;
  // A coordinate's magnitude must stay below this.
  float coordinate_bound;
};

// The arguments the door functions are given beyond the door and the values the plug-in chose.
struct DoorCallArguments {
  // Layers 0 to last_flag_layer - 1 are given the flag value 0, and this last one the value 1.
  std::uint32_t last_flag_layer;
  // door_comp_swing_away(component, swing_away_ratio, swing_away_flag, swing_away_mode).
  float swing_away_ratio;
  std::uint32_t swing_away_flag;
  std::uint32_t swing_away_mode;
  // door_set_open_ratio(lock, target, force_flag, open_ratio_mode).
  std::uint32_t open_ratio_mode;
};

struct GameBuild {
  BuildIdentity identity;
  // In the order of GameFunction.
  std::array<GameFunctionRow, game_function_count> functions;
  WorldRvas world;
  FocusObjectLayout focus_object;
  PoolDescriptorLayout object_pool;
  EntityLayout entity;
  ModelRecordLayout model_record;
  ModelInfoLayout model_info;
  DoorComponentLayout door_component;
  LockObjectLayout lock_object;
  CellPositionLayout cell_position;
  PlausibilityLimits limits;
  DoorCallArguments door_calls;

  [[nodiscard]] constexpr const GameFunctionRow& row(GameFunction function) const {
    return functions[static_cast<std::size_t>(function)];
  }
};

// The room the plug-in keeps for a copy of one door component and of one lock object; a build's
// objects must fit in it.
inline constexpr std::size_t door_component_capacity = 0x100;
inline constexpr std::size_t lock_object_capacity = 0x110;
inline constexpr std::size_t pool_descriptor_capacity = 0x40;
// Bytes of a model record's identity, the model id and the direct hash, as one read.
inline constexpr std::uint64_t model_identity_bytes = 12;
// Bytes of a CellPosition as the plug-in reads it.
inline constexpr std::uint64_t cell_position_bytes = 16;
inline constexpr std::uint64_t page_size = 4096;
// The most leading bytes a function row may compare: the room of the verification's copy.
inline constexpr std::size_t function_bytes_capacity = 128;

namespace build_checks {

// Every function begins with jmp qword ptr [rip + count - 6]: an indirect jump through the
// 8-byte slot that follows the compared bytes.
constexpr bool jumps_through_the_following_slot(const GameFunctionRow& row) {
  const auto bytes = row.expected_bytes;
  if (bytes.size() < 6) return false;
  const std::size_t displacement = std::size_t{bytes[2]} | std::size_t{bytes[3]} << 8 |
                                   std::size_t{bytes[4]} << 16 | std::size_t{bytes[5]} << 24;
  return bytes[0] == 0xFF && bytes[1] == 0x25 && displacement == bytes.size() - 6;
}

// The compared bytes and the slot after them share one page of the image, so "the last byte
// cannot be read" means "its page cannot be read".
constexpr bool within_one_page(const GameFunctionRow& row, const BuildIdentity& identity) {
  return row.rva % page_size + row.expected_bytes.size() + 8 <= page_size &&
         row.rva + row.expected_bytes.size() + 8 <= identity.size_of_image;
}

constexpr bool rows_well_formed(const GameBuild& build) {
  for (std::size_t i = 0; i < game_function_count; ++i) {
    const GameFunctionRow& row = build.functions[i];
    if (row.name != game_function_names[i]) return false;
    if (row.expected_bytes.size() > function_bytes_capacity) return false;
    if (!jumps_through_the_following_slot(row) || !within_one_page(row, build.identity)) {
      return false;
    }
  }
  return true;
}

constexpr bool in_image(std::uint64_t rva, std::uint64_t size, const BuildIdentity& identity) {
  return rva + size <= identity.size_of_image;
}

constexpr bool world_in_image(const GameBuild& build) {
  const WorldRvas& world = build.world;
  const BuildIdentity& image = build.identity;
  return in_image(world.focus_object.offset, 8, image) &&
         in_image(world.object_pool.offset, 8, image) && in_image(world.gate.gate_word, 4, image) &&
         in_image(world.gate.gate_byte_1, 1, image) && in_image(world.gate.gate_byte_2, 1, image) &&
         in_image(world.gate.gate_byte_4, 1, image) &&
         world.gate.gate_byte_4 == world.gate.gate_byte_3 + 1;
}

constexpr bool layouts_well_formed(const GameBuild& build) {
  const PlausibilityLimits& limits = build.limits;
  return
      // Every field an entity is read for lies within the smallest element the pool may have.
      build.entity.first_word.offset + 8 <= limits.min_elem &&
      build.entity.model_record.offset + 8 <= limits.min_elem &&
      build.entity.position + cell_position_bytes <= limits.min_elem &&
      build.entity.door_component_id + 4 <= limits.min_elem && limits.min_elem <= limits.max_elem &&
      limits.min_count <= limits.max_count &&
      // The fields of a door component lie within the bytes that make it usable.
      build.door_component.lock_object.offset + 8 <= build.door_component.readable_bytes &&
      build.door_component.component_type + 1 <= build.door_component.readable_bytes &&
      build.door_component.readable_bytes <= door_component_capacity &&
      build.lock_object.readable_bytes <= lock_object_capacity &&
      build.model_record.direct_hash == build.model_record.model_id + 4 &&
      build.object_pool.read_bytes() <= pool_descriptor_capacity &&
      build.object_pool.data.offset + 8 <= build.object_pool.read_bytes() &&
      build.object_pool.elem + 4 <= build.object_pool.read_bytes() &&
      build.object_pool.count + 4 <= build.object_pool.read_bytes() &&
      build.object_pool.flags.offset + 8 <= build.object_pool.read_bytes();
}

// A field offset added to an address from the game cannot wrap around into readable memory:
// the sum lands below the lowest address any guarded read accepts.
constexpr bool offsets_below_lowest_address(const GameBuild& build) {
  const std::array<std::uint64_t, 7> offsets{
      build.focus_object.position,     build.entity.door_component_id,
      build.entity.position,           build.model_record.model_id + model_identity_bytes,
      build.model_info.model_hash,     build.door_component.readable_bytes,
      build.lock_object.readable_bytes};
  return std::ranges::all_of(offsets, [](std::uint64_t o) { return o < lowest_game_address; });
}

}  // namespace build_checks

// The one check every build record passes: asserted once in each build's data file.
consteval bool well_formed(const GameBuild& build) {
  return build_checks::rows_well_formed(build) && build_checks::world_in_image(build) &&
         build_checks::layouts_well_formed(build) &&
         build_checks::offsets_below_lowest_address(build) &&
         build.door_calls.last_flag_layer > 0 && build.cell_position.cell_size > 0 &&
         build.limits.coordinate_bound > 0;
}

// The record of a build that differs from `base` only where `change` says: `change` is given a
// copy of the base to alter, and every group of facts it leaves alone stays the base's, so that
// builds share what the game did not change.
template <typename Change>
consteval GameBuild derive(GameBuild base, Change change) {
  change(base);
  return base;
}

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

}  // namespace ravelhatch::game
