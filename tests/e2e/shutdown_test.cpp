// Shutdown and reload while a tick runs: the test build of the plug-in in the stand-in host, bound
// to the stand-in game, with a tick kept inside a game function on a thread of its own so that
// shutdown and init meet it at the exact moment, and the plug-in's clock set by the test. After
// shutdown has returned nothing of the plug-in calls the game or the host, and no line, call or
// switch-off of a state reaches the session of a state installed after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/line.hpp"
#include "host/log.hpp"
#include "standin/host_os.hpp"
#include "standin/temp_folder.hpp"
#include "support/eventually.hpp"
#include "support/held_on_another_thread.hpp"
#include "support/logged_lines.hpp"
#include "support/scanning_plugin.hpp"

namespace ravelhatch::testing {
namespace {

using namespace std::chrono_literals;
using game::GameFunction;
using game::GameFunctions;
using host::MessageId;

const std::string warning_line = logged_text(host::line<MessageId::tick_outlasted_shutdown>("250"));
const std::string shutdown_line = logged_text(host::line<MessageId::shutdown>());
const std::string too_slow_line = logged_text(host::line<MessageId::scan_too_slow>());
const std::string door_found_start = logged_start(MessageId::door_found);
const std::string verified_start = logged_start(MessageId::verified_game_build);

template <typename Result>
bool ready(const std::future<Result>& future) {
  return future.wait_for(0s) == std::future_status::ready;
}

std::ptrdiff_t count_of(const std::vector<std::string>& texts, const std::string& line) {
  return std::count(texts.begin(), texts.end(), line);
}

bool has_line_starting(const std::vector<std::string>& texts, const std::string& start) {
  return std::any_of(texts.begin(), texts.end(),
                     [&start](const std::string& text) { return text.starts_with(start); });
}

class ShutdownDuringATick : public ::testing::Test {
 protected:
  standin::StandInHost& host() { return rig_.plugin.host; }
  standin::StandInGame& game() { return rig_.game; }

  // From here on the plug-in's clock stands at 100 s until the test moves it: no slice of a scan
  // runs out, and shutdown's wait ends only when the test says.
  void freeze_clock() { rig_.plugin.set_clock(100); }

  // Moves the clock to `nanoseconds` past 100 s, and returns once the plug-in has read it twice.
  void move_clock_and_see_it_read(std::uint32_t nanoseconds) {
    const std::uint64_t before = rig_.plugin.clock_readings();
    rig_.plugin.set_clock(100, nanoseconds);
    ASSERT_TRUE(eventually([&] { return rig_.plugin.clock_readings() >= before + 2; }));
  }

  // A tick on a script thread of its own, kept inside its first call of `where` until released.
  std::unique_ptr<HeldOnAnotherThread> tick_held_in(GameFunction where) {
    return std::make_unique<HeldOnAnotherThread>(
        [this, where](const HeldOnAnotherThread::Hold& hold) {
          std::atomic<bool> held{false};
          game().on_call([&](GameFunction called) {
            if (called == where && !held.exchange(true)) hold();
          });
          host().tick(ScanningPlugin::step);
          game().on_call({});
        });
  }

  // Shutdown on a thread of its own, returned once it is seen waiting: it has read the plug-in's
  // clock twice (or it has returned, which the caller then finds).
  std::future<void> shutdown_seen_waiting() {
    const std::uint64_t before = rig_.plugin.clock_readings();
    std::future<void> shutdown = std::async(std::launch::async, [this] { host().shutdown(); });
    EXPECT_TRUE(
        eventually([&] { return rig_.plugin.clock_readings() >= before + 2 || ready(shutdown); }));
    return shutdown;
  }

  // Init on a thread of its own, returned once it is seen waiting for the state's lock (it found
  // it held and paused before looking again) or once it has logged or returned, which the caller
  // then finds.
  std::future<host::HostStatus> init_seen_waiting() {
    const std::uint64_t before = rig_.plugin.lock_pauses();
    std::future<host::HostStatus> init =
        std::async(std::launch::async, [this] { return host().init(); });
    EXPECT_TRUE(eventually([&] {
      return rig_.plugin.lock_pauses() > before || !host().lines().empty() || ready(init);
    }));
    return init;
  }

