/*
 * Changes where a build record says its world values lie, taking offsets for the two objects and
 * the gate as a whole, and leaves the rest as given.
 */
#include "standin/stand_in_build.hpp"

#include "game/builds/known_builds.hpp"
#include "standin/game_layout.hpp"

namespace ravelhatch::standin {

game::GameBuild supported_stand_in_build() {
  return with_world_places(game::supported_build, game_layout::world);
}

game::GameBuild with_world_places(game::GameBuild build, const game::WorldRvas& places) {
  build.world.focus_object.offset = places.focus_object.offset;
  build.world.object_pool.offset = places.object_pool.offset;
  build.world.gate = places.gate;
  return build;
}

}  // namespace ravelhatch::standin
