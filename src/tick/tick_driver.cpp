#include "tick/tick_driver.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/block_reader.hpp"
#include "game/world_gate.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::tick {
namespace {

using host::decimal;
using host::MessageId;

// A frame longer than this does no work.
constexpr double long_frame_seconds = 0.25;
// The waiting line comes at most this often, in whole seconds.
constexpr std::uint64_t wait_message_spacing_seconds = 30;
// A scan over this many whole milliseconds counts as slow, and this many slow scans end all
// scanning until the next init.
constexpr std::uint64_t scan_budget_ms = 15;
constexpr std::uint32_t slow_scans_allowed = 3;

// The lines about the world gate show the values the gate was just judged by.
void report_waiting(PluginState& state, const std::optional<game::GateValues>& gate,
                    platform::Instant now) {
  if (platform::elapsed_between(state.last_wait_message_at, now).whole_seconds() <
      wait_message_spacing_seconds) {
    return;
  }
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
                const TickEnvironment& environment, const game::MemoryReader& memory) {
  const game::GameMemory call_memory{memory, environment.memory.regions};
  const platform::Instant started = environment.clock.now();
  environment.scan.scan_doors(state, binding, environment.clock, call_memory);
  const std::uint64_t took_ms =
      platform::elapsed_between(started, environment.clock.now()).whole_milliseconds();
  if (took_ms <= scan_budget_ms) return;

  ++state.slow_scan_count;
  host::log<MessageId::slow_scan>(decimal(took_ms), decimal(state.slow_scan_count));
  if (state.slow_scan_count < slow_scans_allowed) return;
  state.switched_off = true;
  host::log<MessageId::scan_too_slow>();
}

// An interval tick in the Bound phase: the world gate, the start delay, then the scan, which
// starts a pass. The gate and the scan read through one block reader.
void run_bound(PluginState& state, const game::GameBinding& binding,
               const TickEnvironment& environment) {
  const game::BlockReader memory(state.read_blocks, environment.memory.reader,
                                 environment.memory.regions);
  const platform::Instant now = environment.clock.now();
  const std::optional<game::GateValues> gate =
      game::read_gate_values(binding.image_base, binding.build(), memory);
  if (!game::world_is_ready(gate, binding.build())) {
    state.world_ready_since.reset();
    report_waiting(state, gate, now);
    return;
  }
  if (!state.world_ready_since) state.world_ready_since = now;
  const double ready_for = platform::elapsed_between(*state.world_ready_since, now).in_seconds();
  if (state.settings.start_delay_s > ready_for) return;

  report_world_ready_once(state, gate);
  timed_scan(state, binding, environment, memory);
}

}  // namespace

double sanitize_step(double step_seconds) {
  if (std::isnan(step_seconds) || std::isinf(step_seconds) || std::signbit(step_seconds)) {
    return 0.0;
  }
  return std::min(step_seconds, 1.0);
}

void run_tick(PluginState& state, double step_seconds, const TickEnvironment& environment) {
  if (state.switched_off) return;
  const double step = sanitize_step(step_seconds);
  state.plugin_clock += step;
  state.interval_accumulator += step;
  const bool interval_tick = !(state.settings.interval_s > state.interval_accumulator);
  // The excess over the interval is dropped.
  if (interval_tick) state.interval_accumulator = 0.0;
  if (step > long_frame_seconds) return;

  // An unfinished pass goes on at once, on any tick: the world was judged when the pass began.
  if (Bound* bound = std::get_if<Bound>(&state.phase); bound && state.walk.pass_unfinished()) {
    const game::BlockReader memory(state.read_blocks, environment.memory.reader,
                                   environment.memory.regions);
    timed_scan(state, bound->binding, environment, memory);
    return;
  }
  if (!interval_tick) return;

  if (std::holds_alternative<Inactive>(state.phase)) return;
  if (Locating* locating = std::get_if<Locating>(&state.phase)) {
    game::BindingStep binding =
        game::continue_binding(locating->search, environment.target_image, environment.clock,
                               environment.memory, environment.builds);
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
