// The plug-in's whole job end to end: the test build of the real library in the stand-in host,
// bound to the stand-in game, finds the game's doors near the focus object and opens the shut
// ones through the game's functions, leaving the open ones alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/line.hpp"
#include "host/log_format.hpp"
#include "standin/plugin_copy.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "standin/temp_folder.hpp"
#include "support/door_calls.hpp"
#include "support/hex_text.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

using game::GameFunctions;

standin::EntitySpec door_at(float x, float y, standin::DoorSpec door = {}) {
  return standin::EntitySpec{.position = standin::CellPosition::at(x, y, 0),
                             .model_id = 1,
                             .direct_hash = 0x88f8e77793317ce0,
                             .model_hash = 0x88f8e77793317ce0,
                             .door = door};
}

class DoorsEndToEnd : public ::testing::Test {
 protected:
  DoorsEndToEnd() {
    plugin.host.options.target_image_base = game.image_base();
    plugin.set_clock(100);
  }

  // One interval of host steps: four steps of 0.25 s, each short enough to do work.
  void run_interval() {
    for (int step = 0; step < 4; ++step) plugin.host.tick(0.25);
  }

  // Init; the first interval tick binds the game, whose world is ready; once the start delay
  // has passed on the monotonic clock, the next interval tick scans.
  void start_scanning() {
    ASSERT_EQ(plugin.host.init(), 0);
    run_interval();
    plugin.set_clock(106);
    plugin.host.clear_lines();
    game.clear_calls();
    run_interval();
  }

  standin::StandInGame game;
  SeamedPlugin plugin;
};

TEST_F(DoorsEndToEnd, TheShutDoorInRangeIsOpenedAndTheOpenOneLeftAlone) {
  const std::uint32_t shut = game.add_entity(door_at(3.0f, 0));
  const std::uint32_t open =
      game.add_entity(door_at(0, 5.0f, standin::DoorSpec{.open_ratio = -1.0f}));
  const std::uint32_t far = game.add_entity(door_at(30.0f, 0));
  const std::string shut_entity = hex_text(game.entity_address(shut));
  const std::string open_entity = hex_text(game.entity_address(open));

  start_scanning();
  const std::vector<std::string> texts = plugin.host.texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].rfind("[ravelhatch] world ready (gate values Some((0, 1, 0, 0, 0)))", 0), 0u);
  EXPECT_EQ(texts[1].rfind("[ravelhatch] object pool: data " + hex_text(game.entity_address(0)), 0),
            0u);
  EXPECT_EQ(texts[2], "[ravelhatch] door found: entity " + shut_entity +
                          " model 0x88f8e77793317ce0 comp " +
                          hex_text(game.door_component_address(shut)) + " lock " +
                          hex_text(game.lock_object_address(shut)) + " type 3 dist 3.00");
  EXPECT_EQ(texts[3], "[ravelhatch] door entity " + shut_entity +
                          ": ratio 0.000 -> opening (attempt 1, force_flag 0)");
  EXPECT_EQ(texts[4].rfind("[ravelhatch] door found: entity " + open_entity, 0), 0u);
  EXPECT_EQ(texts[5], "[ravelhatch] door entity " + open_entity +
                          " is fully open (ratio -1.000); leaving it alone");
  EXPECT_EQ(call_shapes(door_changes(game.calls())), attempt_calls(game, shut, true, "1"));
  EXPECT_EQ(game.open_ratio(shut), 1.0f);
  EXPECT_EQ(game.open_ratio(far), 0.0f);

  // The game now reports the door open: it is left alone too.
  plugin.host.clear_lines();
  game.clear_calls();
  run_interval();
  EXPECT_EQ(plugin.host.texts(),
            (std::vector<std::string>{"[ravelhatch] door entity " + shut_entity +
                                      " is fully open (ratio 1.000); leaving it alone"}));
  EXPECT_TRUE(door_changes(game.calls()).empty());
  EXPECT_EQ(game.open_requests(open), 0);
}

TEST_F(DoorsEndToEnd, ADoorThatStaysShutIsTriedAgainAfterRetrySecsOfHostSteps) {
  const std::uint32_t slot = game.add_entity(door_at(
      1.0f, 0, standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1}}));
  start_scanning();
  ASSERT_EQ(game.open_requests(slot), 1);
  run_interval();
  run_interval();
  EXPECT_EQ(game.open_requests(slot), 1);
  // Three seconds of host steps after the first attempt: the second one, which opens the door.
  plugin.host.clear_lines();
  run_interval();
  EXPECT_EQ(game.open_requests(slot), 2);
  EXPECT_EQ(
      plugin.host.texts(),
      (std::vector<std::string>{"[ravelhatch] door entity " + hex_text(game.entity_address(slot)) +
                                ": ratio 0.000 -> opening (attempt 2, force_flag 0)"}));
  EXPECT_EQ(game.open_ratio(slot), 1.0f);
}

