#pragma once

// The shipped library, as a player installs it: copied into game/mods of a temporary folder,
// with its own ravelhatch.ini beside it. Its clock is the system's, as in the game.

#include <filesystem>
#include <string>
#include <string_view>

#include "standin/plugin_copy.hpp"
#include "standin/stand_in_host.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::testing {

class ShippedPluginWithItsOwnIni {
 public:
  explicit ShippedPluginWithItsOwnIni(std::string_view ini_text)
      : folder_(temp_.make_folder("game/mods")),
        library_(standin::copy_plugin_into(
            folder_, standin::path_of_utf8(standin::plugin_beside_program("ravelhatch")))) {
    standin::write_bytes(folder_ / "ravelhatch.ini", ini_text);
  }

  // The copy's path, as the stand-in host loads it.
  [[nodiscard]] std::string library() const { return standin::utf8_of(library_); }

 private:
  standin::TempFolder temp_;
  std::filesystem::path folder_;
  std::filesystem::path library_;
};

}  // namespace ravelhatch::testing
