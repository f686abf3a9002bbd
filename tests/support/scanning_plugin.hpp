#pragma once

// The test build of the plug-in in a plug-in folder of its own, bound to the stand-in game from
// its first tick: its settings make every tick of 0.25 s an interval tick, with no start delay,
// and try a shut door again every other scan. Its doors stay shut however often they are tried,
// so every scan calls the game for each of them, and every other scan opens them anew.

#include <cstdint>
#include <filesystem>
#include <string>

#include "standin/plugin_copy.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/temp_folder.hpp"
#include "support/seamed_plugin.hpp"
#include "support/stuck_door.hpp"

namespace ravelhatch::testing {

class ScanningPlugin {
 public:
  // A step of the host that is an interval tick of these settings.
  static constexpr double step = 0.25;

  explicit ScanningPlugin(int doors = 1) {
    for (int door = 0; door < doors; ++door) {
      game.add_entity(stuck_door_at(1.0f + static_cast<float>(door)));
    }
    plugin.host.options.target_image_base = game.image_base();
  }

  standin::TempFolder temp;
  const std::filesystem::path library = library_in_folder(temp);
  standin::StandInGame game;
  SeamedPlugin plugin{standin::utf8_of(library)};

 private:
  static std::filesystem::path library_in_folder(const standin::TempFolder& temp) {
    const std::filesystem::path folder = temp.make_folder("mods");
    standin::write_bytes(folder / "ravelhatch.ini",
                         "start_delay_s = 0\ninterval_ms = 250\nretry_secs = 0.5\n");
    return standin::copy_plugin_into(
        folder, standin::path_of_utf8(standin::plugin_beside_program("ravelhatch-testseams")));
  }
};

}  // namespace ravelhatch::testing
