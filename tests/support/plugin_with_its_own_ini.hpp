#pragma once

// A copy of the real library in game/mods of a temporary folder, with its ravelhatch.ini beside
// it, so that the INI is the library's own and can be edited while the game runs: the shipped
// library as a player installs it, or the test build with its seams at hand.

#include <filesystem>
#include <string>
#include <string_view>

#include "standin/plugin_copy.hpp"
#include "standin/stand_in_host.hpp"
#include "standin/temp_folder.hpp"
#include "support/counted_files.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {

// The library `name` beside the test programs ("ravelhatch", the shipped one, or
// "ravelhatch-testseams"), copied into the folder after its INI was written there.
class InstalledPlugin {
 public:
  InstalledPlugin(const std::string& name, std::string_view ini_text)
      : folder_(temp_.make_folder("game/mods")), library_(write_ini_then_copy(name, ini_text)) {}

  // The copy's path, as the stand-in host loads it.
  [[nodiscard]] std::string library() const { return standin::utf8_of(library_); }
  [[nodiscard]] std::filesystem::path ini() const { return folder_ / "ravelhatch.ini"; }

 private:
  std::filesystem::path write_ini_then_copy(const std::string& name, std::string_view ini_text) {
    save_later(ini(), ini_text);
    return standin::copy_plugin_into(folder_,
                                     standin::path_of_utf8(standin::plugin_beside_program(name)));
  }

  standin::TempFolder temp_;
  std::filesystem::path folder_;
  std::filesystem::path library_;
};

// The test build so installed, in the stand-in host.
class PluginWithItsOwnIni {
 public:
  explicit PluginWithItsOwnIni(std::string_view ini_text)
      : installed_("ravelhatch-testseams", ini_text), plugin_(installed_.library()) {}

  SeamedPlugin& plugin() { return plugin_; }
  [[nodiscard]] std::filesystem::path ini() const { return installed_.ini(); }

 private:
  InstalledPlugin installed_;
  SeamedPlugin plugin_;
};

}  // namespace ravelhatch::testing
