// A game build the shipped plug-in does not know, added as one more record and one more entry in
// the list of builds: the tick driver in the own process binds the stand-in game playing that
// build, with its objects laid out as that build's game lays them out, waits for its world, scans
// its pool and opens its door through the game's own functions. Each fact the record moves, put
// back wrong, leaves the door shut or opens it before the world is ready.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "builds/made_up_build.hpp"
#include "builds/played_build.hpp"
#include "game/build_rules.hpp"
#include "game/builds/known_builds.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "standin/game_layout.hpp"
#include "standin/stand_in_game.hpp"
#include "support/logged_lines.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameBuild;
using game::GameFunctions;

const std::array<const GameBuild*, 2> both_builds{&game::supported_build, &made_up_build};

std::string verified_line(PlayedBuild& played) {
  return verified_build_line(played.game().image_base()).text;
}

TEST(SecondBuild, IsBoundFromItsRecordAndItsDoorIsOpened) {
  PlayedBuild played(made_up_build, made_up_game);
  played.run_ticks(both_builds);

  EXPECT_TRUE(played.logged(verified_line(played)));
  EXPECT_EQ(played.game().open_requests(played.door_slot()), 1);
  EXPECT_TRUE(played.door_open());
  // Every game call went to the made-up build's functions: the stand-in's slots at its RVAs.
  const std::vector<standin::GameCall> calls = played.game().calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().text(),
            "door_set_open_ratio(" +
                host::hex(played.game().lock_object_address(played.door_slot())) + ", 1, 0, 7)");
  // All twelve flag layers were set, the last to 1, each with the made-up build's last argument.
  int flag_layer_calls = 0;
  for (const standin::GameCall& call : calls) {
    if (call.function != &GameFunctions::door_set_flag_layer) continue;
    ++flag_layer_calls;
    EXPECT_EQ(std::get<std::uint32_t>(call.arguments.at(3)), 2u) << call.text();
  }
  EXPECT_EQ(flag_layer_calls, 12);
}

TEST(SecondBuild, OpensItsDoorOnlyOnceItsWorldIsReady) {
  PlayedBuild played(made_up_build, made_up_game);
  EXPECT_EQ(played.door_while_the_world_loads(both_builds), opened_once_ready);
}

TEST(SecondBuild, IsFoundByTheImageScanWhenTheHostNamesNoImage) {
  PlayedBuild played(made_up_build, made_up_game);
  played.let_the_host_name_no_image();
  played.run_ticks(both_builds);
  EXPECT_EQ(played.game().open_requests(played.door_slot()), 1);
}

// The made-up build's record moves the fields of the entity, the model record, the model info
// and the door component: with its game's objects laid out as the supported build's, the walk
// that reads the record's fields finds no door.
TEST(SecondBuild, ItsObjectsAreReadAtItsOwnFields) {
  GameSide supported_objects = made_up_game;
  supported_objects.objects = standin::game_layout::objects;
  PlayedBuild played(made_up_build, supported_objects);
  played.run_ticks(both_builds);

  EXPECT_TRUE(played.logged(verified_line(played)));
  EXPECT_EQ(played.game().open_requests(played.door_slot()), 0);
  EXPECT_TRUE(played.game().calls().empty());
}

TEST(SecondBuild, IsRefusedByTheShippedListNamingItsFirstBuild) {
  PlayedBuild played(made_up_build, made_up_game);
  played.run_ticks(game::known_builds);

  EXPECT_EQ(played.game().open_requests(played.door_slot()), 0);
  EXPECT_TRUE(played.logged(
      not_the_expected_build_line(played.game().image_base(), *game::known_builds.front()).text));
}

// One of the facts the made-up build moves put back wrong, as a slip in a port would: a moved
// field read at the next place, a moved function or world place left at the supported build's.
struct Spoil {
  std::string_view fact;
  void (*change)(GameBuild& record);

  [[nodiscard]] constexpr GameBuild record() const {
    GameBuild spoiled = made_up_build;
    change(spoiled);
    return spoiled;
  }
};

void PrintTo(const Spoil& spoil, std::ostream* out) { *out << spoil.fact; }

constexpr const GameBuild& base = game::supported_build;

