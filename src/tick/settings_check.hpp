#pragma once

// Settings that change while the game runs: on interval ticks, at most once every 2 s of plug-in
// time, the tick asks the file system whether the settings file changed (its attributes only; no
// game memory is read), and puts the settings of a changed file in force.

#include "config/settings_file.hpp"
#include "tick/plugin_state.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::tick {

// The least plug-in time between two checks of the settings file.
inline constexpr vocab::Seconds settings_check_spacing{2.0};

enum class SettingsCheck {
  not_due,    // too soon after the last check, or nothing is watched: nothing was asked
  unchanged,  // asked; no new settings (the file did not change, says what is in force, or
              // cannot be read now)
  reloaded,   // new settings are in force and the unfinished pass, if any, has ended
};

// The check of an interval tick. New settings replace the old ones and are logged as at init: the
// settings line, or that the plug-in is disabled (and, once enabled again, that scanning
// resumes). Everything else of the state stays: the binding, the door records and attempt times,
// the slow-scan count; a pass that was under way ends, so that the next pass runs on the new
// settings from its first slot. A file saved with the settings in force changes nothing: the
// pass goes on.
SettingsCheck check_settings_file(PluginState& state, const config::SettingsFiles& files);

}  // namespace ravelhatch::tick
