#pragma once

// The test build of the plug-in in the stand-in host, with its seams at hand: a hook that runs
// first in every tick body (and can raise a fault there), a settable monotonic clock and a count
// of the pauses of a thread waiting for the state's lock.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "standin/stand_in_host.hpp"
#include "support/seams/test_seams.h"

namespace ravelhatch::testing {

class SeamedPlugin {
 public:
  // The test build beside the test program, or a copy of it at `library`.
  explicit SeamedPlugin(
      const std::string& library = standin::plugin_beside_program("ravelhatch-testseams"))
      : host(library) {
    on_tick_body_ = host.export_as<ravelhatch_test_on_tick_body_fn>("ravelhatch_test_on_tick_body");
    set_clock_ = host.export_as<ravelhatch_test_set_clock_fn>("ravelhatch_test_set_clock");
    clock_readings_ =
        host.export_as<ravelhatch_test_clock_readings_fn>("ravelhatch_test_clock_readings");
    lock_pauses_ = host.export_as<ravelhatch_test_lock_pauses_fn>("ravelhatch_test_lock_pauses");
    if (on_tick_body_ == nullptr || set_clock_ == nullptr || clock_readings_ == nullptr ||
        lock_pauses_ == nullptr) {
      throw std::runtime_error("ravelhatch-testseams lacks its test exports");
    }
    on_tick_body_(&run_hook, this);
  }
  ~SeamedPlugin() {
    if (!unloaded_) on_tick_body_(nullptr, nullptr);
  }
  SeamedPlugin(const SeamedPlugin&) = delete;
  SeamedPlugin& operator=(const SeamedPlugin&) = delete;

  // Called first in every tick body that passed the entry tests; returning true raises a fault.
  void on_tick_body(std::function<bool()> hook) { hook_ = std::move(hook); }
  // How many tick bodies have started.
  [[nodiscard]] int tick_bodies() const { return tick_bodies_.load(); }
  // Sets the plug-in's monotonic clock.
  void set_clock(std::int64_t seconds, std::uint32_t nanoseconds = 0) {
    set_clock_(seconds, nanoseconds);
  }
  // Sets it to a time in seconds, to the nearest nanosecond: a game's time, before each tick.
  void set_clock_seconds(double seconds) {
    const auto ns = static_cast<std::int64_t>(std::llround(seconds * 1e9));
    set_clock(ns / 1'000'000'000, static_cast<std::uint32_t>(ns % 1'000'000'000));
  }
  // How many times the plug-in has read the clock that set_clock set.
  [[nodiscard]] std::uint64_t clock_readings() const { return clock_readings_(); }
  // How many times a thread waiting for the state's lock has paused between two looks at it: a
  // count that grows while init waits for a tick.
  [[nodiscard]] std::uint64_t lock_pauses() const { return lock_pauses_(); }
  // Takes the hook away and unloads the library, as a host may once shutdown has returned
  // (StandInHost::unload); the seams may not be used afterwards.
  void unload() {
    on_tick_body_(nullptr, nullptr);
    unloaded_ = true;
    host.unload();
  }

  standin::StandInHost host;

 private:
  [[nodiscard]] static int run_hook(void* context) {
    auto* self = static_cast<SeamedPlugin*>(context);
    ++self->tick_bodies_;
    return self->hook_ && self->hook_() ? 1 : 0;
  }

  ravelhatch_test_on_tick_body_fn on_tick_body_ = nullptr;
  ravelhatch_test_set_clock_fn set_clock_ = nullptr;
  ravelhatch_test_clock_readings_fn clock_readings_ = nullptr;
  ravelhatch_test_lock_pauses_fn lock_pauses_ = nullptr;
  std::function<bool()> hook_;
  std::atomic<int> tick_bodies_{0};
  bool unloaded_ = false;
};

}  // namespace ravelhatch::testing
