// The plug-in under threads, for ThreadSanitizer (the tsan preset) and the other builds alike:
// ticks flat out on one thread while another cycles init and shutdown, two threads ticking at
// once, and a host whose log service ticks again, shuts down or inits from inside a tick. Each
// run must end without a fault, a hang or (under ThreadSanitizer) a race, with the plug-in still
// able to start again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "standin/host_os.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "support/unreadable_memory.hpp"

namespace ravelhatch::testing {
namespace {

const std::string ready_prefix = "[ravelhatch] verified game build";

// A world with two shut doors in range, and a host that names its image.
struct World {
  World() {
    game.add_entity(door_spec(1.0f));
    game.add_entity(door_spec(2.0f));
    host.options.target_image_base = game.image_base();
  }
  static standin::EntitySpec door_spec(float x) {
    standin::EntitySpec spec;
    spec.position = standin::CellPosition::at(x, 0, 0);
    spec.model_id = 1;
    spec.model_hash = 0x88f8e77793317ce0;
    spec.direct_hash = 0x88f8e77793317ce0;
    spec.door = standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1'000'000}};
    return spec;
  }
  standin::StandInGame game;
  standin::StandInHost host;
};

TEST(Stress, TicksFlatOutWhileAnotherThreadCyclesInitAndShutdown) {
  World world;
  std::atomic<bool> done{false};
  std::atomic<long> ticks{0};
  std::thread ticking([&] {
    while (!done.load()) {
      world.host.tick(0.2);
      ticks.fetch_add(1);
      // Lets the other thread at the stand-in host's own lock, which is not fair.
      std::this_thread::yield();
    }
  });
  // Where a guarded read is a round trip to a server (Wine 8, over 100 us a read), every scan
  // costs milliseconds: fewer cycles there.
  const int cycles = testing::guarded_read_microseconds() > 20 ? 200 : 2000;
  for (int i = 0; i < cycles; ++i) {
    ASSERT_EQ(world.host.init(), 0) << "cycle " << i;
    world.host.shutdown();
    if (i % 100 == 0) world.host.clear_lines();
  }
  done.store(true);
  ticking.join();
  EXPECT_GT(ticks.load(), 0);
  EXPECT_EQ(world.host.live_registrations(), 0u);
}

TEST(Stress, TwoThreadsTickAtOnce) {
  World world;
  ASSERT_EQ(world.host.init(), 0);
  constexpr int ticks_each = 20'000;
  const auto tick_many = [&world] {
    for (int i = 0; i < ticks_each; ++i) world.host.tick(0.05);
  };
  std::thread first(tick_many);
  std::thread second(tick_many);
  first.join();
  second.join();
  const std::vector<std::string> texts = world.host.texts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& text) { return text.starts_with(ready_prefix); }),
            1)
      << "binding ran once";
  world.host.shutdown();
}

// What the host's log does when a line arrives from inside a tick.
enum class Reentry { tick, shut_down, init };

class StressReentry : public ::testing::TestWithParam<Reentry> {};

TEST_P(StressReentry, ALogServiceThatCallsBackFromInsideATickLeavesThePluginWhole) {
  World world;
  ASSERT_EQ(world.host.init(), 0);
  std::atomic<int> reentries{0};
  std::atomic<bool> inside_tick{false};
  std::atomic<bool> in_hook{false};
  world.host.on_line([&](const standin::LoggedLine&) {
    // Once per line from the tick: the lines that the call back logs itself pass.
    if (!inside_tick.load() || in_hook.exchange(true)) return;
    reentries.fetch_add(1);
    switch (GetParam()) {
      case Reentry::tick:
        world.host.tick(0.2);
        break;
      case Reentry::shut_down:
        world.host.shutdown();
        break;
      case Reentry::init:
        // Init cannot take the state while the tick holds it: it fails instead of waiting.
        (void)world.host.init();
        break;
    }
    in_hook.store(false);
  });
  // Steps of 0.2 s: an interval tick every fifth, each logging while it binds and scans.
  for (int i = 0; i < 250; ++i) {
    inside_tick.store(true);
    world.host.tick(0.2);
    inside_tick.store(false);
  }
  EXPECT_GT(reentries.load(), 0);
  world.host.on_line({});
  world.host.shutdown();
  EXPECT_EQ(world.host.live_registrations(), 0u);
  // The plug-in starts again as after any shutdown.
  ASSERT_EQ(world.host.init(), 0);
  EXPECT_EQ(world.host.live_registrations(), 1u);
  world.host.shutdown();
}

INSTANTIATE_TEST_SUITE_P(Cases, StressReentry,
                         ::testing::Values(Reentry::tick, Reentry::shut_down, Reentry::init),
                         [](const auto& test) {
                           switch (test.param) {
                             case Reentry::tick:
                               return std::string("tick");
                             case Reentry::shut_down:
                               return std::string("shut_down");
                             case Reentry::init:
                               return std::string("init");
                           }
                           return std::string("unknown");
                         });

}  // namespace
}  // namespace ravelhatch::testing
