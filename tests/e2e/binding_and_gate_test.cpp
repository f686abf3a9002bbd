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

#include "game/builds/known_builds.hpp"
#include "host/line.hpp"
#include "platform/platform.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "support/hex_text.hpp"
#include "support/logged_lines.hpp"
#include "support/plugin_with_its_own_ini.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

using Clock = std::chrono::steady_clock;
using host::MessageId;

bool has_line(const std::vector<std::string>& texts, const std::string& line) {
  return std::find(texts.begin(), texts.end(), line) != texts.end();
}

std::string verified_line(const standin::StandInGame& game) {
  return logged_text(verified_build_line(game.image_base()));
}

const std::string world_ready_start = logged_start(MessageId::world_ready);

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
  EXPECT_EQ(lines[lines.size() - 2], logged(host::line<MessageId::target_image_status>("-3")));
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
                logged(not_the_expected_build_line(game.image_base(), game::supported_build))}));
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
            logged_text(host::line<MessageId::waiting_for_world>("Some((1, 0, 0, 0, 0))")));

  game.set_gate_values({});
  interval_tick(plugin.host);  // ready since 131 s
  plugin.set_clock(135, 999'999'999);
  interval_tick(plugin.host);
  const std::vector<std::string> before = plugin.host.texts();
  EXPECT_TRUE(std::none_of(before.begin(), before.end(), [](const std::string& text) {
    return text.starts_with(world_ready_start);
  }));
  plugin.set_clock(136);
  interval_tick(plugin.host);
  // The first scan follows at once and logs the object pool after it.
  EXPECT_TRUE(
      has_line(plugin.host.texts(), logged_text(world_ready_line(platform::current_thread_id()))));
}

// Runs the host's ticks on a thread of its own, a step of `step_seconds` every 10 ms of real time,
// until stopped.
class ScriptThread {
 public:
  ScriptThread(standin::StandInHost& host, double step_seconds)
      : thread_([this, &host, step_seconds] {
          id_ = platform::current_thread_id();
          while (!stop_.load()) {
            host.tick(step_seconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

// The shipped library, on the system's clock, ticked from a script thread whose host steps run
// far ahead of real time: a quarter second of host steps, the longest step that does work, every
// 10 ms. Its start delay of 2 s, from its ravelhatch.ini, is served on the monotonic clock from
// the first interval tick that read the gate as ready, which came after `ready`: the world-ready
// line comes no sooner than 2 s of real time after it, where 2 s of host steps take about 80 ms.
// A busy machine only makes it later.
TEST(BindingAndGate, InRealTimeTheShippedPluginServesTheStartDelayOnTheSystemsClock) {
  standin::StandInGame game(standin::GameOptions{.gate = standin::GateValues::loading()});
  const InstalledPlugin shipped("ravelhatch", "start_delay_s = 2\n");
  standin::StandInHost host(shipped.library());
  LineTimes times(host);
  host.options.target_image_base = game.image_base();
  ASSERT_EQ(host.init(), 0);
  {
    ScriptThread script(host, 0.25);
    // The waits below are patience for a busy machine, not a judgement.
    ASSERT_TRUE(times.wait_for(verified_line(game), std::chrono::seconds(40)));
    game.set_gate_values({});
    const Clock::time_point ready = Clock::now();
    const auto world_ready = times.wait_for(world_ready_start, std::chrono::seconds(60));
    ASSERT_TRUE(world_ready);
    EXPECT_GE(*world_ready - ready, std::chrono::seconds(2))
        << "world ready after " << std::chrono::duration<double>(*world_ready - ready).count()
        << " s of real time";
    EXPECT_TRUE(has_line(host.texts(), logged_text(world_ready_line(script.id()))));
    EXPECT_NE(script.id(), platform::current_thread_id());
  }
  host.shutdown();
}

}  // namespace
}  // namespace ravelhatch::testing