  // Shutdown on another thread while a tick is kept inside the game, given up after the bound.
  void shut_down_past_the_bound() {
    std::future<void> shutdown = shutdown_seen_waiting();
    rig_.plugin.set_clock(100, 250'000'000);
    ASSERT_TRUE(eventually([&] { return ready(shutdown); }));
    shutdown.get();
  }

  ScanningPlugin rig_;
};

TEST_F(ShutdownDuringATick, ShutdownWaitsForATickInsideTheGameOnAnotherThread) {
  freeze_clock();
  ASSERT_EQ(host().init(), 0);
  std::unique_ptr<HeldOnAnotherThread> tick = tick_held_in(&GameFunctions::get_door_comp);
  std::future<void> shutdown = shutdown_seen_waiting();
  EXPECT_FALSE(ready(shutdown)) << "shutdown returned while a tick was inside the game";

  // The tick stops before its next game call, so shutdown waited as long as that one call.
  const std::size_t calls = game().calls().size();
  tick->release();
  shutdown.get();
  EXPECT_EQ(game().calls().size(), calls) << "the game was called after shutdown began";
  const long services = host().service_calls();
  tick.reset();
  EXPECT_EQ(game().calls().size(), calls) << "the game was called after shutdown returned";
  EXPECT_EQ(host().service_calls(), services) << "the host was called after shutdown returned";
  const std::vector<std::string> texts = host().texts();
  EXPECT_EQ(texts.back(), shutdown_line);
  EXPECT_EQ(count_of(texts, warning_line), 0);

  // A shutdown that saw the tick leave keeps nothing loaded: the host can unload the library.
  const std::string library = standin::utf8_of(rig_.library);
  ASSERT_TRUE(standin::library_is_loaded(library));
  rig_.plugin.unload();
  EXPECT_FALSE(standin::library_is_loaded(library));
}

// A clock that reads before the wait began (a suspended or migrated process) measures nothing:
// shutdown gives up as it does at the bound instead of waiting without one.
TEST_F(ShutdownDuringATick, AClockThatGoesBackEndsTheWaitAsTheBoundDoes) {
  freeze_clock();
  ASSERT_EQ(host().init(), 0);
  std::unique_ptr<HeldOnAnotherThread> tick = tick_held_in(&GameFunctions::get_door_comp);
  std::future<void> shutdown = shutdown_seen_waiting();
  EXPECT_FALSE(ready(shutdown)) << "shutdown returned while a tick was inside the game";
  rig_.plugin.set_clock(99);
  ASSERT_TRUE(eventually([&] { return ready(shutdown); }));
  shutdown.get();
  const std::vector<std::string> texts = host().texts();
  EXPECT_EQ(count_of(texts, warning_line), 1);
  EXPECT_EQ(texts.back(), shutdown_line);
  const std::size_t calls = game().calls().size();
  tick.reset();
  EXPECT_EQ(game().calls().size(), calls) << "the game was called after shutdown returned";
}

// The bound on the plug-in's clock: still waiting a nanosecond before 250 ms, given up at 250 ms
// with one warning before the shutdown line. The host then unloads the library, as it may once
// shutdown has returned: the library stays loaded, so that the tick, let out of the game
// afterwards, returns into it, and it calls neither the game nor the host again.
TEST_F(ShutdownDuringATick, PastItsBoundShutdownWarnsOnceAndReturns) {
  freeze_clock();
  ASSERT_EQ(host().init(), 0);
  std::unique_ptr<HeldOnAnotherThread> tick = tick_held_in(&GameFunctions::get_door_comp);
  std::future<void> shutdown = shutdown_seen_waiting();
  move_clock_and_see_it_read(249'999'999);
  EXPECT_FALSE(ready(shutdown)) << "shutdown gave up before 250 ms";

  rig_.plugin.set_clock(100, 250'000'000);
  ASSERT_TRUE(eventually([&] { return ready(shutdown); }));
  shutdown.get();
  const std::size_t calls = game().calls().size();
  const long services = host().service_calls();
  std::vector<std::string> texts = host().texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], warning_line);
  EXPECT_EQ(texts.back(), shutdown_line);
  EXPECT_EQ(count_of(texts, warning_line), 1);

