#pragma once

// Settings that change while the game runs: on interval ticks, at most once every 2 s of plug-in
// time, the tick asks the file system whether the settings file changed (its attributes only; no
// game memory is read), and puts the settings of a changed file in force.

#include "config/settings.hpp"
#include "config/settings_file.hpp"
#include "config/settings_watch.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::tick {

// The least plug-in time between two checks of the settings file.
inline constexpr vocab::Seconds settings_check_spacing{2.0};

// The settings in force for the state, with what the check of their file needs.
struct SettingsInForce {
  // Built by init, replaced only by a reload of the settings file, read-only to everything else.
  config::Settings in_force;
  // Where the settings came from, for the check whether the file changed.
  config::SettingsWatch watch;
  // The plug-in clock's reading at the last check of the settings file.
  vocab::Seconds checked_at{0.0};
};

enum class SettingsCheck {
  not_due,    // too soon after the last check, or nothing is watched: nothing was asked
  unchanged,  // asked; no new settings (the file did not change, says what is in force, or
              // cannot be read now)
  reloaded,   // new settings are in force: the pass under way, if any, is to end
};

// The check of an interval tick at `plugin_clock`. New settings replace the old ones and are
// logged as at init: the settings line, or that the plug-in is disabled (and, once enabled
// again, that scanning resumes). A file saved with the settings in force changes nothing.
SettingsCheck check_settings_file(SettingsInForce& settings, vocab::Seconds plugin_clock,
                                  const config::SettingsFiles& files);

}  // namespace ravelhatch::tick
