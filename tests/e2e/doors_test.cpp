// The plug-in's whole job end to end: the test build of the real library in the stand-in host,
// bound to the stand-in game, finds the game's doors near the focus object and opens the shut
// ones through the game's functions, leaving the open ones alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/line.hpp"
#include "platform/platform.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "support/door_calls.hpp"
#include "support/hex_text.hpp"
#include "support/logged_lines.hpp"
#include "support/plugin_with_its_own_ini.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

using host::line;
using host::MessageId;

constexpr std::uint64_t listed_model = 0x88f8e77793317ce0;

standin::EntitySpec door_at(float x, float y, standin::DoorSpec door = {}) {
  return standin::EntitySpec{.position = standin::CellPosition::at(x, y, 0),
                             .model_id = 1,
                             .direct_hash = listed_model,
                             .model_hash = listed_model,
                             .door = door};
}

// The lines of a door, as the host receives them.
std::string found_line(const standin::StandInGame& game, std::uint32_t slot,
                       const std::string& distance) {
  return logged_text(door_found_line(game, slot, listed_model, distance));
}
std::string opening_line(const standin::StandInGame& game, std::uint32_t slot,
                         const std::string& ratio, int attempt) {
  return logged_text(door_opening_line(game.entity_address(slot), ratio, attempt));
}
std::string fully_open_line(const standin::StandInGame& game, std::uint32_t slot,
                            const std::string& ratio) {
  return logged_text(door_fully_open_line(game.entity_address(slot), ratio));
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

  start_scanning();
  const std::vector<std::string> texts = plugin.host.texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], logged_text(world_ready_line(platform::current_thread_id())));
  EXPECT_TRUE(
      texts[1].starts_with(logged_start(MessageId::pool_found) + hex_text(game.entity_address(0))))
      << texts[1];
  EXPECT_EQ(texts[2], found_line(game, shut, "3.00"));
  EXPECT_EQ(texts[3], opening_line(game, shut, "0.000", 1));
  EXPECT_EQ(texts[4], found_line(game, open, "5.00"));
  EXPECT_EQ(texts[5], fully_open_line(game, open, "-1.000"));
  EXPECT_EQ(call_shapes(door_changes(game.calls())), attempt_calls(game, shut, true, "1"));
  EXPECT_EQ(game.open_ratio(shut), 1.0f);
  EXPECT_EQ(game.open_ratio(far), 0.0f);

  // The game now reports the door open: it is left alone too.
  plugin.host.clear_lines();
  game.clear_calls();
  run_interval();
  EXPECT_EQ(plugin.host.texts(), (std::vector<std::string>{fully_open_line(game, shut, "1.000")}));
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
  EXPECT_EQ(plugin.host.texts(), (std::vector<std::string>{opening_line(game, slot, "0.000", 2)}));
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
  EXPECT_EQ(plugin.host.texts(), (std::vector<std::string>{found_line(game, slot, "1.00"),
                                                           opening_line(game, slot, "0.000", 1)}));
  EXPECT_EQ(game.open_requests(slot), 1);
}

bool has_line(const std::vector<std::string>& texts, const std::string& line) {
  return std::find(texts.begin(), texts.end(), line) != texts.end();
}

// The shipped library itself, in a plug-in folder of its own whose ravelhatch.ini drops the start
// delay and turns probing on: its first interval tick binds the game and scans. A scan stops
// after a slice of 1 ms of real time, which under Wine 8 on a busy machine may come after the
// first door; the scans of the following ticks go on from there until the pass is complete. The
// shipped library times its scans on the real clock, and three over 15 ms end its session, which
// on a busy machine says how busy it is: a session so ended is followed by a new one, as a
// player would start the game again, until one has seen the last door of the pool. The doors are
// judged over all sessions; were all ten ended so, the test fails with the slow scans they logged.
TEST(DoorsEndToEndShipped, TheFirstScansProbeAndOpenTheShutDoorsOnly) {
  const InstalledPlugin shipped("ravelhatch", "start_delay_s = 0\nprobe = 1\n");
  standin::StandInGame game;
  const std::uint32_t shut = game.add_entity(door_at(3.0f, 0));
  const std::uint32_t ajar =
      game.add_entity(door_at(0, -2.0f, standin::DoorSpec{.open_ratio = -0.5f}));
  const std::uint32_t open =
      game.add_entity(door_at(-4.0f, 0, standin::DoorSpec{.open_ratio = 1.0f}));
  const std::string open_line = fully_open_line(game, open, "1.000");
  const std::string too_slow_line = logged_text(line<MessageId::scan_too_slow>());
  std::vector<std::string> texts;
  int sessions = 0;
  {
    standin::StandInHost host(shipped.library());
    host.options.target_image_base = game.image_base();
    while (sessions < 10 && !has_line(texts, open_line)) {
      ++sessions;
      host.clear_lines();
      ASSERT_EQ(host.init(), 0);
      // Interval ticks of 1 s until the last door in the pool has been seen, at most 30.
      for (int ticks = 0; ticks < 30; ++ticks) {
        const std::vector<std::string> session = host.texts();
        if (has_line(session, open_line) || has_line(session, too_slow_line)) break;
        host.tick_steps(std::vector<double>(4, 0.25));
      }
      host.shutdown();
      const std::vector<std::string> session = host.texts();
      texts.insert(texts.end(), session.begin(), session.end());
    }
  }
  RecordProperty("sessions", sessions);
  std::string slow_scans;
  for (const std::string& text : texts) {
    if (text.starts_with(logged_start(MessageId::slow_scan))) slow_scans += "\n  " + text;
  }
  ASSERT_TRUE(has_line(texts, open_line))
      << "none of " << sessions
      << " sessions logged that the open door is left alone; the slow scans they logged:"
      << (slow_scans.empty() ? std::string(" none") : slow_scans);

  const auto count = [&texts](const std::string& line) {
    return std::count(texts.begin(), texts.end(), line);
  };
  EXPECT_GE(count(logged_text(
                line<MessageId::probe>(model_hash_text(listed_model), model_hash_text(listed_model),
                                       hex_text(game.entity_address(shut)), "3.00",
                                       hex_text(game.door_component_address(shut)), "3"))),
            1);
  // A door opened in one session is fully open in the next: each is tried once.
  EXPECT_EQ(count(opening_line(game, shut, "0.000", 1)), 1);
  EXPECT_EQ(count(opening_line(game, ajar, "-0.500", 1)), 1);
  EXPECT_EQ(game.open_ratio(shut), 1.0f);
  EXPECT_EQ(game.open_ratio(ajar), -1.0f);
  EXPECT_EQ(game.open_requests(shut), 1);
  EXPECT_EQ(game.open_requests(ajar), 1);
  EXPECT_EQ(game.open_requests(open), 0);
}

}  // namespace
}  // namespace ravelhatch::testing
