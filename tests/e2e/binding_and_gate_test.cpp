// Binding the game and waiting for its world, end to end: the real plug-in library in the
// stand-in host, in a process that holds the stand-in game.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/log_format.hpp"
#include "platform/platform.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

using Clock = std::chrono::steady_clock;

bool has_line(const std::vector<std::string>& texts, const std::string& line) {
  return std::find(texts.begin(), texts.end(), line) != texts.end();
}

std::string verified_line(const standin::StandInGame& game) {
  return "[ravelhatch] verified game build; image base " + host::hex(game.image_base()) + "; ready";
}

// Four steps of 0.25 s: one interval tick of the default one-second interval.
void interval_tick(standin::StandInHost& host) { host.tick_steps({0.25, 0.25, 0.25, 0.25}); }

// The image scan goes on in steps of bounded time, one per interval tick: on a busy machine (and
// under Wine 8, where every read is a round trip to the wineserver) it can take more than one.
void interval_ticks_until(standin::StandInHost& host, const std::string& line) {
  for (int ticks = 0; ticks < 200 && !has_line(host.texts(), line); ++ticks) interval_tick(host);
}

TEST(BindingAndGate, TheHostsImageIsVerifiedOnTheFirstIntervalTick) {
  standin::StandInGame game;
  SeamedPlugin plugin;
  plugin.host.options.target_image_base = game.image_base();
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.tick_steps({0.25, 0.25, 0.25});
  EXPECT_EQ(plugin.host.target_image_calls(), 0);
  plugin.host.tick(0.25);
  EXPECT_EQ(plugin.host.target_image_calls(), 1);
  EXPECT_EQ(plugin.host.texts().back(), verified_line(game));
  interval_tick(plugin.host);
  EXPECT_EQ(plugin.host.target_image_calls(), 1) << "binding happens once per state";
}

TEST(BindingAndGate, WithoutTheHostsHelpTheScanFindsTheImage) {
  standin::StandInGame game;
  SeamedPlugin plugin;
  plugin.host.options.abi_minor = 1;  // target_image only exists from ABI minor 2 on
  ASSERT_EQ(plugin.host.init(), 0);
  interval_ticks_until(plugin.host, verified_line(game));
  EXPECT_EQ(plugin.host.target_image_calls(), 0);
  EXPECT_EQ(plugin.host.texts().back(), verified_line(game));
}

TEST(BindingAndGate, AFailingHostLookupIsReportedAndTheScanTakesOver) {
  standin::StandInGame game;
  SeamedPlugin plugin;
  plugin.host.options.target_image_status = -3;
  ASSERT_EQ(plugin.host.init(), 0);
  interval_ticks_until(plugin.host, verified_line(game));
  EXPECT_EQ(plugin.host.target_image_calls(), 1) << "the host is asked once; the scan goes on";
  const std::vector<standin::LoggedLine> lines = plugin.host.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(
      lines[lines.size() - 2],
      (standin::LoggedLine{3,
                           "[ravelhatch] host target_image returned status -3; scanning for the "
                           "image"}));
  EXPECT_EQ(lines.back().text, verified_line(game));
}

TEST(BindingAndGate, AnotherBuildLeavesThePluginInactiveWithItsReason) {
  standin::StandInGame game;
  game.image().set_size_of_image(0x0B06E000);
  SeamedPlugin plugin;
  plugin.host.options.target_image_base = game.image_base();
  ASSERT_EQ(plugin.host.init(), 0);
  plugin.host.clear_lines();
  for (int n = 0; n < 5; ++n) interval_tick(plugin.host);
  EXPECT_EQ(plugin.host.lines(),
            (std::vector<standin::LoggedLine>{
                {4, "[ravelhatch] module at " + host::hex(game.image_base()) +
                        " is not the expected build (need SizeOfImage 184995840 and "
                        "TimeDateStamp 0x6af783d4); plugin stays inactive"}}));
  EXPECT_TRUE(game.calls().empty()) << "no game function is called on another build";
}

