#pragma once

// The settings the plug-in will run with, read from the same INI text with the plug-in's own
// rules, so that the simulator draws the same search radius and expects what the plug-in should
// do with them.

#include <optional>
#include <string>

#include "config/settings.hpp"
#include "world.hpp"

namespace ravelhatch::sim {

// The defaults, changed by `ini_text` when the run has an INI.
[[nodiscard]] config::Settings settings_for_run(const std::optional<std::string>& ini_text);

// The plug-in looks whether its settings file changed at most this often (in seconds of its
// own clock, on an interval tick); an edit is in force at most this long and one interval after
// it was made.
inline constexpr double settings_check_spacing_seconds = 2.0;

// The settings of a run over its course: those of the run's INI, and, in a world that edits the
// INI, those of the edited file from the moment the plug-in has had time to notice the edit.
struct SettingsHistory {
  config::Settings first;
  // When the world edits the INI; none when it does not.
  std::optional<double> edited_at;
  // The settings of the edited file; the same as `first` without an edit.
  config::Settings edited;
  // How long after the edit the edited settings are in force: by then the plug-in has read the
  // file again.
  double noticed_after = settings_check_spacing_seconds;

  // The settings the plug-in should be running with at `seconds` of game time: the edited ones
  // from `noticed_after` the edit.
  [[nodiscard]] const config::Settings& in_force_at(double seconds) const {
    return edited_at && seconds >= *edited_at + noticed_after ? edited : first;
  }
  // The same history with the edited settings in force from the moment of the edit: the
  // earliest the plug-in may run with them.
  [[nodiscard]] SettingsHistory noticed_at_once() const {
    SettingsHistory at_once = *this;
    at_once.noticed_after = 0;
    return at_once;
  }
  // Those in force at the end of the run.
  [[nodiscard]] const config::Settings& last() const { return edited; }
};

// A history without an edit.
[[nodiscard]] SettingsHistory unchanged_settings(const config::Settings& settings);

// The INI text that `edit` leaves: `ini_text` with the added lines at its end.
[[nodiscard]] std::string edited_ini_text(const std::optional<std::string>& ini_text,
                                          const IniEdit& edit);

// The settings of a run of `world` with `ini_text`, through the world's edit of the INI.
[[nodiscard]] SettingsHistory settings_history(const World& world,
                                               const std::optional<std::string>& ini_text);

}  // namespace ravelhatch::sim
