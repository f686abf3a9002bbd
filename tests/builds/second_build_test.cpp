// A game build the shipped plug-in does not know, added as one more record and one more entry in
// the list of builds: the tick driver in the own process binds the stand-in game playing that
// build, with its objects laid out as that build's game lays them out, waits for its world, scans
// its pool and opens its door through the game's own functions. Each fact the record moves, put
// back wrong, leaves the door shut or opens it before the world is ready.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "builds/made_up_build.hpp"
#include "config/settings.hpp"
#include "game/build_rules.hpp"
#include "game/builds/known_builds.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "standin/game_layout.hpp"
#include "standin/manual_clock.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "tick/plugin_state.hpp"
#include "tick/pool_scan.hpp"
#include "tick/tick_driver.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameBuild;
using game::GameFunctions;
using host::MessageId;

constexpr std::uint64_t door_model = config::builtin_model_hashes[0];

// The made-up build's hinged type, which the supported build would call not hinged.
constexpr std::uint8_t made_up_hinged_type = 5;
// The layer whose flag the game's door is opened with, set to 1 last.
constexpr std::uint32_t last_flag_layer = 11;

// The focus object and the door far from the origin and from each other's axes, 3.9 units
// apart, each coordinate a different value: a position read at a wrong offset, or not read,
// lies far outside the 10 units of the default radius.
constexpr float focus_x = 1000.5f;
constexpr float focus_y = 400.25f;
constexpr float focus_z = 30.0f;
const standin::CellPosition focus_place = standin::CellPosition::at(focus_x, focus_y, focus_z);
const standin::CellPosition door_place =
    standin::CellPosition::at(focus_x + 3.0f, focus_y + 2.25f, focus_z + 1.25f);

// The world while it loads: each gate value in turn not yet at its ready value, the others ready.
const std::array<standin::GateValues, 5> loading_world{{{.gate_word = 1},
                                                        {.gate_byte_1 = 0},
                                                        {.gate_byte_2 = 1},
                                                        {.gate_byte_3 = 1},
                                                        {.gate_byte_4 = 1}}};

std::string gate_text(const standin::GateValues& gate) {
  return host::cat("(", host::decimal(gate.gate_word), ", ", host::decimal(gate.gate_byte_1), ", ",
                   host::decimal(gate.gate_byte_2), ", ", host::decimal(gate.gate_byte_3), ", ",
                   host::decimal(gate.gate_byte_4), ")");
}

constexpr std::string_view opened_once_ready = "left shut while loading, opened once ready";

class SecondBuild : public ::testing::Test {
 protected:
  SecondBuild() {
    settings_.start_delay_s = 0;
    state_ = std::make_unique<tick::PluginState>(settings_, clock_.now());
  }

  // The stand-in plays the made-up build with its objects laid out as `objects`, and holds one
  // shut door near the focus object.
  void start_game(const standin::ObjectLayout& objects = made_up_objects) {
    game_ = std::make_unique<standin::StandInGame>(
        standin::GameOptions{.focus = focus_place, .build = made_up_build, .objects = objects});
    door_slot_ = game_->add_entity(standin::EntitySpec{
        .position = door_place,
        .model_id = 1,
        .direct_hash = door_model,
        .model_hash = door_model,
        .door = standin::DoorSpec{.component_type = made_up_hinged_type},
    });
  }

  // Interval ticks of the default 1 s interval until the door was asked to open, at most
  // `intervals`.
  void run_ticks(game::KnownBuilds builds, int intervals = 10) {
    const tick::PoolScan scan;
    for (int n = 0; n < intervals && game_->open_requests(door_slot_) == 0; ++n) {
      const tick::TickEnvironment environment{.clock = clock_,
                                              .target_image = ask_host_,
                                              .scan = scan,
                                              .memory = game::process_memory(),
                                              .builds = builds};
      // In four steps of 0.25 s: a longer step counts as a long frame, on which nothing runs.
      for (int quarter = 0; quarter < 4; ++quarter) {
        clock_.advance(std::chrono::milliseconds(250));
        tick::run_tick(*state_, vocab::Seconds(0.25), environment);
        ASSERT_FALSE(state_->switched_off);
      }
    }
  }

  // The game's door is open as the game means it: swung open, with its last layer flagged.
  [[nodiscard]] bool door_open() const {
    return game_->open_ratio(door_slot_) == 1.0f &&
           game_->layer_flag(door_slot_, last_flag_layer) == 1;
  }