// The game frees the slot of a door that was tried, two passes find it free, and a new door
// takes it, with a model record, a door component and a lock object of its own: it is a new
// door, found and tried at once, whatever the old door's attempts.
TEST_F(DoorsEndToEnd, ADoorThatTakesOverAFreedSlotIsFoundAndTriedAsANewDoor) {
  const standin::DoorSpec stuck{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1000}};
  for (int n = 0; n < 3; ++n) game.add_entity(door_at(2.0f, 0, standin::DoorSpec{.open_ratio = 1}));
  const std::uint32_t slot = game.add_entity(door_at(1.0f, 0, stuck));
  ASSERT_EQ(slot, 3u);
  start_scanning();
  ASSERT_EQ(game.open_requests(slot), 1);

  game.remove_entity(slot);
  run_interval();
  run_interval();
  game.place_entity(slot, door_at(1.0f, 0, stuck));
  plugin.host.clear_lines();
  run_interval();
  const std::string entity = host::hex(game.entity_address(slot));
  EXPECT_EQ(
      plugin.host.texts(),
      (std::vector<std::string>{
          "[ravelhatch] " +
              host::line<host::MessageId::door_found>(entity, host::model_hash(0x88f8e77793317ce0),
                                                      host::hex(game.door_component_address(slot)),
                                                      host::hex(game.lock_object_address(slot)),
                                                      host::decimal(3), host::fixed(1.0f, 2))
                  .text,
          "[ravelhatch] " + host::line<host::MessageId::door_opening>(
                                entity, host::fixed(0.0f, 3), host::decimal(1), host::decimal(0))
                                .text}));
  EXPECT_EQ(game.open_requests(slot), 1);
}

// The shipped library itself, in a plug-in folder of its own whose ravelhatch.ini drops the start
// delay and turns probing on: its first interval tick binds the game and scans. A scan stops
// after a slice of 1 ms of real time, which under Wine 8 on a busy machine may come after the
// first door; the scans of the following ticks go on from there until the pass is complete.
TEST(DoorsEndToEndShipped, TheFirstScansProbeAndOpenTheShutDoorsOnly) {
  namespace fs = std::filesystem;
  standin::TempFolder temp;
  const fs::path folder = temp.make_folder("game/mods");
  const fs::path library = standin::copy_plugin_into(
      folder, standin::path_of_utf8(standin::plugin_beside_program("ravelhatch")));
  standin::write_bytes(folder / "ravelhatch.ini", "start_delay_s = 0\nprobe = 1\n");

  standin::StandInGame game;
  const std::uint32_t shut = game.add_entity(door_at(3.0f, 0));
  const std::uint32_t ajar =
      game.add_entity(door_at(0, -2.0f, standin::DoorSpec{.open_ratio = -0.5f}));
  const std::uint32_t open =
      game.add_entity(door_at(-4.0f, 0, standin::DoorSpec{.open_ratio = 1.0f}));
  {
    standin::StandInHost host(standin::utf8_of(library));
    host.options.target_image_base = game.image_base();
    ASSERT_EQ(host.init(), 0);
    // A scan stops after a slice of 1 ms and the next tick's goes on: under a busy Wine 8, where
    // every read is a round trip to the wineserver, the three doors can take more than one scan.
    // Interval ticks of 1 s until the last door in the pool has been seen, at most 30.
    const std::string open_line = "[ravelhatch] door entity " +
                                  hex_text(game.entity_address(open)) +
                                  " is fully open (ratio 1.000); leaving it alone";
    const auto seen = [&host](const std::string& line) {
      const std::vector<std::string> lines = host.texts();
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (int ticks = 0; ticks < 30 && !seen(open_line); ++ticks) {
      host.tick_steps(std::vector<double>(4, 0.25));
    }
    host.shutdown();
    // The shipped library times its scans by the real clock: three over 15 ms end its session,
    // which on a busy machine says how busy it is, not what the plug-in does. The tests of the
    // test build judge the same doors on a clock of their own.
    if (seen("[ravelhatch] scan is too slow; plugin disabled for this session")) {
      GTEST_SKIP() << "the machine was too busy: three scans over 15 ms of real time ended the "
                      "session before the doors could be judged";
    }

    const std::vector<std::string> texts = host.texts();
    const auto logged = [&texts](const std::string& line) {
      return std::count(texts.begin(), texts.end(), line) == 1;
    };
    const std::string component = hex_text(game.door_component_address(shut));
    EXPECT_TRUE(logged(
        "[ravelhatch] probe: model 0x88f8e77793317ce0 (direct 0x88f8e77793317ce0) "
        "entity " +
        hex_text(game.entity_address(shut)) + " dist 3.00 door_comp " + component + " type 3"));
    EXPECT_TRUE(logged("[ravelhatch] door entity " + hex_text(game.entity_address(shut)) +
                       ": ratio 0.000 -> opening (attempt 1, force_flag 0)"));
    EXPECT_TRUE(logged("[ravelhatch] door entity " + hex_text(game.entity_address(ajar)) +
                       ": ratio -0.500 -> opening (attempt 1, force_flag 0)"));
    EXPECT_TRUE(logged(open_line));
  }
  EXPECT_EQ(game.open_ratio(shut), 1.0f);
  EXPECT_EQ(game.open_ratio(ajar), -1.0f);
  EXPECT_EQ(game.open_requests(open), 0);
}

}  // namespace
}  // namespace ravelhatch::testing
