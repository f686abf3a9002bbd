#include "standin/stand_in_build.hpp"

#include "game/builds/known_builds.hpp"
#include "standin/game_layout.hpp"

namespace ravelhatch::standin {

game::GameBuild supported_stand_in_build() {
  game::GameBuild build = game::supported_build;
  build.world.focus_object.offset = game_layout::focus_object_pointer_rva;
  build.world.object_pool.offset = game_layout::object_pool_pointer_rva;
  build.world.gate = {.gate_word = game_layout::gate_word_rva,
                      .gate_byte_1 = game_layout::gate_byte_1_rva,
                      .gate_byte_2 = game_layout::gate_byte_2_rva,
                      .gate_byte_3 = game_layout::gate_byte_3_rva,
                      .gate_byte_4 = game_layout::gate_byte_4_rva};
  return build;
}

}  // namespace ravelhatch::standin
