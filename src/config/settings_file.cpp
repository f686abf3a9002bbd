#include "config/settings_file.hpp"

#include <utility>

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

class SystemFiles final : public SettingsFiles {
 public:
  std::optional<platform::FileStamp> stamp(const std::string& path) const override {
    return platform::file_stamp(path);
  }
  std::optional<std::string> read(const std::string& path, std::uint64_t max_bytes) const override {
    return platform::read_file(path, max_bytes);
  }
  bool is_directory(const std::string& path) const override { return platform::is_directory(path); }
};

bool starts_with_utf16_byte_order_mark(std::string_view text) {
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
}

}  // namespace

const SettingsFiles& system_files() {
  static const SystemFiles files;
  return files;
}

CandidateOutcome examine_candidate(const std::string& path, const SettingsFiles& files) {
  CandidateOutcome outcome{path, std::nullopt, Refusal::not_found, files.stamp(path)};
  if (!outcome.stamp) return outcome;
  if (outcome.stamp->size > max_settings_file_bytes) {
    outcome.reason = Refusal::too_large;
    return outcome;
  }
  std::optional<std::string> text = files.read(path, max_settings_file_bytes);
  if (!text) {
    // Asked only to name the reason: a directory fails to open or read like any other.
    outcome.reason = files.is_directory(path) ? Refusal::not_a_file : Refusal::unreadable;
    return outcome;
  }
  if (!platform::is_valid_utf8(*text)) {
    outcome.reason = starts_with_utf16_byte_order_mark(*text) ? Refusal::utf16 : Refusal::not_utf8;
    return outcome;
  }
  outcome.file = SettingsFile{path, std::move(*text)};
  return outcome;
}

std::vector<CandidateOutcome> examine_candidates(const std::vector<std::string>& candidates,
                                                 const SettingsFiles& files) {
  std::vector<CandidateOutcome> outcomes;
  for (const std::string& candidate : candidates) {
    outcomes.push_back(examine_candidate(candidate, files));
    if (outcomes.back().file) break;
  }
  return outcomes;
}

}  // namespace ravelhatch::config
