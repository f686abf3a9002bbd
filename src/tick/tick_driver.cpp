#include "tick/tick_driver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "game/block_reader.hpp"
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
// A scan over this many whole milliseconds counts as slow, and this many slow scans end all
// scanning until the next init.
constexpr std::chrono::milliseconds scan_budget{15};
constexpr std::uint32_t slow_scans_allowed = 3;

// The lines about the world gate show the values the gate was just judged by.
void report_waiting(PluginState& state, const std::optional<game::GateValues>& gate,
                    vocab::MonotonicTime now) {
  // A clock that went back since the last line measured nothing: the line comes now, and the
  // spacing counts from it, so that no jump of the clock silences it for longer.
  const std::optional<std::chrono::nanoseconds> since =
      vocab::elapsed_forward(state.last_wait_message_at, now);
  if (since && *since < wait_message_spacing) return;
  state.last_wait_message_at = now;
  host::log<MessageId::waiting_for_world>(game::gate_values_text(gate));
}

void report_world_ready_once(PluginState& state, const std::optional<game::GateValues>& gate) {
  if (state.world_ready_logged) return;
  state.world_ready_logged = true;
  host::log<MessageId::world_ready>(game::gate_values_text(gate),
                                    decimal(platform::current_thread_id()));
}

void timed_scan(PluginState& state, const game::GameBinding& binding,
                const TickEnvironment& environment, doors::Slice& slice, game::BlockReader& reads) {
  const vocab::MonotonicTime started = environment.clock.now();
  environment.scan.scan_doors(state, binding, slice, {reads, environment.memory.regions});
  // A clock that went back during the scan measured no length of it: no slow scan.
  const std::optional<std::chrono::nanoseconds> elapsed =
      vocab::elapsed_forward(started, environment.clock.now());
  if (!elapsed) return;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*elapsed);
  if (took <= scan_budget) return;

  ++state.slow_scan_count;
  host::log<MessageId::slow_scan>(decimal(took.count()), decimal(state.slow_scan_count));
  if (state.slow_scan_count < slow_scans_allowed) return;
  state.switched_off = true;
  host::log<MessageId::scan_too_slow>();
}

// A tick in the Bound phase that starts a pass (an interval tick) or goes on with one: the world
// gate, the start delay, then the scan. A world that is not ready ends the pass, and the start
// delay counts again from the next ready reading. The gate and the scan read through the call's
// block reads, and the call's slice begins before the gate is read.
void run_bound(PluginState& state, const game::GameBinding& binding,
               const TickEnvironment& environment) {
  const vocab::MonotonicTime now = environment.clock.now();
  doors::Slice slice(environment.clock, now, environment.stop);
  game::BlockReader reads(state.read_room, environment.memory.reader, environment.memory.regions);
  const std::optional<game::GateValues> gate =
      game::read_gate_values(binding.image_base(), binding.build(), reads);
  if (!game::world_is_ready(gate, binding.build())) {
    state.walk.pass.end();
    state.world_ready_since.reset();
    report_waiting(state, gate, now);
    return;
  }
  // A clock that reads before the stretch began measured nothing: the stretch begins again now,
  // so that the start delay is served once more instead of for as long as the clock went back.
  if (!state.world_ready_since || now < *state.world_ready_since) state.world_ready_since = now;
  const vocab::Seconds ready_for = now - *state.world_ready_since;
  if (vocab::Seconds(state.settings.start_delay_s) > ready_for) return;

  report_world_ready_once(state, gate);
  timed_scan(state, binding, environment, slice, reads);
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
  if (state.switched_off) return;
  const vocab::Seconds step = sanitize_step(host_step);
  state.plugin_clock += step;
  state.interval_accumulator += step;
  const bool interval_tick =
      !(vocab::Seconds(state.settings.interval_s) > state.interval_accumulator);
  // The excess over the interval is dropped.
  if (interval_tick) state.interval_accumulator = vocab::Seconds::zero();
  // A long frame (a loading screen, a hitch) does no work, and the world a pass began in may be
  // gone after it: the pass ends.
  if (step > long_frame) {
    state.walk.pass.end();
    return;
  }

  // The settings file is looked at while the plug-in binds or is bound; with `enabled = 0` that
  // is all a tick does. New settings end the pass, so that the next one uses them.
  if (interval_tick && !std::holds_alternative<Inactive>(state.phase)) {
    (void)check_settings_file(state, environment.files);
  }
  if (!state.settings.enabled) return;

  // An unfinished pass goes on at once, on any tick, once the world has been judged again.
  const bool pass_goes_on =
      std::holds_alternative<Bound>(state.phase) && state.walk.pass.under_way();
  if (!interval_tick && !pass_goes_on) return;

  if (std::holds_alternative<Inactive>(state.phase)) return;
  if (Locating* locating = std::get_if<Locating>(&state.phase)) {
    // Binding reads only pages that the regions call readable, as the scan's reads do.
    const game::PageCheckedReader checked(environment.memory.reader, environment.memory.regions);
    game::BindingStep binding =
        game::continue_binding(locating->search, environment.target_image, environment.clock,
                               {checked, environment.memory.regions}, environment.builds);
    switch (binding.outcome) {
      case game::BindingStep::Outcome::searching:
        return;
      case game::BindingStep::Outcome::inactive:
        state.phase = Inactive{};
        return;
      case game::BindingStep::Outcome::bound:
        state.phase = Bound{std::move(*binding.binding)};
        break;
    }
  }
  run_bound(state, std::get<Bound>(state.phase).binding, environment);
}

}  // namespace ravelhatch::tick
