/*
 * Lays out the run's plug-in folder in the constructor and keeps the INI's path, so that the same
 * file can be written again during the run.
 */
#include "plugin_folder.hpp"

#include <filesystem>

#include "config/settings_file.hpp"
#include "standin/plugin_copy.hpp"

namespace ravelhatch::sim {

namespace fs = std::filesystem;

PluginFolder::PluginFolder(const std::string& plugin_library,
                           const std::optional<std::string>& ini_text) {
  const fs::path folder = temporary_.make_folder("plugins");
  plugin_path_ =
      standin::utf8_of(standin::copy_plugin_into(folder, standin::path_of_utf8(plugin_library)));
  // Set even when the run has no INI, because save_ini may still write one later.
  ini_path_ = folder / standin::path_of_utf8(config::settings_file_name);
  if (ini_text.has_value()) standin::write_bytes(ini_path_, *ini_text);
}

void PluginFolder::save_ini(const std::string& text) const {
  standin::write_bytes(ini_path_, text);
}

}  // namespace ravelhatch::sim
