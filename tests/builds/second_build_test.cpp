// A game build the shipped plug-in does not know, added as one more record and one more entry in
// the list of builds: the tick driver in the own process binds the stand-in game playing that
// build, with its objects laid out as that build's game lays them out, waits for its world, scans
// its pool and opens its door through the game's own functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "builds/made_up_build.hpp"
#include "config/settings.hpp"
#include "game/builds/known_builds.hpp"
#include "host/log_format.hpp"
#include "standin/game_layout.hpp"
#include "standin/manual_clock.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "support/hex_text.hpp"
#include "support/logged_lines.hpp"
#include "tick/plugin_state.hpp"
#include "tick/pool_scan.hpp"
#include "tick/tick_driver.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameFunctions;

constexpr std::uint64_t door_model = config::builtin_model_hashes[0];

// The made-up build's hinged type, which the supported build would call not hinged.
constexpr std::uint8_t made_up_hinged_type = 5;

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
        standin::GameOptions{.build = made_up_build, .objects = objects});
    door_slot_ = game_->add_entity(standin::EntitySpec{
        .position = standin::CellPosition::at(2.0f, 0, 0),
        .model_id = 1,
        .direct_hash = door_model,
        .model_hash = door_model,
        .door = standin::DoorSpec{.component_type = made_up_hinged_type},
    });
  }

  // Interval ticks of the default 1 s interval until the door was asked to open, at most ten.
  void run_ticks(game::KnownBuilds builds) {
    const tick::PoolScan scan;
    for (int n = 0; n < 10 && game_->open_requests(door_slot_) == 0; ++n) {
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

  [[nodiscard]] bool logged(const host::Line& line) const {
    const std::vector<std::string> messages = log_.messages();
    return std::find(messages.begin(), messages.end(), line.text) != messages.end();
  }
  [[nodiscard]] host::Line verified_line() const {
    return host::line<host::MessageId::verified_game_build>(hex_text(game_->image_base()));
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

const std::array<const game::GameBuild*, 2> both_builds{&game::supported_build, &made_up_build};

TEST_F(SecondBuild, IsBoundFromItsRecordAndItsDoorIsOpened) {
  start_game();
  run_ticks(both_builds);

  EXPECT_TRUE(logged(verified_line()));
  EXPECT_EQ(game_->open_requests(door_slot_), 1);
  // Every game call went to the made-up build's functions: the stand-in's slots at its RVAs.
  const std::vector<standin::GameCall> calls = game_->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(
      calls.back().text(),
      "door_set_open_ratio(" + host::hex(game_->lock_object_address(door_slot_)) + ", 1, 0, 7)");
  // All twelve flag layers were set, the last to 1, each with the made-up build's last argument.
  EXPECT_EQ(game_->layer_flag(door_slot_, 11), 1u);
  int flag_layer_calls = 0;
  for (const standin::GameCall& call : calls) {
    if (call.function != &GameFunctions::door_set_flag_layer) continue;
    ++flag_layer_calls;
    EXPECT_EQ(std::get<std::uint32_t>(call.arguments.at(3)), 2u) << call.text();
  }
  EXPECT_EQ(flag_layer_calls, 12);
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

  EXPECT_TRUE(logged(verified_line()));
  EXPECT_EQ(game_->open_requests(door_slot_), 0);
  EXPECT_TRUE(game_->calls().empty());
}

TEST_F(SecondBuild, IsRefusedByTheShippedListNamingTheSupportedBuild) {
  start_game();
  run_ticks(game::known_builds);

  EXPECT_EQ(game_->open_requests(door_slot_), 0);
  EXPECT_TRUE(logged(not_the_expected_build_line(game_->image_base(), game::supported_build)));
}

}  // namespace
}  // namespace ravelhatch::testing