  // What became of the door while the world loaded and once it was ready: opened_once_ready, or
  // what went wrong.
  [[nodiscard]] std::string door_while_the_world_loads(game::KnownBuilds builds) {
    for (const standin::GateValues& gate : loading_world) {
      game_->set_gate_values(gate);
      run_ticks(builds, 2);
      if (game_->open_requests(door_slot_) != 0) {
        return "asked to open while the world was loading, gate values " + gate_text(gate);
      }
    }
    game_->set_gate_values({});
    run_ticks(builds);
    if (game_->open_requests(door_slot_) == 0) return "never asked to open";
    if (!door_open()) return "asked to open, but not opened as the game means it";
    return std::string(opened_once_ready);
  }

  [[nodiscard]] bool logged(const std::string& message) const {
    const std::vector<std::string> messages = log_.messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }

  CapturedLog log_;
  std::unique_ptr<standin::StandInGame> game_;
  standin::ManualClock clock_;
  config::Settings settings_ = config::default_settings();
  std::unique_ptr<tick::PluginState> state_;
  std::uint32_t door_slot_ = 0;
  game::TargetImageQuery ask_host_ = [this] {
    return std::optional<host::TargetImageAnswer>({0, game_->image_base()});
  };
};

const std::array<const GameBuild*, 2> both_builds{&game::supported_build, &made_up_build};

TEST_F(SecondBuild, IsBoundFromItsRecordAndItsDoorIsOpened) {
  start_game();
  run_ticks(both_builds);

  EXPECT_TRUE(
      logged(host::line<MessageId::verified_game_build>(host::hex(game_->image_base())).text));
  EXPECT_EQ(game_->open_requests(door_slot_), 1);
  EXPECT_TRUE(door_open());
  // Every game call went to the made-up build's functions: the stand-in's slots at its RVAs.
  const std::vector<standin::GameCall> calls = game_->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(
      calls.back().text(),
      "door_set_open_ratio(" + host::hex(game_->lock_object_address(door_slot_)) + ", 1, 0, 7)");
  // All twelve flag layers were set, the last to 1, each with the made-up build's last argument.
  int flag_layer_calls = 0;
  for (const standin::GameCall& call : calls) {
    if (call.function != &GameFunctions::door_set_flag_layer) continue;
    ++flag_layer_calls;
    EXPECT_EQ(std::get<std::uint32_t>(call.arguments.at(3)), 2u) << call.text();
  }
  EXPECT_EQ(flag_layer_calls, 12);
}

TEST_F(SecondBuild, OpensItsDoorOnlyOnceItsWorldIsReady) {
  start_game();
  EXPECT_EQ(door_while_the_world_loads(both_builds), opened_once_ready);
}

TEST_F(SecondBuild, IsFoundByTheImageScanWhenTheHostNamesNoImage) {
  start_game();
  ask_host_ = [] { return std::optional<host::TargetImageAnswer>(); };
  run_ticks(both_builds);
  EXPECT_EQ(game_->open_requests(door_slot_), 1);
}

// The made-up build's record moves the fields of the entity, the model record, the model info
// and the door component: with its game's objects laid out as the supported build's, the walk
// that reads the record's fields finds no door.
TEST_F(SecondBuild, ItsObjectsAreReadAtItsOwnFields) {
  start_game(standin::game_layout::objects);
  run_ticks(both_builds);

  EXPECT_TRUE(
      logged(host::line<MessageId::verified_game_build>(host::hex(game_->image_base())).text));
  EXPECT_EQ(game_->open_requests(door_slot_), 0);
  EXPECT_TRUE(game_->calls().empty());
}

TEST_F(SecondBuild, IsRefusedByTheShippedListNamingItsFirstBuild) {
  start_game();
  run_ticks(game::known_builds);

  EXPECT_EQ(game_->open_requests(door_slot_), 0);
  const game::BuildIdentity& first = game::known_builds.front()->identity;
  EXPECT_TRUE(logged(host::line<MessageId::not_the_expected_build>(
                         host::hex(game_->image_base()), host::decimal(first.size_of_image),
                         host::hex(first.time_date_stamp))
                         .text));
}

// The made-up build's record with one of the facts it moves put back wrong, as a slip in a port
// would: a moved field read at the next place, a moved function or world place left at the
// supported build's.
struct SpoiledRecord {
  std::string_view fact;
  GameBuild record;
};

void PrintTo(const SpoiledRecord& spoiled, std::ostream* out) { *out << spoiled.fact; }

template <typename Change>
consteval SpoiledRecord spoiled(std::string_view fact, Change change) {
  return {fact, game::derive(made_up_build, change)};
}

constexpr const GameBuild& base = game::supported_build;

