#pragma once

// A plug-in folder of the simulator's own for one run, laid out as in a real install: a copy of
// the plug-in library, and the INI beside it when the run has one. It lies one level down in a
// fresh temporary folder, so that the folder above it holds no INI either. Removed with
// everything in it when the PluginFolder goes, which must be after the library was unloaded.

#include <filesystem>
#include <optional>
#include <string>

#include "standin/temp_folder.hpp"

namespace ravelhatch::sim {

class PluginFolder {
 public:
  // Throws, with the reason, when the library cannot be copied or the INI written.
  PluginFolder(const std::string& plugin_library, const std::optional<std::string>& ini_text);

  // As UTF-8.
  [[nodiscard]] const std::string& plugin_path() const { return plugin_path_; }
  // Writes `text` as the INI beside the library, as a player saves it while the game runs.
  void save_ini(const std::string& text) const;

 private:
  standin::TempFolder temporary_{"ravelhatch-sim-"};
  std::string plugin_path_;
  std::filesystem::path ini_path_;
};

}  // namespace ravelhatch::sim
