#pragma once

// The settings for this load of the plug-in, and the watch on their file: init takes them from
// the first candidate that qualifies, and a check while the game runs reads the file again when
// its attributes changed, with the same reader, limits and warnings.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.hpp"
#include "config/settings_file.hpp"
#include "host/line.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::config {

// The places whose change starts a reload, and what their attributes said when the settings in
// force were read: every candidate up to and including the file in use, or all of them when the
// settings are the defaults. Nothing is watched when the settings say `reload = false`.
struct SettingsWatch {
  struct Place {
    std::string path;
    // None: no file there.
    std::optional<platform::FileStamp> stamp;
    // A file was there but could not be opened or read (locked by another program, no access):
    // it is read at the next check whether its stamp changed or not.
    bool unread = false;
  };
  std::vector<Place> places;
  // The place of the file whose settings are in force; none on the defaults.
  std::optional<std::size_t> in_use;
  // The warnings of the file in force, in order; none on the defaults.
  std::vector<host::Line> warnings;
  // The stamps of the places when a reload last refused a file that may be in the middle of
  // being saved (locked, empty, its size changed while it was read): such a file is tried again
  // at every check, and refused with a warning only once for the same stamps.
  std::vector<std::optional<platform::FileStamp>> refused;

  [[nodiscard]] bool watching() const { return !places.empty(); }
};

// The settings with the place they came from.
struct LoadedSettings {
  Settings settings;
  SettingsWatch watch;
};

// The settings for this load of the plug-in: the defaults, with the first qualifying candidate
// applied. Logs "config: <path>" and the file's warnings, or that no file was found.
[[nodiscard]] LoadedSettings load_settings(const std::vector<std::string>& candidates,
                                           const SettingsFiles& files = system_files());
// As above, from the candidates beside the plug-in's library file.
[[nodiscard]] LoadedSettings load_settings();

// Asks the attributes of each watched place, and does nothing more when none changed and no file
// waits to be read. On a change it reads the settings as init does, with the same reader, limits
// and warnings. Settings other than `in_force` are logged as "settings reloaded from <path>" and
// the file's warnings, and returned. Settings equal to `in_force` are not returned: the same
// file with the same warnings logs nothing (a save that changed nothing, or a file let go by
// the program that locked it); otherwise "settings read from <path>; no setting changed" and
// the warnings are logged. A file that cannot be read as settings (being written, empty,
// locked, too large, not UTF-8, a folder, gone) logs why and that the settings in force are
// kept, and returns nothing. A file before the one in use that was passed over and has not
// changed is passed over again, as at init, unless it could not be opened then. The watch then
// holds what was seen, so that the next change is the next try; settings that say
// `reload = false` end the watch.
[[nodiscard]] std::optional<Settings> reload_settings(SettingsWatch& watch,
                                                      const Settings& in_force,
                                                      const SettingsFiles& files = system_files());

}  // namespace ravelhatch::config