  rig_.plugin.unload();
  EXPECT_TRUE(standin::library_is_loaded(standin::utf8_of(rig_.library)))
      << "the library was unloaded while a tick was inside the game";
  tick.reset();
  EXPECT_EQ(game().calls().size(), calls) << "the game was called after shutdown returned";
  EXPECT_EQ(host().service_calls(), services) << "the host was called after shutdown returned";
}

// Shutdown from inside the tick, through the host's log service, on the tick's own thread: it
// does not wait for the tick that called it. On the real clock, so that a wait would show as
// the warning after 250 ms.
TEST_F(ShutdownDuringATick, ShutdownFromInsideTheTickReturnsWithoutWaiting) {
  ASSERT_EQ(host().init(), 0);
  std::atomic<bool> shut_down{false};
  std::size_t calls = 0;
  host().on_line([&](const standin::LoggedLine& line) {
    if (line.text.starts_with(door_found_start) && !shut_down.exchange(true)) {
      host().shutdown();
      calls = game().calls().size();
    }
  });
  // The pass that finds the door may take more than one tick's slice.
  for (int n = 0; n < 10 && !shut_down.load(); ++n) host().tick(ScanningPlugin::step);
  host().on_line({});
  ASSERT_TRUE(shut_down.load());
  EXPECT_EQ(game().calls().size(), calls) << "the tick called the game after its shutdown";
  const std::vector<std::string> texts = host().texts();
  const auto found = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
    return text.starts_with(door_found_start);
  });
  ASSERT_NE(found, texts.end());
  ASSERT_NE(found + 1, texts.end());
  EXPECT_EQ(*(found + 1), shutdown_line);
  EXPECT_EQ(count_of(texts, warning_line), 0);
  EXPECT_EQ(host().live_registrations(), 0u);
}

// A host whose log service shuts the plug-in down while init logs its start: init installs
// nothing and registers no tick, so the plug-in stays shut down.
TEST_F(ShutdownDuringATick, AShutdownFromInsideInitLeavesThePluginShutDown) {
  std::atomic<bool> shut_down{false};
  host().on_line([&](const standin::LoggedLine& line) {
    if (line.text.starts_with(logged_start(MessageId::loading)) && !shut_down.exchange(true)) {
      host().shutdown();
    }
  });
  EXPECT_EQ(host().init(), 0);
  host().on_line({});
  ASSERT_TRUE(shut_down.load());
  EXPECT_EQ(host().live_registrations(), 0u);
  const std::vector<std::string> texts = host().texts();
  host().tick(ScanningPlugin::step);
  EXPECT_EQ(host().texts(), texts);
  EXPECT_TRUE(game().calls().empty());
}

struct ReloadCase {
  const char* name;
  // The old tick stays inside the game past shutdown's bound, into the next init.
  bool past_the_bound;
};

class ReloadDuringATick : public ShutdownDuringATick,
                          public ::testing::WithParamInterface<ReloadCase> {};

