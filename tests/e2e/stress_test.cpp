// The plug-in under threads, for ThreadSanitizer (the tsan preset) and the other builds alike:
// ticks flat out on one thread while another cycles init and shutdown, two threads ticking at
// once, a host whose log service ticks again, shuts down or inits from inside a tick, shutdowns
// at random points of a running tick and reloads while a tick is inside the game. Each run must
// end without a fault, a hang or (under ThreadSanitizer) a race, with the plug-in still able to
// start again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "standin/host_os.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "support/eventually.hpp"
#include "support/logged_lines.hpp"
#include "support/scanning_plugin.hpp"

namespace ravelhatch::testing {
namespace {

using host::MessageId;

const std::string ready_prefix = logged_start(MessageId::verified_game_build);

// The cycles of each test, the same everywhere: chosen so that each test takes at most about
// 30 s where it is slowest, under Wine 8 (whose every guarded read is a round trip to the
// wineserver) or ThreadSanitizer, on two cores of a busy machine.
constexpr int init_shutdown_cycles = 2000;
constexpr int shutdowns_at_random_points = 1000;
constexpr int reloads_during_long_ticks = 200;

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
  for (int i = 0; i < init_shutdown_cycles; ++i) {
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

// A script thread of the host that ticks flat out, with steps that are interval ticks of the
// scanning plug-in's settings, counting the ticks it has finished.
class ScriptThread {
 public:
  // `after_tick` runs on the script thread after each tick.
  explicit ScriptThread(standin::StandInHost& host, std::function<void()> after_tick = {})
      : thread_([this, &host, after_tick = std::move(after_tick)] {
          while (!done_.load()) {
            host.tick(ScanningPlugin::step);
            if (after_tick) after_tick();
            ticks_.fetch_add(1);
            std::this_thread::yield();
          }
        }) {}
  ~ScriptThread() {
    done_.store(true);
    thread_.join();
  }
  ScriptThread(const ScriptThread&) = delete;
  ScriptThread& operator=(const ScriptThread&) = delete;

  // Returns once every tick that was running has ended: two more have finished.
  [[nodiscard]] bool ticks_in_progress_ended() const {
    const long ticked = ticks_.load();
    return eventually([&] { return ticks_.load() >= ticked + 2; });
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<long> ticks_{0};
  std::thread thread_;
};

// Shutdowns at random points of a tick that runs on a script thread of its own, each at a random
// game call of the running scan, half of them with the tick kept inside that call until shutdown
// is seen waiting for it: that call is then the tick's last. After each shutdown has returned
// neither the game nor the host is called. The plug-in's clock stands still, so that shutdown
// always waits for the tick.
TEST(Stress, ShutdownsAtRandomPointsOfARunningTickLeaveNothingCallingAfterThem) {
  ScanningPlugin rig(4);
  rig.plugin.set_clock(100);
  standin::StandInHost& host = rig.plugin.host;
  std::atomic<long> game_calls{0};
  std::atomic<long> meet_at{-1};
  std::atomic<bool> met{false};
  std::atomic<bool> hold_the_tick{false};
  std::atomic<long> call_met{0};
  rig.game.on_call([&](game::GameFunction) {
    const long call = game_calls.fetch_add(1) + 1;
    const long at = meet_at.load();
    if (at < 0 || call < at || met.exchange(true)) return;
    call_met.store(call);
    if (!hold_the_tick.load()) return;
    // Shutdown has begun once it reads the plug-in's clock, waiting for this tick.
    const std::uint64_t readings = rig.plugin.clock_readings();
    while (rig.plugin.clock_readings() == readings) std::this_thread::yield();
  });
  const ScriptThread script(host);
  // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): a fixed seed, so that a failure repeats
  std::mt19937 random(20261221);
  for (int shutdown = 0; shutdown < shutdowns_at_random_points; ++shutdown) {
    ASSERT_EQ(host.init(), 0) << "shutdown " << shutdown;
    met.store(false);
    hold_the_tick.store(random() % 2 == 0);
    // A scan of the four doors makes 12 game calls, and 56 when it tries them again.
    meet_at.store(game_calls.load() + 1 + static_cast<long>(random() % 60));
    ASSERT_TRUE(eventually([&] { return met.load(); })) << "shutdown " << shutdown;
    host.shutdown();
    const long calls = game_calls.load();
    const long services = host.service_calls();
    if (hold_the_tick.load()) {
      ASSERT_EQ(calls, call_met.load())
          << "the game was called after shutdown " << shutdown << " began";
    }
    ASSERT_TRUE(script.ticks_in_progress_ended());
    ASSERT_EQ(game_calls.load(), calls) << "the game was called after shutdown " << shutdown;
    ASSERT_EQ(host.service_calls(), services) << "the host was called after shutdown " << shutdown;
    meet_at.store(-1);
    if (shutdown % 100 == 0) host.clear_lines();
  }
}

// The lines of one session, from its loading line to its shutdown line, as a session of one
// state logs them: no line before the loading line or after the shutdown line, slow scans
// counted from 1, and the switch-off only after the third.
void expect_one_session(const std::vector<std::string>& texts, int reload) {
  ASSERT_FALSE(texts.empty()) << "reload " << reload;
  const std::string loading_start = logged_start(MessageId::loading);
  EXPECT_TRUE(texts.front().starts_with(loading_start)) << "reload " << reload;
  EXPECT_EQ(texts.back(), logged_text(host::line<MessageId::shutdown>())) << "reload " << reload;
  int slow = 0;
  for (const std::string& text : texts) {
    if (text.starts_with(logged_start(MessageId::slow_scan))) {
      ++slow;
      EXPECT_TRUE(text.ends_with(logged_end(MessageId::slow_scan, {std::to_string(slow)})))
          << "reload " << reload << ": " << text;
    }
    if (text == logged_text(host::line<MessageId::scan_too_slow>())) {
      EXPECT_EQ(slow, 3) << "reload " << reload;
    }
    if (text.starts_with(loading_start)) {
      EXPECT_EQ(&text, &texts.front()) << "reload " << reload << ": a second session's start";
    }
  }
}

// Reloads (shutdown, then init) from another thread while the tick is inside the game, each
// state at its third slow scan then: every scan of a session that meets the door takes 20 ms of
// the plug-in's clock until three have, and the third is kept inside a random call of its door's
// until the reload has begun. Half of the time the tick stays there past shutdown's bound and
// into the next init. Each session shows only its own lines, nothing calls the host between one
// shutdown and the next init, and a tick let out of the game after its shutdown has returned
// calls the game no more.
TEST(Stress, ReloadsDuringLongTicksShowEachSessionOnlyItsOwnLines) {
  ScanningPlugin rig(1);
  standin::StandInHost& host = rig.plugin.host;
  std::atomic<std::uint64_t> clock_ns{100'000'000'000};
  const auto move_clock = [&](std::uint64_t by_ns) {
    const std::uint64_t at = clock_ns.fetch_add(by_ns) + by_ns;
    rig.plugin.set_clock(static_cast<std::int64_t>(at / 1'000'000'000),
                         static_cast<std::uint32_t>(at % 1'000'000'000));
  };
  move_clock(0);
  std::atomic<int> slow_scans{0};
  std::atomic<int> meet_after{0};
  std::atomic<int> calls_of_third{0};
  std::atomic<bool> past_the_bound{false};
  std::atomic<bool> reload_began{false};
  std::atomic<std::uint64_t> readings_at_reload{0};
  std::atomic<bool> init_began{false};
  // The tick that outlasted its shutdown is on its way out of the plug-in.
  std::atomic<bool> outlasting_tick{false};
  std::atomic<long> calls_of_outlasting_ticks{0};
  rig.game.on_call([&](game::GameFunction called) {
    if (outlasting_tick.load()) calls_of_outlasting_ticks.fetch_add(1);
    if (called == &game::GameFunctions::get_door_comp && slow_scans.load() < 3) {
      move_clock(20'000'000);
      slow_scans.fetch_add(1);
    }
    if (slow_scans.load() < 3 || calls_of_third.fetch_add(1) != meet_after.load()) return;
    while (!reload_began.load()) std::this_thread::yield();
    if (!past_the_bound.load()) return;
    // Once shutdown is seen waiting, its bound passes; the tick goes on once init has begun.
    while (rig.plugin.clock_readings() < readings_at_reload.load() + 2) std::this_thread::yield();
    move_clock(250'000'000);
    while (!init_began.load()) std::this_thread::yield();
    outlasting_tick.store(true);
  });
  const ScriptThread script(host, [&] { outlasting_tick.store(false); });
  // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): a fixed seed, so that a failure repeats
  std::mt19937 random(20261222);
  // What the next session's third slow scan does: where it waits, and whether past the bound.
  const auto plan_next_session = [&] {
    slow_scans.store(0);
    calls_of_third.store(0);
    // The third slow scan tries the door again: get_door_comp and the 15 calls after it.
    meet_after.store(static_cast<int>(random() % 16));
    past_the_bound.store(random() % 2 == 0);
    reload_began.store(false);
  };
  const auto start_session = [&] {
    init_began.store(true);
    ASSERT_EQ(host.init(), 0);
    init_began.store(false);
  };
  plan_next_session();
  start_session();
  for (int reload = 0; reload < reloads_during_long_ticks; ++reload) {
    ASSERT_TRUE(eventually([&] { return calls_of_third.load() > meet_after.load(); }))
        << "reload " << reload;
    readings_at_reload.store(rig.plugin.clock_readings());
    reload_began.store(true);
    host.shutdown();
    const long services = host.service_calls();
    expect_one_session(host.texts(), reload);
    host.clear_lines();
    plan_next_session();
    ASSERT_EQ(host.service_calls(), services) << "the host was called after shutdown";
    start_session();
  }
  past_the_bound.store(false);
  reload_began.store(true);
  host.shutdown();
  EXPECT_EQ(calls_of_outlasting_ticks.load(), 0)
      << "a tick called the game after its shutdown had returned";
}

}  // namespace
}  // namespace ravelhatch::testing
