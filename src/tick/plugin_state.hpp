#pragma once

#include <utility>

#include "config/settings.hpp"
#include "config/settings_watch.hpp"
#include "doors/scan_state.hpp"
#include "tick/settings_check.hpp"
#include "tick/slow_scans.hpp"
#include "tick/tick_state.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::tick {

// Everything the plug-in changes between ticks, in the parts that change it: the tick hands
// each part only to what needs it. Init builds a fresh one; the StateCell owns it, and only the
// thread that holds the StateCell's lock touches it.
struct PluginState {
  PluginState(config::LoadedSettings loaded, vocab::MonotonicTime created_at)
      : settings{std::move(loaded.settings), std::move(loaded.watch)}, tick(created_at) {}
  // Settings with no file to watch.
  PluginState(config::Settings in_force, vocab::MonotonicTime created_at)
      : PluginState(config::LoadedSettings{std::move(in_force), {}}, created_at) {}

  SettingsInForce settings;
  TickState tick;
  // The door scan's memory of the object pool, and of each door it met.
  doors::ScanState scan;
  SlowScans slow_scans;
};

}  // namespace ravelhatch::tick
