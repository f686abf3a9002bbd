#pragma once

// Finding and reading ravelhatch.ini: beside the plug-in's library file, else in the directory
// above; the first candidate that qualifies is read and applied to the defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.hpp"
#include "platform/path_rules.hpp"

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
  // The size of the file, when its attributes could be read.
  std::optional<std::uint64_t> size;
};

// Tries one candidate as read_first_candidate does.
[[nodiscard]] CandidateOutcome examine_candidate(const std::string& path);

// The outcome of each candidate in order, up to and including the first that qualifies.
[[nodiscard]] std::vector<CandidateOutcome> examine_candidates(
    const std::vector<std::string>& candidates);

// The first candidate that exists, is at most max_settings_file_bytes long, can be opened and
// read, and holds valid UTF-8; nothing when none qualifies. Passing over a candidate is silent.
[[nodiscard]] std::optional<SettingsFile> read_first_candidate(
    const std::vector<std::string>& candidates);

// The settings for this load of the plug-in: the defaults, with the first qualifying candidate
// applied. Logs "config: <path>" and the file's warnings, or that no file was found.
[[nodiscard]] Settings load_settings();

}  // namespace ravelhatch::config
