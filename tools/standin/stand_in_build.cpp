#include "standin/stand_in_build.hpp"

#include <cstddef>

#include "game/builds/known_builds.hpp"
#include "standin/game_layout.hpp"

namespace ravelhatch::testing {

StandInBuild supported_stand_in_build() {
  StandInBuild build{};
  // The function rows are the data sheet the plug-in carries; the world places are the
  // stand-in's own copy of the game's layout.
  build.time_date_stamp = game::supported_build.identity.time_date_stamp;
  build.size_of_image = game::supported_build.identity.size_of_image;
  for (std::size_t i = 0; i < build.functions.size(); ++i) {
    const game::GameFunctionRow& row = game::supported_build.functions[i];
    build.functions[i] = {row.rva, row.expected_bytes};
  }
  build.gate_word_rva = game_layout::gate_word_rva;
  build.gate_byte_1_rva = game_layout::gate_byte_1_rva;
  build.gate_byte_2_rva = game_layout::gate_byte_2_rva;
  build.gate_byte_3_rva = game_layout::gate_byte_3_rva;
  build.gate_byte_4_rva = game_layout::gate_byte_4_rva;
  build.focus_object_pointer_rva = game_layout::focus_object_pointer_rva;
  build.object_pool_pointer_rva = game_layout::object_pool_pointer_rva;
  return build;
}

}  // namespace ravelhatch::testing