constexpr std::array<Spoil, 23> spoils{{
    {"identity_time_date_stamp",
     [](GameBuild& b) { b.identity.time_date_stamp = base.identity.time_date_stamp; }},
    {"get_door_comp",
     [](GameBuild& b) { b.functions.get_door_comp = base.functions.get_door_comp; }},
    {"door_set_flag_layer",
     [](GameBuild& b) { b.functions.door_set_flag_layer = base.functions.door_set_flag_layer; }},
    {"door_comp_swing_away",
     [](GameBuild& b) { b.functions.door_comp_swing_away = base.functions.door_comp_swing_away; }},
    {"door_set_open_ratio",
     [](GameBuild& b) { b.functions.door_set_open_ratio = base.functions.door_set_open_ratio; }},
    {"door_comp_get_open_ratio",
     [](GameBuild& b) {
       b.functions.door_comp_get_open_ratio = base.functions.door_comp_get_open_ratio;
     }},
    {"get_model_info_by_id",
     [](GameBuild& b) { b.functions.get_model_info_by_id = base.functions.get_model_info_by_id; }},
    {"object_pool_entity_lookup",
     [](GameBuild& b) {
       b.functions.object_pool_entity_lookup = base.functions.object_pool_entity_lookup;
     }},
    {"world_focus_object", [](GameBuild& b) { b.world.focus_object = base.world.focus_object; }},
    {"world_object_pool", [](GameBuild& b) { b.world.object_pool = base.world.object_pool; }},
    {"world_gate_gate_word",
     [](GameBuild& b) { b.world.gate.gate_word = base.world.gate.gate_word; }},
    {"world_gate_gate_byte_1",
     [](GameBuild& b) { b.world.gate.gate_byte_1 = base.world.gate.gate_byte_1; }},
    {"world_gate_gate_byte_2",
     [](GameBuild& b) { b.world.gate.gate_byte_2 = base.world.gate.gate_byte_2; }},
    // The two are read with one read; gate_byte_4 alone breaks a rule of the record.
    {"world_gate_gate_bytes_3_and_4",
     [](GameBuild& b) {
       b.world.gate.gate_byte_3 = base.world.gate.gate_byte_3;
       b.world.gate.gate_byte_4 = base.world.gate.gate_byte_4;
     }},
    {"entity_model_record", [](GameBuild& b) { b.entity.model_record.offset += 8; }},
    {"entity_position", [](GameBuild& b) { b.entity.position += 16; }},
    {"entity_door_component_id", [](GameBuild& b) { b.entity.door_component_id += 4; }},
    // The model id and the direct hash are read as one; the model id alone breaks a rule.
    {"model_record_identity",
     [](GameBuild& b) {
       b.model_record.model_id += 4;
       b.model_record.direct_hash += 4;
     }},
    {"model_info_model_hash", [](GameBuild& b) { b.model_info.model_hash += 8; }},
    {"door_component_lock_object", [](GameBuild& b) { b.door_component.lock_object.offset += 8; }},
    {"door_component_component_type", [](GameBuild& b) { b.door_component.component_type += 1; }},
    {"door_component_hinged_type",
     [](GameBuild& b) { b.door_component.hinged_type = base.door_component.hinged_type; }},
    {"door_calls_flag_layer_argument",
     [](GameBuild& b) { b.door_calls.flag_layer_argument = base.door_calls.flag_layer_argument; }},
}};

// Each spoiled record keeps every rule, so that only the test below can catch it; slips that a
// rule catches are in well_formed_test.cpp.
consteval bool each_keeps_the_rules() {
  for (const Spoil& spoil : spoils) {
    if (game::first_broken_rule(spoil.record()).has_value()) return false;
  }
  return true;
}
static_assert(each_keeps_the_rules());

class SpoiledSecondBuild : public ::testing::TestWithParam<Spoil> {};

TEST_P(SpoiledSecondBuild, DoesNotOpenTheDoorOnceTheWorldIsReady) {
  // The game is the made-up build; the plug-in knows it by the spoiled record.
  PlayedBuild played(made_up_build, made_up_game);
  const GameBuild spoiled = GetParam().record();
  const std::array<const GameBuild*, 2> builds{&game::supported_build, &spoiled};
  EXPECT_NE(played.door_while_the_world_loads(builds), opened_once_ready);
}

INSTANTIATE_TEST_SUITE_P(MovedFacts, SpoiledSecondBuild, ::testing::ValuesIn(spoils),
                         [](const auto& test) { return std::string(test.param.fact); });

}  // namespace
}  // namespace ravelhatch::testing
