// The stand-in host's script thread: the plug-in's ticks at a steady rate on a thread of their
// own, each after the host's frame, with init and shutdown on the test's thread.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "support/eventually.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

TEST(ScriptThread, TicksRunOnTheScriptThreadEachRightAfterItsFrame) {
  SeamedPlugin plugin;
  ASSERT_EQ(plugin.host.init(), 0);
  // Guards the locals below, which the frame and tick callbacks change on the script thread and
  // the test reads on its own.
  std::mutex mutex;
  std::vector<double> frame_steps;
  std::vector<std::thread::id> tick_threads;
  int frames_before_tick = 0;
  bool each_tick_after_its_frame = true;
  plugin.on_tick_body([&] {
    std::lock_guard guard(mutex);
    tick_threads.push_back(std::this_thread::get_id());
    // The tick is added to the list before the comparison, so at the third tick both counts must
    // be 3. A tick without its frame, or two frames in a row, makes them differ, and the `&&`
    // keeps that failure through later ticks.
    each_tick_after_its_frame =
        each_tick_after_its_frame && frames_before_tick == static_cast<int>(tick_threads.size());
    return false;
  });
  plugin.host.start_script_thread(240, [&](double step) {
    std::lock_guard guard(mutex);
    frame_steps.push_back(step);
    ++frames_before_tick;
  });
  ASSERT_TRUE(eventually([&] { return plugin.tick_bodies() >= 5; }));
  // The thread is stopped before the count is taken and before shutdown, so the count is final and
  // can be compared with the number of frames, and again at the end.
  plugin.host.stop_script_thread();
  const int ticks_when_stopped = plugin.tick_bodies();
  plugin.host.shutdown();

  std::lock_guard guard(mutex);
  EXPECT_TRUE(each_tick_after_its_frame);
  EXPECT_EQ(static_cast<int>(frame_steps.size()), ticks_when_stopped);
  for (const double step : frame_steps) EXPECT_GT(step, 0.0);
  for (const std::thread::id id : tick_threads) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(plugin.tick_bodies(), ticks_when_stopped) << "no tick after the thread stopped";
}

TEST(ScriptThread, LinesCarryTheHostsTimeOfArrival) {
  SeamedPlugin plugin;
  const double before = plugin.host.clock_seconds();
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.shutdown();
  const double after = plugin.host.clock_seconds();
  const std::vector<standin::LoggedLine> lines = plugin.host.lines();
  // Without this minimum the loop below could pass without checking a line.
  ASSERT_GE(lines.size(), 2u);
  double previous = before;
  for (const standin::LoggedLine& line : lines) {
    // Each time is compared with the one before it, starting from the clock reading before init;
    // equal times are allowed.
    EXPECT_GE(line.host_seconds, previous) << line.text;
    previous = line.host_seconds;
  }
  EXPECT_LE(previous, after);
}

TEST(ScriptThread, StoppingAHostWithoutAScriptThreadDoesNothing) {
  SeamedPlugin plugin;
  plugin.host.stop_script_thread();
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.start_script_thread(60);
  // A second start is refused while the first thread is running. The two stops that follow show
  // that stopping again is harmless.
  EXPECT_THROW(plugin.host.start_script_thread(60), std::logic_error);
  plugin.host.stop_script_thread();
  plugin.host.stop_script_thread();
}

}  // namespace
}  // namespace ravelhatch::testing
