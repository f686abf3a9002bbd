#include "plugin_folder.hpp"

#include <filesystem>
#include <stdexcept>

#include "config/settings_file.hpp"
#include "platform/host_os.hpp"

namespace ravelhatch::sim {

namespace fs = std::filesystem;

PluginFolder::PluginFolder(const std::string& plugin_library,
                           const std::optional<std::string>& ini_text) {
  const fs::path folder = temporary_.make_folder("plugins");
  const fs::path library =
      folder / testing::path_of_utf8(std::string("ravelhatch") + platform::library_suffix());
  std::error_code error;
  if (!fs::copy_file(testing::path_of_utf8(plugin_library), library, error)) {
    throw std::runtime_error("cannot copy the plug-in " + plugin_library + ": " + error.message());
  }
  plugin_path_ = testing::utf8_of(library);
  if (ini_text.has_value()) {
    testing::write_bytes(folder / testing::path_of_utf8(config::settings_file_name), *ini_text);
  }
}

}  // namespace ravelhatch::sim