// Shutdown and init from another thread while a tick is inside the game: the new session logs
// exactly the lines of a start, and then scans. Past the bound, init waits for the old tick to
// leave before it logs a line, so nothing of the old tick reaches the new session.
TEST_P(ReloadDuringATick, TheNewSessionShowsNothingOfTheOldTick) {
  freeze_clock();
  ASSERT_EQ(host().init(), 0);
  const std::vector<std::string> start_lines = host().texts();
  std::unique_ptr<HeldOnAnotherThread> tick = tick_held_in(&GameFunctions::get_door_comp);
  if (GetParam().past_the_bound) {
    shut_down_past_the_bound();
  } else {
    std::future<void> shutdown = shutdown_seen_waiting();
    tick->release();
    shutdown.get();
  }
  const std::size_t calls = game().calls().size();
  host().clear_lines();

  std::future<host::HostStatus> init = init_seen_waiting();
  if (GetParam().past_the_bound) {
    EXPECT_TRUE(host().lines().empty() && !ready(init))
        << "init began the new session while the old tick was inside the game";
    tick->release();
  }
  ASSERT_EQ(init.get(), 0);
  tick.reset();
  EXPECT_EQ(host().texts(), start_lines);
  EXPECT_EQ(game().calls().size(), calls) << "the old tick called the game after shutdown";

  host().clear_lines();
  host().tick(ScanningPlugin::step);
  const std::vector<std::string> texts = host().texts();
  EXPECT_TRUE(has_line_starting(texts, verified_start));
  EXPECT_TRUE(has_line_starting(texts, door_found_start));
  host().shutdown();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReloadDuringATick,
                         ::testing::Values(ReloadCase{"shutdown_waits", false},
                                           ReloadCase{"past_the_bound", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// A state two slow scans down whose third slow scan ends after a reload has begun: the switch-off
// is that state's, and the new session starts with a count of its own and scans.
TEST_F(ShutdownDuringATick, AnOldStatesThirdSlowScanLeavesTheNewSessionRunning) {
  freeze_clock();
  // Every scan that meets the door takes 20 ms of the plug-in's clock inside get_door_comp; the
  // third is kept there too, until released.
  std::atomic<std::uint32_t> clock_ns{0};
  std::atomic<int> slow_scans{0};
  std::promise<void> inside;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  game().on_call([&](GameFunction called) {
    if (called != &GameFunctions::get_door_comp || slow_scans.load() >= 3) return;
    clock_ns += 20'000'000;
    rig_.plugin.set_clock(100, clock_ns.load());
    if (++slow_scans == 3) {
      inside.set_value();
      released.wait();
    }
  });
  ASSERT_EQ(host().init(), 0);
  host().tick(ScanningPlugin::step);
  host().tick(ScanningPlugin::step);
  EXPECT_TRUE(
      has_line_starting(host().texts(), logged_text(host::line<MessageId::slow_scan>("20", "2"))));

  std::thread old_tick([this] { host().tick(ScanningPlugin::step); });
  inside.get_future().wait();
  {
    const std::uint64_t before = rig_.plugin.clock_readings();
    std::future<void> shutdown = std::async(std::launch::async, [this] { host().shutdown(); });
    ASSERT_TRUE(eventually([&] { return rig_.plugin.clock_readings() > before; }));
    // Shutdown gives up 250 ms after its first reading, whatever the scan had taken by then.
    rig_.plugin.set_clock(101);
    ASSERT_TRUE(eventually([&] { return ready(shutdown); }));
  }
  host().clear_lines();
  std::future<host::HostStatus> init = init_seen_waiting();
  EXPECT_TRUE(host().lines().empty() && !ready(init))
      << "init began the new session while the old tick was inside the game";
  release.set_value();
  old_tick.join();
  ASSERT_EQ(init.get(), 0);

  host().tick(ScanningPlugin::step);
  host().tick(ScanningPlugin::step);
  const std::vector<std::string> texts = host().texts();
  EXPECT_EQ(count_of(texts, too_slow_line), 0);
  EXPECT_FALSE(has_line_starting(texts, logged_start(MessageId::slow_scan)));
  EXPECT_TRUE(has_line_starting(texts, verified_start));
  EXPECT_EQ(count_of(texts, logged_text(door_opening_line(game().entity_address(0), "0.000", 1))),
            1)
      << "the new session tries the door at its first scan";
  host().shutdown();
}

}  // namespace
}  // namespace ravelhatch::testing
