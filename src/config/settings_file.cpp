#include "config/settings_file.hpp"

#include <utility>

#include "config/ini_settings.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"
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

std::optional<SettingsFile> read_first_candidate(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    const std::optional<std::uint64_t> size = platform::file_size(candidate);
    if (!size || *size > max_settings_file_bytes) continue;
    std::optional<std::string> text = platform::read_file(candidate, max_settings_file_bytes);
    if (!text || !platform::is_valid_utf8(*text)) continue;
    return SettingsFile{candidate, std::move(*text)};
  }
  return std::nullopt;
}

Settings load_settings() {
  Settings settings = default_settings();
  const std::optional<SettingsFile> file =
      read_first_candidate(candidate_paths(plugin_directory(), platform::native_path_style()));
  if (!file) {
    host::log_warn("ravelhatch.ini not found beside the plugin; using defaults");
    return settings;
  }
  host::log_info(host::cat("config: ", file->path));
  for (const std::string& warning : apply_ini_text(settings, file->text)) host::log_warn(warning);
  return settings;
}

}  // namespace ravelhatch::config
