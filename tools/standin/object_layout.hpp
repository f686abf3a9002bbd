#pragma once

// How the stand-in game lays out the objects behind the image's world pointers: the offset of
// each field it writes and the size of each object it makes. The stand-in plays whatever layout
// it is given (game_layout.hpp holds the supported build's); a test of another build gives that
// build's, written from the game's side as that one is.

#include <cstdint>

namespace ravelhatch::standin {

struct ObjectLayout {
  struct FocusObject {
    std::uint64_t position;  // CellPosition
    std::uint64_t size;
  };
  struct ObjectPool {
    std::uint64_t data;   // u64
    std::uint64_t elem;   // u32
    std::uint64_t count;  // u32
    std::uint64_t flags;  // u64
    std::uint64_t mask;   // u32
    std::uint64_t size;
  };
  struct Entity {
    std::uint64_t first_word;         // u64
    std::uint64_t model_record;       // u64
    std::uint64_t position;           // CellPosition
    std::uint64_t door_component_id;  // u32
    std::uint64_t size;               // the smallest element holding them all
  };
  struct ModelRecord {
    std::uint64_t model_id;     // u32
    std::uint64_t direct_hash;  // u64
    std::uint64_t size;
  };
  struct ModelInfo {
    std::uint64_t model_hash;  // u64
    std::uint64_t size;
  };
  struct DoorComponent {
    std::uint64_t lock_object;     // u64
    std::uint64_t component_type;  // u8; 3 is hinged in the supported build
    std::uint64_t type_end;        // the fields end before this
    std::uint64_t size;
  };
  struct LockObject {
    std::uint64_t size;
  };

  FocusObject focus_object;
  ObjectPool object_pool;
  Entity entity;
  ModelRecord model_record;
  ModelInfo model_info;
  DoorComponent door_component;
  LockObject lock_object;
};

}  // namespace ravelhatch::standin
