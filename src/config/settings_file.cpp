#include "config/settings_file.hpp"

#include <utility>

#include "config/ini_settings.hpp"
#include "host/log.hpp"
#include "platform/platform.hpp"
#include "platform/unicode.hpp"

namespace ravelhatch::config {

std::optional<std::string> plugin_directory() {
  const std::optional<std::string> library = platform::own_module_path();
  if (!library) return std::nullopt;
  return platform::parent_path(*library, platform::native_path_style());
}

std::vector<std::string> candidate_paths(const std::optional<std::string>& directory,
                                         platform::PathStyle style) {
  std::vector<std::string> candidates;
  if (!directory) return candidates;
  candidates.push_back(platform::joined_path(*directory, settings_file_name, style));
  if (const std::optional<std::string> above = platform::parent_path(*directory, style)) {
    candidates.push_back(platform::joined_path(*above, settings_file_name, style));
  }
  return candidates;
}

namespace {

bool starts_with_utf16_byte_order_mark(std::string_view text) {
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
}

}  // namespace

CandidateOutcome examine_candidate(const std::string& path) {
  CandidateOutcome outcome{path, std::nullopt, PassOver::not_found, platform::file_size(path)};
  if (!outcome.size) return outcome;
  if (*outcome.size > max_settings_file_bytes) {
    outcome.reason = PassOver::too_large;
    return outcome;
  }
  std::optional<std::string> text = platform::read_file(path, max_settings_file_bytes);
  if (!text) {
    // Asked only to name the reason: a directory fails to open or read like any other.
    outcome.reason = platform::is_directory(path) ? PassOver::not_a_file : PassOver::unreadable;
    return outcome;
  }
  if (!platform::is_valid_utf8(*text)) {
    outcome.reason =
        starts_with_utf16_byte_order_mark(*text) ? PassOver::utf16 : PassOver::not_utf8;
    return outcome;
  }
  outcome.file = SettingsFile{path, std::move(*text)};
  return outcome;
}

std::vector<CandidateOutcome> examine_candidates(const std::vector<std::string>& candidates) {
  std::vector<CandidateOutcome> outcomes;
  for (const std::string& candidate : candidates) {
    outcomes.push_back(examine_candidate(candidate));
    if (outcomes.back().file) break;
  }
  return outcomes;
}

std::optional<SettingsFile> read_first_candidate(const std::vector<std::string>& candidates) {
  std::vector<CandidateOutcome> outcomes = examine_candidates(candidates);
  if (outcomes.empty() || !outcomes.back().file) return std::nullopt;
  return std::move(outcomes.back().file);
}

Settings load_settings() {
  Settings settings = default_settings();
  const std::optional<SettingsFile> file =
      read_first_candidate(candidate_paths(plugin_directory(), platform::native_path_style()));
  if (!file) {
    host::log<host::MessageId::ini_not_found>();
    return settings;
  }
  host::log<host::MessageId::config_file>(file->path);
  for (const host::Line& warning : apply_ini_text(settings, file->text)) host::log(warning);
  return settings;
}

}  // namespace ravelhatch::config
