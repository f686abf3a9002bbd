/*
 * Lays out one fixed floor plan and the walk through it. The door helpers start from shut_door and
 * change a single field each, and level puts their results on the walls. The walk and in_hall work
 * from the same coordinates as the plan, so moving the start, the hall's east wall or a door means
 * checking all of them together.
 */
#include "house.hpp"

#include <cmath>

namespace ravelhatch::sim::house {
namespace {

using standin::DoorBehaviour;
using standin::DoorSpec;

constexpr std::uint8_t hinged = 3;
constexpr std::uint8_t sliding = 1;
constexpr float walking_pace = 5.0f;  // units per second

DoorSpec shut_door() { return DoorSpec{.behaviour = DoorBehaviour::swinging()}; }

DoorSpec door_open_from_the_start() {
  DoorSpec door = shut_door();
  door.open_ratio = 1.0f;
  return door;
}

DoorSpec stuck_door(int ignored_attempts) {
  DoorSpec door = shut_door();
  door.behaviour.stuck_attempts = ignored_attempts;
  return door;
}

DoorSpec door_that_needs_force() {
  DoorSpec door = shut_door();
  door.behaviour.needs_force = true;
  return door;
}

DoorSpec sliding_door() {
  DoorSpec door = shut_door();
  door.component_type = sliding;
  return door;
}

// Each wall is a pair of end points. The outer four trace the 48 by 24 rectangle that level sets
// as the world's size.
std::vector<Wall> walls() {
  return {
      // The outer walls.
      {{0, 0}, {48, 0}},
      {{48, 0}, {48, 24}},
      {{48, 24}, {0, 24}},
      {{0, 24}, {0, 0}},
      // The hall, between its north and south walls, and the wall to the corridor.
      {{0, 20}, {18, 20}},
      {{0, 4}, {18, 4}},
      {{18, 0}, {18, 24}},
      // The corridor and the rooms on either side of it.
      {{18, 14}, {48, 14}},
      {{18, 10}, {48, 10}},
      {{36, 14}, {36, 24}},
      {{30, 10}, {30, 0}},
  };
}

}  // namespace

World level() {
  static_assert(hinged == 3, "the hinged component type of the supported build");
  World world;
  world.width = 48;
  world.height = 24;
  world.walls = walls();
  // Each position lies on one of the walls: 'a' at {7, 20} is on the hall's north wall, y = 20.
  // 'e' has a listed model but no door component, and 'u' a door whose model is not listed, so the
  // two cases are told apart.
  world.entities = {
      {'a', "hall, north", {7, 20}, hall_door_model, shut_door()},
      {'b', "hall, south", {4, 4}, hall_door_model, door_open_from_the_start()},
      {'f', "hall, south", {12, 4}, hall_door_model, door_that_needs_force()},
      {'n', "hall, west gate", {0, 12}, hall_door_model, sliding_door()},
      {'e', "hall, north", {3, 20}, hall_door_model, std::nullopt},
      {'u', "hall, cupboard", {12, 20}, cupboard_model, shut_door()},
      {'d', "hall to corridor", {18, 12}, corridor_door_model, shut_door()},
      {'s', "corridor, north", {30, 14}, corridor_door_model, stuck_door(2)},
      {'g', "corridor, south", {42, 10}, corridor_door_model, shut_door()},
      {'h', "corridor, north", {46, 14}, corridor_door_model, shut_door()},
  };
  return world;
}

bool in_hall(const WorldEntity& entity) {
  // The farthest hall entities, 'f' and 'u', are about 9.43 from the start; the door to the
  // corridor, at x = 18, is 11 away and fails both tests.
  return entity.position.x < 18 &&
         std::hypot(entity.position.x - start.x, entity.position.y - start.y) < 10.0f;
}

std::vector<Waypoint> walk_down_the_corridor(double leaves_at) {
  const Point door{18, 12};
  const Point corridor_end{38, 12};
  // The difference in x is the whole distance only because the start, the door and the corridor's
  // end share y = 12. The legs take 11 / 5 = 2.2 and 20 / 5 = 4 seconds, so leaving at 10 reaches
  // the door at 12.2 and the end at 16.2.
  const double to_door = (door.x - start.x) / walking_pace;
  const double to_end = (corridor_end.x - door.x) / walking_pace;
  return {{0, start},
          {leaves_at, start},
          {leaves_at + to_door, door},
          {leaves_at + to_door + to_end, corridor_end}};
}

}  // namespace ravelhatch::sim::house
