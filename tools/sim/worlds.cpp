#include "worlds.hpp"

#include <algorithm>

#include "host/log_format.hpp"
#include "house.hpp"
#include "market_square.hpp"

namespace ravelhatch::sim {
namespace {

// The game loads for the first second, as when a level comes up. The focus object waits in the
// hall long enough for the plug-in's first scan after a start delay of 5 s, then walks.
World default_world() {
  World world = house::level();
  world.name = std::string(default_world_name);
  world.summary =
      "the house: a walk from the hall down the corridor past every kind of door (20 s)";
  world.default_seconds = 20;
  world.loading_screens = {{0, 1}};
  world.focus_path = house::walk_down_the_corridor(7.5);
  return world;
}

// The same house in a build of the game that the plug-in does not support: it must refuse it,
// say why, and touch nothing.
World wrong_build_world() {
  World world = default_world();
  world.name = "wrong-build";
  world.summary = "the house in another build of the game: the plug-in stays inactive (10 s)";
  world.default_seconds = 10;
  world.time_date_stamp = 0x6B1C0E5A;  // a later patch of the game
  return world;
}

// A loading screen that lasts 35 s: the plug-in waits, says so every 30 s, and opens the hall's
// doors once the world has been ready for the start delay.
World long_loading_world() {
  World world = house::level();
  world.name = "long-loading";
  world.summary = "the hall behind a loading screen of 35 s; the focus object stays put (45 s)";
  world.default_seconds = 45;
  world.loading_screens = {{0, 35}};
  world.focus_path = {{0, house::start}};
  std::erase_if(world.entities, [](const WorldEntity& entity) { return !house::in_hall(entity); });
  return world;
}

// A field of 8192 entities of 16 KiB, the largest the plug-in accepts, every slot live and all
// but one far away: the one door, in the pool's last slot, stands beside the focus object. Each
// pass reads the whole pool, 128 MiB, in slices, with nothing in range until its very end.
World far_field_world() {
  World world;
  world.name = "far-field";
  world.summary =
      "a field of 8192 entities of 16 KiB, all far away but one door in the last slot (30 s)";
  world.default_seconds = 30;
  world.width = 16;
  world.height = 8;
  world.loading_screens = {{0, 1}};
  world.focus_path = {{0, Point{6, 4}}};
  world.entities = {{'z', "field, east", Point{9, 4}, house::hall_door_model,
                     standin::DoorSpec{.behaviour = standin::DoorBehaviour::swinging()}}};
  world.pool_slots = 8192;
  world.pool_elem = 0x4000;
  world.first_slot = world.pool_slots - 1;
  world.far_entities_fill_the_pool = true;
  return world;
}

// The hall, with the settings file edited while the game runs: the cupboard's model is added to
// the list and the radius widened to 14, which brings the door to the corridor, 11 units from the
// focus object, within reach. Both doors, left alone before, open after, without a new init.
World edited_ini_world() {
  World world = house::level();
  world.name = "edited-ini";
  world.summary =
      "the hall; at 8 s the INI lists the cupboard's model and widens the radius to 14 (20 s)";
  world.default_seconds = 20;
  world.loading_screens = {{0, 1}};
  world.focus_path = {{0, house::start}};
  std::erase_if(world.entities, [](const WorldEntity& entity) {
    return !house::in_hall(entity) && entity.label != 'd';
  });
  world.ini_edit = IniEdit{
      8.0, host::cat("models = ", host::model_hash(house::cupboard_model), "\nradius = 14\n")};
  return world;
}

}  // namespace

const std::vector<World>& built_in_worlds() {
  static const std::vector<World> worlds = {default_world(),      wrong_build_world(),
                                            long_loading_world(), crowded_world(),
                                            far_field_world(),    edited_ini_world()};
  return worlds;
}

const World* find_world(std::string_view name) {
  const std::vector<World>& worlds = built_in_worlds();
  const auto found =
      std::find_if(worlds.begin(), worlds.end(), [&](const World& w) { return w.name == name; });
  return found == worlds.end() ? nullptr : &*found;
}

}  // namespace ravelhatch::sim
