#pragma once

// The test build of the real library copied into game/mods of a temporary folder, with its
// ravelhatch.ini beside it, so that the INI is the library's own and can be edited while the
// game runs.

#include <filesystem>
#include <string_view>

#include "standin/plugin_copy.hpp"
#include "standin/temp_folder.hpp"
#include "support/counted_files.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {

class PluginWithItsOwnIni {
 public:
  explicit PluginWithItsOwnIni(std::string_view ini_text)
      : folder_(temp_.make_folder("game/mods")),
        library_(write_ini_then_copy(ini_text)),
        plugin_(standin::utf8_of(library_)) {}

  SeamedPlugin& plugin() { return plugin_; }
  [[nodiscard]] std::filesystem::path ini() const { return folder_ / "ravelhatch.ini"; }

 private:
  std::filesystem::path write_ini_then_copy(std::string_view ini_text) {
    save_later(folder_ / "ravelhatch.ini", ini_text);
    return standin::copy_plugin_into(
        folder_, standin::path_of_utf8(standin::plugin_beside_program("ravelhatch-testseams")));
  }

  standin::TempFolder temp_;
  std::filesystem::path folder_;
  std::filesystem::path library_;
  SeamedPlugin plugin_;
};

}  // namespace ravelhatch::testing