TEST(BindingAndGate, TheStartDelayIsServedOnThePluginsMonotonicClock) {
  standin::StandInGame game(standin::GameOptions{.gate = standin::GateValues::loading()});
  SeamedPlugin plugin;
  plugin.set_clock(100);
  plugin.host.options.target_image_base = game.image_base();
  ASSERT_EQ(plugin.host.init(), 0);
  interval_tick(plugin.host);
  ASSERT_EQ(plugin.host.texts().back(), verified_line(game));

  plugin.set_clock(131);  // 31 s after init: the waiting line is due
  interval_tick(plugin.host);
  EXPECT_EQ(plugin.host.texts().back(),
            "[ravelhatch] waiting for the world to finish loading (gate values Some((1, 0, 0, 0, "
            "0)))");

  game.set_gate_values({});
  interval_tick(plugin.host);  // ready since 131 s
  plugin.set_clock(135, 999'999'999);
  interval_tick(plugin.host);
  const std::vector<std::string> before = plugin.host.texts();
  EXPECT_TRUE(std::none_of(before.begin(), before.end(), [](const std::string& text) {
    return text.starts_with("[ravelhatch] world ready");
  }));
  plugin.set_clock(136);
  interval_tick(plugin.host);
  // The first scan follows at once and logs the object pool after it.
  EXPECT_TRUE(has_line(plugin.host.texts(),
                       "[ravelhatch] world ready (gate values Some((0, 1, 0, 0, 0))); tick "
                       "thread id " +
                           host::decimal(platform::current_thread_id())));
}

// Runs the host's ticks on a thread of its own, at about 50 steps a second of real time, until
// stopped.
class ScriptThread {
 public:
  explicit ScriptThread(standin::StandInHost& host)
      : thread_([this, &host] {
          id_ = platform::current_thread_id();
          while (!stop_.load()) {
            host.tick(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~ScriptThread() {
    stop_.store(true);
    thread_.join();
  }
  std::uint64_t id() const { return id_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> id_{0};
  std::thread thread_;
};

// Remembers when each line arrived, on the host's clock.
class LineTimes {
 public:
  explicit LineTimes(standin::StandInHost& host) {
    host.on_line([this](const standin::LoggedLine& line) {
      std::lock_guard guard(mutex_);
      arrivals_.push_back({line.text, Clock::now()});
      arrived_.notify_all();
    });
  }
  // When the first line starting with `prefix` arrived; waits up to `patience` for it.
  std::optional<Clock::time_point> wait_for(const std::string& prefix,
                                            std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    std::optional<Clock::time_point> found;
    arrived_.wait_for(lock, patience, [&] {
      for (const auto& [text, at] : arrivals_) {
        if (text.starts_with(prefix)) found = at;
      }
      return found.has_value();
    });
    return found;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::string, Clock::time_point>> arrivals_;
};

TEST(BindingAndGate, InRealTimeTheShippedPluginWaitsForTheWorldThenTheStartDelay) {
  standin::StandInGame game(standin::GameOptions{.gate = standin::GateValues::loading()});
  standin::StandInHost host;
  LineTimes times(host);
  host.options.target_image_base = game.image_base();
  ASSERT_EQ(host.init(), 0);
  {
    ScriptThread script(host);
    // The waits below are patience for a busy machine, not a judgement: a pass takes seconds.
    ASSERT_TRUE(times.wait_for(verified_line(game), std::chrono::seconds(40)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    game.set_gate_values({});
    const Clock::time_point ready = Clock::now();
    const auto world_ready = times.wait_for("[ravelhatch] world ready", std::chrono::seconds(60));
    ASSERT_TRUE(world_ready);
    // The default start delay is 5 s of the plug-in's monotonic clock, counted from the first
    // interval tick that read the gate as ready, which came after `ready`.
    EXPECT_GE(*world_ready - ready, std::chrono::seconds(5));
    EXPECT_TRUE(has_line(host.texts(),
                         "[ravelhatch] world ready (gate values Some((0, 1, 0, 0, 0))); tick "
                         "thread id " +
                             host::decimal(script.id())));
    EXPECT_NE(script.id(), platform::current_thread_id());
  }
  host.shutdown();
}

}  // namespace
}  // namespace ravelhatch::testing
