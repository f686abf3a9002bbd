#pragma once

// Everything the plug-in knows about one build of the game, in one record: its identity in the
// PE header, the seven game functions it calls or verifies, the places in the image of the world
// values it reads, the layouts of the game objects behind them, the limits within which a value
// read from the game is believed, and the fixed arguments of the door functions. A new build of
// the game is a new record (see game/builds/), often derived from an earlier one; no code reads
// these facts from anywhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/game_functions.hpp"
#include "game/lowest_address.hpp"

namespace ravelhatch::game {

struct BuildIdentity {
  std::uint32_t time_date_stamp;
  std::uint32_t size_of_image;

  friend bool operator==(const BuildIdentity&, const BuildIdentity&) = default;
};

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
  // door_set_flag_layer(lock, layer, address of the flag value, flag_layer_argument).
  std::uint32_t flag_layer_argument;
  // door_comp_swing_away(component, swing_away_ratio, swing_away_flag, swing_away_mode).
  float swing_away_ratio;
  std::uint32_t swing_away_flag;
  std::uint32_t swing_away_mode;
  // door_set_open_ratio(lock, target, force_flag, open_ratio_mode).
  std::uint32_t open_ratio_mode;
};

struct GameBuild {
  BuildIdentity identity;
  GameFunctions functions;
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
    return *rows_of(functions)[function.index()];
  }
  // The rows of every function, in the order of game_functions.
  [[nodiscard]] constexpr std::array<GameFunctionRow, game_functions.size()> rows() const {
    std::array<GameFunctionRow, game_functions.size()> in_order{};
    for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = row(game_functions[i]);
    return in_order;
  }
};

// Builds the header check chooses among, in the order it tries them.
using KnownBuilds = std::span<const GameBuild* const>;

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
// The most doors the plug-in remembers at once: a build's pool may hold no more slots, so that
// however many of them hold doors in range, each keeps what the plug-in remembers of it.
inline constexpr std::uint32_t remembered_doors_capacity = 32768;

// The record of a build that differs from `base` only where `change` says: `change` is given a
// copy of the base to alter, and every group of facts it leaves alone stays the base's, so that
// builds share what the game did not change.
template <typename Change>
consteval GameBuild derive(GameBuild base, Change change) {
  change(base);
  return base;
}

}  // namespace ravelhatch::game
