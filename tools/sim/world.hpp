#pragma once

// A world for the simulator, as data: a small level seen from above, the path that the game's
// focus object walks through it, the stretches in which the game is loading, and the entities
// that the plug-in may meet, each with the door (or lack of one) that the stand-in game gives it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/stand_in_game.hpp"

namespace ravelhatch::sim {

// World coordinates on the level's floor (x east, y north), in the game's units.
struct Point {
  float x = 0;
  float y = 0;
};

// A straight wall, drawn on the map; it stops nothing.
struct Wall {
  Point from;
  Point to;
};

// Where the focus object is at a moment of game time; between two waypoints it moves in a
// straight line at an even pace, before the first and after the last it stands still.
struct Waypoint {
  double at_seconds = 0;
  Point position;
};

// A stretch of game time, [from, until), in which the world-ready gate reads not ready.
struct LoadingScreen {
  double from_seconds = 0;
  double until_seconds = 0;
};

struct WorldEntity {
  // Names the entity on the map and in the door table.
  char label = '?';
  // Where it is in the level, in a few words.
  std::string place;
  Point position;
  std::uint64_t model_hash = 0;
  // Its door component and lock object; none for an entity whose door component id names no
  // component.
  std::optional<standin::DoorSpec> door;
};

// A person walking round a circle at an even pace: an entity in the pool like any other, of a
// model that is on no list and without a door. Passers-by fill the pool and the search radius,
// and are left out of the run's record.
struct PasserBy {
  Point centre;
  float radius = 1;
  double period_seconds = 10;
  // Where on the circle it starts, as a share of a round.
  double phase = 0;
  std::uint64_t model_hash = 0;
};

// An edit of the settings file while the game runs: these lines added at the end of the run's
// INI (or written as the INI, when the run has none) at this moment of game time.
struct IniEdit {
  double at_seconds = 0;
  std::string added_lines;
};

struct World {
  std::string name;
  // One line for --list-worlds.
  std::string summary;
  // The run's length when --seconds is not given.
  double default_seconds = 20;
  // The level spans (0, 0) to (width, height).
  float width = 0;
  float height = 0;
  std::vector<Wall> walls;
  std::vector<Waypoint> focus_path;
  std::vector<LoadingScreen> loading_screens;
  std::vector<WorldEntity> entities;
  std::vector<PasserBy> passers_by;
  // The object pool: its slots, the bytes of each, the slot of the first entity and the slots
  // between one entity and the next.
  std::uint32_t pool_slots = 256;
  std::uint32_t pool_elem = 0x100;
  std::uint32_t first_slot = 7;
  std::uint32_t slot_spacing = 13;
  // Every slot the world's entities and passers-by leave free holds an entity of a model on no
  // list far outside the level, which never moves: a pool full of things the plug-in must walk
  // past.
  bool far_entities_fill_the_pool = false;
  // A TimeDateStamp for the game image in place of the supported build's: a build the plug-in
  // must refuse.
  std::optional<std::uint32_t> time_date_stamp;
  // The settings file edited during the run; the plug-in should take the edit without a new
  // init.
  std::optional<IniEdit> ini_edit;

  // Whether the image is the supported build, which the plug-in should bind to.
  [[nodiscard]] bool supported_build() const { return !time_date_stamp.has_value(); }
};

// The focus object's position at `seconds` of game time.
[[nodiscard]] Point focus_position(const World& world, double seconds);
// Where a passer-by is at `seconds` of game time.
[[nodiscard]] Point passer_by_position(const PasserBy& passer_by, double seconds);
// Whether the world-ready gate reads ready at `seconds` of game time.
[[nodiscard]] bool world_ready(const World& world, double seconds);

}  // namespace ravelhatch::sim
