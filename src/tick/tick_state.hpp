#pragma once

// The tick's own part of the plug-in's state: where binding stands, and the clocks that say when
// to work.

#include <optional>

#include "tick/tick_phase.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::tick {

struct TickState {
  explicit TickState(vocab::MonotonicTime created_at) : last_wait_message_at(created_at) {}

  TickPhase phase = Locating{};
  // The plug-in's own clock: the sum of the sanitised steps of every tick since init. It paces
  // scans, retries and per-door messages, and never decreases.
  vocab::Seconds plugin_clock{0.0};
  // The steps summed since the last interval tick.
  vocab::Seconds interval_accumulator{0.0};
  // When the last "waiting for the world" line was logged; the moment of init to begin with.
  vocab::MonotonicTime last_wait_message_at;
  // Start of the current stretch in which the world gate reads ready.
  std::optional<vocab::MonotonicTime> world_ready_since;
  bool world_ready_logged = false;
};

}  // namespace ravelhatch::tick
