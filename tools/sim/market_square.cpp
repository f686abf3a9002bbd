#include "market_square.hpp"

#include <array>
#include <cstdint>

#include "house.hpp"

namespace ravelhatch::sim {
namespace {

using standin::DoorBehaviour;
using standin::DoorSpec;

constexpr Point middle{24, 12};
constexpr std::uint8_t sliding = 1;
constexpr int people = 240;

// Twelve models of people, on no list.
constexpr std::array<std::uint64_t, 12> people_models = {
    0x1a2b3c4d00000001, 0x1a2b3c4d00000002, 0x1a2b3c4d00000003, 0x1a2b3c4d00000004,
    0x1a2b3c4d00000005, 0x1a2b3c4d00000006, 0x1a2b3c4d00000007, 0x1a2b3c4d00000008,
    0x1a2b3c4d00000009, 0x1a2b3c4d0000000a, 0x1a2b3c4d0000000b, 0x1a2b3c4d0000000c};

DoorSpec shut() { return DoorSpec{.behaviour = DoorBehaviour::swinging()}; }

DoorSpec stuck_once() {
  DoorSpec door = shut();
  door.behaviour.stuck_attempts = 1;
  return door;
}

DoorSpec open_already() {
  DoorSpec door = shut();
  door.open_ratio = 1.0f;
  return door;
}

DoorSpec not_hinged() {
  DoorSpec door = shut();
  door.component_type = sliding;
  return door;
}

std::vector<WorldEntity> shop_doors() {
  const std::uint64_t hall = house::hall_door_model;
  const std::uint64_t corridor = house::corridor_door_model;
  // The stuck doors come first in the pool: they need a second pass to open.
  return {
      {'s', "stall, south-west", {20, 8}, hall, stuck_once()},
      {'t', "stall, north-east", {28, 16}, corridor, stuck_once()},
      {'a', "square, west", {16, 12}, hall, shut()},
      {'b', "square, east", {32, 12}, corridor, shut()},
      {'c', "square, south", {24, 4}, hall, shut()},
      {'d', "square, north", {24, 20}, corridor, shut()},
      {'e', "square, south-west", {18, 6}, hall, shut()},
      {'f', "square, south-east", {30, 6}, corridor, shut()},
      {'g', "square, north-west", {18, 18}, hall, shut()},
      {'h', "square, north-east", {30, 18}, corridor, shut()},
      {'o', "stall, north-west", {20, 16}, hall, open_already()},
      {'p', "stall, south-east", {28, 8}, corridor, open_already()},
      {'n', "gate, west", {16, 8}, hall, not_hinged()},
      {'m', "gate, east", {32, 16}, corridor, not_hinged()},
  };
}

// People on circles all over the square, most of them within the search radius of the middle.
std::vector<PasserBy> crowd() {
  std::vector<PasserBy> walkers;
  for (int n = 0; n < people; ++n) {
    PasserBy walker;
    walker.centre =
        Point{14.0f + static_cast<float>((n * 7) % 21), 4.0f + static_cast<float>((n * 5) % 17)};
    walker.radius = 1.0f + static_cast<float>(n % 4);
    walker.period_seconds = 8.0 + (n % 9);
    walker.phase = (n % 10) / 10.0;
    walker.model_hash = people_models[static_cast<std::size_t>(n) % people_models.size()];
    walkers.push_back(walker);
  }
  return walkers;
}

std::vector<Wall> square_walls() {
  return {{{0, 0}, {48, 0}}, {{48, 0}, {48, 24}}, {{48, 24}, {0, 24}}, {{0, 24}, {0, 0}}};
}

}  // namespace

World crowded_world() {
  World world;
  world.name = "crowded";
  world.summary =
      "a market square: 14 doors around the focus object, 240 people walking about, a pool of "
      "16384 slots (40 s)";
  world.default_seconds = 40;
  world.width = 48;
  world.height = 24;
  world.walls = square_walls();
  world.loading_screens = {{0, 1}};
  world.focus_path = {{0, middle}};
  world.entities = shop_doors();
  world.passers_by = crowd();
  // The crowd came into the square at once: its entities lie close together in a pool that is
  // mostly free, about 85 of them in each part of 256 slots that the scan reads.
  world.pool_slots = 16384;
  world.slot_spacing = 3;
  return world;
}

}  // namespace ravelhatch::sim
