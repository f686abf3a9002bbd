#include "tick/tick_driver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "doors/scan_call.hpp"
#include "game/world_gate.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"
#include "tick/settings_check.hpp"

namespace ravelhatch::tick {
namespace {

using host::decimal;
using host::MessageId;

// A frame longer than this does no work.
constexpr vocab::Seconds long_frame{0.25};
// A longer step counts as this long.
constexpr vocab::Seconds longest_step{1.0};
// The waiting line comes at most this often.
constexpr std::chrono::seconds wait_message_spacing{30};

// The lines about the world gate show the values the gate was just judged by.
void report_waiting(TickState& tick, const std::optional<game::GateValues>& gate,
                    vocab::MonotonicTime now) {
  // A clock that went back since the last line measured nothing: the line comes now, and the
  // spacing counts from it, so that no jump of the clock silences it for longer.
  const std::optional<std::chrono::nanoseconds> since =
      vocab::elapsed_forward(tick.last_wait_message_at, now);
  if (since && *since < wait_message_spacing) return;
  tick.last_wait_message_at = now;
  host::log<MessageId::waiting_for_world>(game::gate_values_text(gate));
}

void report_world_ready_once(TickState& tick, const std::optional<game::GateValues>& gate) {
  if (tick.world_ready_logged) return;
  tick.world_ready_logged = true;
  host::log<MessageId::world_ready>(game::gate_values_text(gate),
                                    decimal(platform::current_thread_id()));
}

// Whether the world the gate just read may be scanned now: it is ready, and has been for the
// start delay. A world that is not ready makes the start delay count again from the next ready
// reading.
bool world_may_be_scanned(TickState& tick, const doors::WorldReading& world,
                          vocab::MonotonicTime now, vocab::Seconds start_delay) {
  if (!world.ready) {
    tick.world_ready_since.reset();
    report_waiting(tick, world.gate, now);
    return false;
  }
  // A clock that reads before the stretch began measured nothing: the stretch begins again now,
  // so that the start delay is served once more instead of for as long as the clock went back.
  if (!tick.world_ready_since || now < *tick.world_ready_since) tick.world_ready_since = now;
  const vocab::Seconds ready_for = now - *tick.world_ready_since;
  if (start_delay > ready_for) return false;
  report_world_ready_once(tick, world.gate);
  return true;
}

// A tick in the Bound phase that starts a pass (an interval tick) or goes on with one: the world
// gate, the start delay, then the timed scan. The gate and the scan read through the call's
// reads, and the call's slice begins before the gate is read.
void run_bound(PluginState& state, const game::GameBinding& binding,
               const TickEnvironment& environment) {
  const vocab::MonotonicTime now = environment.clock.now();
  doors::ScanCall call(state.scan, environment.memory, environment.clock, now, environment.stop);
  const config::Settings& settings = state.settings.in_force;
  if (!world_may_be_scanned(state.tick, call.judge_world(binding), now,
                            vocab::Seconds(settings.start_delay_s))) {
    return;
  }
  const vocab::MonotonicTime began = environment.clock.now();
  call.scan(settings, binding, state.tick.plugin_clock);
  state.slow_scans.judge(began, environment.clock.now());
}

// On interval ticks while the plug-in binds or is bound. New settings end the pass under way,
// so that the next one runs on them from the pool's first slot; everything else stays (the
// binding, the door records and attempt times, the slow-scan count). A file saved with the
// settings in force changes nothing: the pass goes on.
void check_settings(PluginState& state, const config::SettingsFiles& files) {
  if (check_settings_file(state.settings, state.tick.plugin_clock, files) ==
      SettingsCheck::reloaded) {
    state.scan.end_pass();
  }
}

}  // namespace

vocab::Seconds sanitize_step(vocab::Seconds step) {
  const double seconds = step.count();
  if (std::isnan(seconds) || std::isinf(seconds) || std::signbit(seconds)) {
    return vocab::Seconds::zero();
  }
  return std::min(step, longest_step);
}

void run_tick(PluginState& state, vocab::Seconds host_step, const TickEnvironment& environment) {
  if (state.slow_scans.switched_off) return;
  TickState& tick = state.tick;
  const vocab::Seconds step = sanitize_step(host_step);
  tick.plugin_clock += step;
  tick.interval_accumulator += step;
  const bool interval_tick =
      !(vocab::Seconds(state.settings.in_force.interval_s) > tick.interval_accumulator);
  // The excess over the interval is dropped.
  if (interval_tick) tick.interval_accumulator = vocab::Seconds::zero();
  // A long frame (a loading screen, a hitch) does no work, and the world a pass began in may be
  // gone after it: the pass ends.
  if (step > long_frame) {
    state.scan.end_pass();
    return;
  }

  // The settings file is looked at while the plug-in binds or is bound; with `enabled = 0` that
  // is all a tick does.
  if (interval_tick && !std::holds_alternative<Inactive>(tick.phase)) {
    check_settings(state, environment.files);
  }
  if (!state.settings.in_force.enabled) return;

  // An unfinished pass goes on at once, on any tick, once the world has been judged again.
  const bool pass_goes_on =
      std::holds_alternative<Bound>(tick.phase) && state.scan.pass_under_way();
  if (!interval_tick && !pass_goes_on) return;

  if (std::holds_alternative<Inactive>(tick.phase)) return;
  if (Locating* locating = std::get_if<Locating>(&tick.phase)) {
    // Binding reads only pages that the regions call readable, as the scan's reads do.
    const game::PageCheckedReader checked(environment.memory.reader, environment.memory.regions);
    game::BindingStep binding =
        game::continue_binding(locating->search, environment.target_image, environment.clock,
                               {checked, environment.memory.regions}, environment.builds);
    switch (binding.outcome) {
      case game::BindingStep::Outcome::searching:
        return;
      case game::BindingStep::Outcome::inactive:
        tick.phase = Inactive{};
        return;
      case game::BindingStep::Outcome::bound:
        tick.phase = Bound{std::move(*binding.binding)};
        break;
    }
  }
  run_bound(state, std::get<Bound>(tick.phase).binding, environment);
}

}  // namespace ravelhatch::tick
