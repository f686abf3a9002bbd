#pragma once

// A second game build that does not exist, written as a later build's data file is: the changes
// from the supported build's record. The test that the plug-in can bind and scan a build other
// than the shipped one uses it; the shipped plug-in never knows it.

#include <array>
#include <cstdint>

#include "builds/game_side.hpp"
#include "game/build_rules.hpp"
#include "game/builds/known_builds.hpp"
#include "game/game_build.hpp"
#include "standin/game_layout.hpp"
#include "standin/object_layout.hpp"

namespace ravelhatch::testing {

// The supported build with another identity, its functions and world values elsewhere, the
// fields of its entities, model records, model infos and door components moved, another hinged
// type and another last argument of door_set_flag_layer.
inline constexpr game::GameBuild made_up_build =
    game::derive(game::supported_build, [](game::GameBuild& build) {
      build.identity = {.time_date_stamp = 0x5EED0B1D, .size_of_image = 0x0C000000};
      build.functions.get_door_comp = {
          0x2000010, game::hex_bytes<"ff2512000000a54dca182530bb1d6d132cded6237b2ed91e">};
      build.functions.door_set_flag_layer = {
          0x2001020, game::hex_bytes<"ff25120000003f721fcb1971174494d6493c9d5c3460be31">};
      build.functions.door_comp_swing_away = {
          0x2002030, game::hex_bytes<"ff2512000000201e69fedaa0eee8b9997f5c7c2999fdafe5">};
      build.functions.door_set_open_ratio = {
          0x2003040, game::hex_bytes<"ff251200000093253cd654af4dfad71427a0aeb3fee9232f">};
      build.functions.door_comp_get_open_ratio = {
          0x2004050, game::hex_bytes<"ff25120000008af2211f9ee491c5b10becb5563bfc1e6f93">};
      build.functions.get_model_info_by_id = {
          0x2005060, game::hex_bytes<"ff2512000000427ecbc8fe2955e5cd8e46dc8ed4b7c2764d">};
      build.functions.object_pool_entity_lookup = {
          0x2006070, game::hex_bytes<"ff25120000002a5a4d767706f85d8690024ad6bda3401be9">};
      build.world.focus_object.offset = 0xB100010;
      build.world.object_pool.offset = 0xB100020;
      build.world.gate = {.gate_word = 0x8000100,
                          .gate_byte_1 = 0x8001200,
                          .gate_byte_2 = 0x8002300,
                          .gate_byte_3 = 0xB100030,
                          .gate_byte_4 = 0xB100031};
      build.entity.model_record.offset = 0x28;
      build.entity.position = 0x60;
      build.entity.door_component_id = 0x94;
      build.model_record = {.model_id = 0x44, .direct_hash = 0x48};
      build.model_info.model_hash = 0x50;
      build.door_component.lock_object.offset = 0x50;
      build.door_component.component_type = 0x6E;
      build.door_component.hinged_type = 5;
      build.door_calls.flag_layer_argument = 2;
    });

// The made-up build's objects as its game lays them out, written down from the game's side
// apart from the record above, as game_layout.hpp is for the supported build: a slip in either
// leaves the made-up build's door shut. The model record and the model info have room after
// their fields, as the game's objects do, so that a field read too far on reads zeros.
inline constexpr standin::ObjectLayout made_up_objects = [] {
  standin::ObjectLayout objects = standin::game_layout::objects;
  objects.entity.model_record = 0x28;
  objects.entity.position = 0x60;
  objects.entity.door_component_id = 0x94;
  objects.model_record = {.model_id = 0x44, .direct_hash = 0x48, .size = 0x60};
  objects.model_info = {.model_hash = 0x50, .size = 0x68};
  objects.door_component.lock_object = 0x50;
  objects.door_component.component_type = 0x6E;
  objects.door_component.type_end = 0x70;
  return objects;
}();

static_assert(well_formed(made_up_build));

// The made-up build's game as the stand-in plays it: its world places are the record's, since
// the record is all there is of this game; its objects as above; its hinged type, which the
// supported build would call not hinged.
inline constexpr GameSide made_up_game{
    .world = made_up_build.world, .objects = made_up_objects, .hinged_type = 5};

}  // namespace ravelhatch::testing
