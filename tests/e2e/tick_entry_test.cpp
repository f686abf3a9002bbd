// When a tick may run at all: the entry tests and the containment of a fault in a tick, end to
// end with the test build of the plug-in.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.hpp"
#include "support/held_on_another_thread.hpp"
#include "support/logged_lines.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

const standin::LoggedLine panic_line = logged(host::line<host::MessageId::internal_panic>());

TEST(TickEntry, ARegisteredTickRunsItsBody) {
  SeamedPlugin plugin;
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.tick(0.016);
  plugin.host.tick(0.016);
  EXPECT_EQ(plugin.tick_bodies(), 2);
}

TEST(TickEntry, ADisabledPluginSkipsEveryTick) {
  SeamedPlugin plugin;
  plugin.host.options.offer_unregister_tick = false;  // the registration stays with the host
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.shutdown();
  plugin.host.tick(0.016);
  EXPECT_EQ(plugin.tick_bodies(), 0);

  // A shutdown without a record sets `disabled` too, and the next init clears it.
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.shutdown_raw(nullptr);
  plugin.host.tick(0.016);
  EXPECT_EQ(plugin.tick_bodies(), 0);
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.tick(0.016);
  EXPECT_GE(plugin.tick_bodies(), 1);
}

// A tick on a script thread of its own, kept inside its body until released.
HeldOnAnotherThread tick_held_in_its_body(SeamedPlugin& plugin) {
  return HeldOnAnotherThread([&plugin](const HeldOnAnotherThread::Hold& hold) {
    plugin.on_tick_body([hold] {
      hold();
      return false;
    });
    plugin.host.tick(0.016);
    plugin.on_tick_body(nullptr);
  });
}

TEST(TickEntry, ATickFromAnotherThreadIsSkippedWhileOneRuns) {
  SeamedPlugin plugin;
  ASSERT_EQ(plugin.host.init(), 0);
  const HeldOnAnotherThread script_thread = tick_held_in_its_body(plugin);
  // Returns at once although the first tick still holds the lock: skipped, not delayed.
  plugin.host.tick(0.016);
  EXPECT_EQ(plugin.tick_bodies(), 1);
}

TEST(TickEntry, ATickReenteredFromTheHostsLogServiceIsSkipped) {
  SeamedPlugin plugin;
  ASSERT_EQ(plugin.host.init(), 0);
  int depth = 0;
  plugin.on_tick_body([&] {
    if (++depth == 1) plugin.host.tick(0.016);  // as a host that ticks from inside a callback
    return false;
  });
  plugin.host.tick(0.016);
  EXPECT_EQ(plugin.tick_bodies(), 1);
}

TEST(TickEntry, InitWaitsForATickInProgressBeforeReplacingTheState) {
  SeamedPlugin plugin;
  ASSERT_EQ(plugin.host.init(), 0);
  HeldOnAnotherThread script_thread = tick_held_in_its_body(plugin);
  const std::uint64_t before = plugin.lock_pauses();
  auto second_init = std::async(std::launch::async, [&] { return plugin.host.init(); });
  // Seen waiting: it found the state's lock held and paused before looking again.
  ASSERT_TRUE(eventually([&] {
    return plugin.lock_pauses() > before ||
           second_init.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }));
  EXPECT_EQ(second_init.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "init went ahead while a tick was in progress";
  script_thread.release();
  EXPECT_EQ(second_init.get(), 0);
}

TEST(TickEntry, AFaultInATickDisablesThePluginForTheLifeOfTheProcess) {
  SeamedPlugin plugin;
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.on_tick_body([] { return true; });
  plugin.host.clear_lines();
  plugin.host.tick(0.016);
  EXPECT_EQ(plugin.host.lines(), (std::vector<standin::LoggedLine>{panic_line}));

  plugin.on_tick_body(nullptr);
  plugin.host.tick_steps({0.016, 0.016});
  EXPECT_EQ(plugin.tick_bodies(), 1);

  // A new init clears `disabled`, logs its start-up lines, then meets the faulted lock.
  plugin.host.clear_lines();
  EXPECT_EQ(plugin.host.init(), 8);
  EXPECT_EQ(plugin.host.lines(),
            (std::vector<standin::LoggedLine>{logged(loading_line()),
                                              logged(host::line<host::MessageId::ini_not_found>()),
                                              logged(settings_line())}));
  plugin.host.tick(0.016);
  EXPECT_EQ(plugin.tick_bodies(), 1);
  EXPECT_EQ(plugin.host.texts().size(), 3u);
}

}  // namespace
}  // namespace ravelhatch::testing
