#pragma once

// Finding and reading ravelhatch.ini: beside the plug-in's library file, else in the directory
// above; the first candidate that qualifies is read and applied to the defaults.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.hpp"
#include "host/line.hpp"
#include "platform/path_rules.hpp"
#include "platform/platform.hpp"

namespace ravelhatch::config {

inline constexpr std::string_view settings_file_name = "ravelhatch.ini";
// A larger file is passed over; a file of exactly this size is read.
inline constexpr std::uint64_t max_settings_file_bytes = 65536;

// The directory that holds the plug-in's library file, found from an address inside the
// plug-in's code; nothing when it cannot be found.
[[nodiscard]] std::optional<std::string> plugin_directory();

// The files to try, in order: ravelhatch.ini in the plug-in directory, then in its parent when
// it has one (a drive's root has none). Empty without a plug-in directory.
[[nodiscard]] std::vector<std::string> candidate_paths(const std::optional<std::string>& directory,
                                                       platform::PathStyle style);

// What finding and reading the settings file asks of the file system: the system's own in the
// plug-in; a test's may count the questions.
class SettingsFiles {
 public:
  virtual ~SettingsFiles() = default;
  [[nodiscard]] virtual std::optional<platform::FileStamp> stamp(const std::string& path) const = 0;
  [[nodiscard]] virtual std::optional<std::string> read(const std::string& path,
                                                        std::uint64_t max_bytes) const = 0;
  [[nodiscard]] virtual bool is_directory(const std::string& path) const = 0;
};

// The operating system's files (platform::file_stamp, read_file, is_directory).
[[nodiscard]] const SettingsFiles& system_files();

// A settings file that qualified: its path as tried and its whole text.
struct SettingsFile {
  std::string path;
  std::string text;
};

// Why a candidate was passed over.
enum class PassOver {
  not_found,   // the file's attributes cannot be read: no such file, or no access
  too_large,   // over max_settings_file_bytes
  not_a_file,  // a directory
  unreadable,  // it cannot be opened or read
  utf16,       // not UTF-8, and starts with a UTF-16 byte-order mark
  not_utf8,    // not valid UTF-8 otherwise
};

// What became of one candidate: read, or passed over with a reason.
struct CandidateOutcome {
  std::string path;
  std::optional<SettingsFile> file;
  PassOver reason = PassOver::not_found;
  // What the file's attributes said just before it was read, when they could be read.
  std::optional<platform::FileStamp> stamp;
};

// Tries one candidate as read_first_candidate does.
[[nodiscard]] CandidateOutcome examine_candidate(const std::string& path,
                                                 const SettingsFiles& files = system_files());

// The outcome of each candidate in order, up to and including the first that qualifies.
[[nodiscard]] std::vector<CandidateOutcome> examine_candidates(
    const std::vector<std::string>& candidates, const SettingsFiles& files = system_files());

// The first candidate that exists, is at most max_settings_file_bytes long, can be opened and
// read, and holds valid UTF-8; nothing when none qualifies. Passing over a candidate is silent.
[[nodiscard]] std::optional<SettingsFile> read_first_candidate(
    const std::vector<std::string>& candidates);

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