constexpr std::array spoiled_records{
    spoiled("identity_time_date_stamp",
            [](GameBuild& b) { b.identity.time_date_stamp = base.identity.time_date_stamp; }),
    spoiled("get_door_comp",
            [](GameBuild& b) { b.functions.get_door_comp = base.functions.get_door_comp; }),
    spoiled(
        "door_set_flag_layer",
        [](GameBuild& b) { b.functions.door_set_flag_layer = base.functions.door_set_flag_layer; }),
    spoiled("door_comp_swing_away",
            [](GameBuild& b) {
              b.functions.door_comp_swing_away = base.functions.door_comp_swing_away;
            }),
    spoiled(
        "door_set_open_ratio",
        [](GameBuild& b) { b.functions.door_set_open_ratio = base.functions.door_set_open_ratio; }),
    spoiled("door_comp_get_open_ratio",
            [](GameBuild& b) {
              b.functions.door_comp_get_open_ratio = base.functions.door_comp_get_open_ratio;
            }),
    spoiled("get_model_info_by_id",
            [](GameBuild& b) {
              b.functions.get_model_info_by_id = base.functions.get_model_info_by_id;
            }),
    spoiled("object_pool_entity_lookup",
            [](GameBuild& b) {
              b.functions.object_pool_entity_lookup = base.functions.object_pool_entity_lookup;
            }),
    spoiled("world_focus_object",
            [](GameBuild& b) { b.world.focus_object = base.world.focus_object; }),
    spoiled("world_object_pool",
            [](GameBuild& b) { b.world.object_pool = base.world.object_pool; }),
    spoiled("world_gate_gate_word",
            [](GameBuild& b) { b.world.gate.gate_word = base.world.gate.gate_word; }),
    spoiled("world_gate_gate_byte_1",
            [](GameBuild& b) { b.world.gate.gate_byte_1 = base.world.gate.gate_byte_1; }),
    spoiled("world_gate_gate_byte_2",
            [](GameBuild& b) { b.world.gate.gate_byte_2 = base.world.gate.gate_byte_2; }),
    // The two are read with one read; gate_byte_4 alone breaks a rule of the record.
    spoiled("world_gate_gate_bytes_3_and_4",
            [](GameBuild& b) {
              b.world.gate.gate_byte_3 = base.world.gate.gate_byte_3;
              b.world.gate.gate_byte_4 = base.world.gate.gate_byte_4;
            }),
    spoiled("entity_model_record", [](GameBuild& b) { b.entity.model_record.offset += 8; }),
    spoiled("entity_position", [](GameBuild& b) { b.entity.position += 16; }),
    spoiled("entity_door_component_id", [](GameBuild& b) { b.entity.door_component_id += 4; }),
    // The model id and the direct hash are read as one; the model id alone breaks a rule.
    spoiled("model_record_identity",
            [](GameBuild& b) {
              b.model_record.model_id += 4;
              b.model_record.direct_hash += 4;
            }),
    spoiled("model_info_model_hash", [](GameBuild& b) { b.model_info.model_hash += 8; }),
    spoiled("door_component_lock_object",
            [](GameBuild& b) { b.door_component.lock_object.offset += 8; }),
    spoiled("door_component_component_type",
            [](GameBuild& b) { b.door_component.component_type += 1; }),
    spoiled("door_component_hinged_type",
            [](GameBuild& b) { b.door_component.hinged_type = base.door_component.hinged_type; }),
    spoiled("door_calls_flag_layer_argument",
            [](GameBuild& b) {
              b.door_calls.flag_layer_argument = base.door_calls.flag_layer_argument;
            }),
};

// Each spoiled record keeps every rule, so that only the test below can catch it; slips that a
// rule catches are in well_formed_test.cpp.
consteval bool each_keeps_the_rules() {
  for (const SpoiledRecord& spoiled : spoiled_records) {
    if (game::first_broken_rule(spoiled.record).has_value()) return false;
  }
  return true;
}
static_assert(each_keeps_the_rules());

class SpoiledSecondBuild : public SecondBuild,
                           public ::testing::WithParamInterface<SpoiledRecord> {};

TEST_P(SpoiledSecondBuild, DoesNotOpenTheDoorOnceTheWorldIsReady) {
  start_game();
  const std::array<const GameBuild*, 2> builds{&game::supported_build, &GetParam().record};
  EXPECT_NE(door_while_the_world_loads(builds), opened_once_ready);
}

INSTANTIATE_TEST_SUITE_P(MovedFacts, SpoiledSecondBuild, ::testing::ValuesIn(spoiled_records),
                         [](const auto& test) { return std::string(test.param.fact); });

}  // namespace
}  // namespace ravelhatch::testing
