#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "config/settings.hpp"
#include "config/settings_file.hpp"
#include "doors/scan_state.hpp"
#include "tick/tick_phase.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::tick {

// Everything the plug-in changes between ticks. Init builds a fresh one; the StateCell owns it,
// and only the thread that holds the StateCell's lock touches it.
struct PluginState {
  PluginState(config::LoadedSettings loaded, vocab::MonotonicTime created_at)
      : settings(std::move(loaded.settings)),
        settings_watch(std::move(loaded.watch)),
        last_wait_message_at(created_at) {}
  // Settings with no file to watch.
  PluginState(config::Settings in_force, vocab::MonotonicTime created_at)
      : PluginState(config::LoadedSettings{std::move(in_force), {}}, created_at) {}

  // The configuration in force for this state: built by init, replaced only by a reload of the
  // settings file, read-only to everything else.
  config::Settings settings;
  // Where the settings came from, for the check whether the file changed.
  config::SettingsWatch settings_watch;
  // The plug-in clock's reading at the last check of the settings file.
  vocab::Seconds settings_checked_at{0.0};

  TickPhase phase = Locating{};
  // The steps summed since the last interval tick.
  vocab::Seconds interval_accumulator{0.0};
  // The plug-in's own clock: the sum of the sanitised steps of every tick since init. It paces
  // scans, retries and per-door messages, and never decreases.
  vocab::Seconds plugin_clock{0.0};
  // When the last "waiting for the world" line was logged; the moment of init to begin with.
  vocab::MonotonicTime last_wait_message_at;
  // Start of the current stretch in which the world gate reads ready.
  std::optional<vocab::MonotonicTime> world_ready_since;
  bool world_ready_logged = false;
  // Scans over budget; never lowered within a state.
  std::uint32_t slow_scan_count = 0;
  // Set by the slow-scan limit: this state does nothing more. It belongs to the state alone, so
  // that a state's last scan cannot end the session of a state installed after it.
  bool switched_off = false;

  // The door scan's memory of the object pool, and of each door it met.
  doors::ScanState scan;
};

}  // namespace ravelhatch::tick
