#pragma once

// The scan rig for the benchmarks: a pool of a given shape whose live slots are spread evenly
// over it, a chosen scene within the search radius and the rest out of range, and a memory
// reader that counts what the scan reads.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "config/settings.hpp"
#include "game/guarded_read.hpp"
#include "game/region_query.hpp"
#include "standin/scan_rig.hpp"
#include "standin/stand_in_game.hpp"

namespace ravelhatch::bench {

// The own process, with the requests and the bytes asked for counted.
class CountingReader final : public game::MemoryReader {
 public:
  bool copy(std::uint64_t address, void* destination, std::size_t count,
            std::size_t& copied) const override {
    ++reads;
    bytes += count;
    if (address >= pool_first && address < pool_end) ++chunks;
    return game::process_reader().copy(address, destination, count, copied);
  }
  void forget() const { reads = bytes = chunks = 0; }

  // Requests within the pool's element array are chunk reads.
  std::uint64_t pool_first = 0;
  std::uint64_t pool_end = 0;
  mutable std::uint64_t reads = 0;
  mutable std::uint64_t bytes = 0;
  mutable std::uint64_t chunks = 0;
};

// The own process's regions, with the questions counted.
class CountingRegions final : public game::RegionQuery {
 public:
  std::optional<platform::MemoryRegion> region_at(std::uint64_t address) const override {
    ++queries;
    return game::process_regions().region_at(address);
  }
  mutable std::uint64_t queries = 0;
};

enum class Scene : int {
  // Every live entity out of range.
  no_door = 0,
  // Eight shut doors of a listed model in range, the rest out of range.
  eight_doors = 1,
  // 200 people of eight unlisted models in range, each with a model info of its own, and eight
  // shut doors: the crowded scene.
  crowded = 2,
};

inline const char* scene_name(Scene scene) {
  switch (scene) {
    case Scene::no_door:
      return "no door";
    case Scene::eight_doors:
      return "8 doors";
    case Scene::crowded:
      return "crowded";
  }
  return "?";
}

// What a bench world reads through, made before the rig binds the game.
struct BenchWorldReads {
  CountingReader memory;
  CountingRegions counted_regions;
};

// The scan rig over a pool of a given shape and a chosen scene, reading through a counting
// reader.
class BenchWorld : public BenchWorldReads, public standin::ScanRig {
 public:
  BenchWorld(std::uint32_t slots, std::uint32_t elem, std::uint32_t live_percent, Scene scene)
      : ScanRig(memory, standin::GameOptions{.pool = {slots, elem, 1}}) {
    live = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::uint64_t{slots} * live_percent / 100));
    const std::uint32_t wanted_doors = scene == Scene::no_door ? 0 : 8;
    const std::uint32_t wanted_people = scene == Scene::crowded ? 200 : 0;
    in_range = std::min(live, wanted_doors + wanted_people);
    doors = std::min(in_range, wanted_doors);

    // The scene takes the first live slots, the doors first: the stand-in game finds a door by
    // going through its entities in slot order, and so its own part of a door's cost stays
    // small, as in the game.
    std::uint32_t placed_in_range = 0;
    std::uint32_t model_id = 100;
    for (std::uint32_t n = 0; n < live; ++n) {
      const auto slot = static_cast<std::uint32_t>(std::uint64_t{n} * slots / live);
      standin::EntitySpec spec;
      const bool near = placed_in_range < in_range;
      if (!near) {
        spec.position = standin::CellPosition::at(500.0f + static_cast<float>(n % 100), 0, 0);
        spec.model_id = 1;
        spec.model_hash = config::builtin_model_hashes[0];
        game.place_entity(slot, spec);
        continue;
      }
      const float x = static_cast<float>(placed_in_range % 7);
      spec.position = standin::CellPosition::at(x, static_cast<float>(placed_in_range % 5), 0);
      spec.model_id = model_id++;
      if (placed_in_range >= doors) {
        spec.model_hash = 0x5eed000000000000 + placed_in_range % 8;
      } else {
        spec.model_hash = config::builtin_model_hashes[0];
        spec.door =
            standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1 << 30}};
      }
      game.place_entity(slot, spec);
      ++placed_in_range;
    }
    game.record_calls(false);
    regions = &counted_regions;
    memory.pool_first = game.entity_address(0);
    memory.pool_end = memory.pool_first + std::uint64_t{slots} * elem;
  }

  std::uint32_t live = 0;
  std::uint32_t in_range = 0;
  std::uint32_t doors = 0;
};

}  // namespace ravelhatch::bench
