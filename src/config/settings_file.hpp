#pragma once

// Finding and reading ravelhatch.ini: beside the plug-in's library file, else in the directory
// above; the first candidate that qualifies is the settings file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Why a candidate was passed over at init, or a reload keeps the settings in force.
enum class Refusal {
  not_found,      // no file there (its attributes cannot be read: none, or no access)
  too_large,      // over max_settings_file_bytes
  not_a_file,     // a directory
  unreadable,     // it cannot be opened or read: locked while being saved, or no access
  utf16,          // not UTF-8, and starts with a UTF-16 byte-order mark
  not_utf8,       // not valid UTF-8 otherwise
  gone,           // a reload finds the file in use no longer there
  empty,          // a reload finds no bytes: an editor may have cut it short to write it again
  being_written,  // a reload reads not as many bytes as the file's attributes said a moment before
};

// What became of one candidate: read, or passed over with a reason.
struct CandidateOutcome {
  std::string path;
  std::optional<SettingsFile> file;
  Refusal reason = Refusal::not_found;
  // What the file's attributes said just before it was read, when they could be read.
  std::optional<platform::FileStamp> stamp;
};

// Tries one candidate: it qualifies when it exists, is at most max_settings_file_bytes long, can
// be opened and read, and holds valid UTF-8.
[[nodiscard]] CandidateOutcome examine_candidate(const std::string& path,
                                                 const SettingsFiles& files = system_files());

// The outcome of each candidate in order, up to and including the first that qualifies.
[[nodiscard]] std::vector<CandidateOutcome> examine_candidates(
    const std::vector<std::string>& candidates, const SettingsFiles& files = system_files());

}  // namespace ravelhatch::config
