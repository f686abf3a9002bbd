// An edited ravelhatch.ini taking effect in a running game, end to end: a copy of the test build
// of the real library in a plug-in folder of its own, the stand-in game, and the INI beside the
// library edited between ticks, with no new init.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "standin/plugin_copy.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/temp_folder.hpp"
#include "support/counted_files.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

namespace fs = std::filesystem;

std::string hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

standin::EntitySpec door_at(float x, standin::DoorSpec door = {}) {
  return standin::EntitySpec{.position = standin::CellPosition::at(x, 0, 0),
                             .model_id = 1,
                             .direct_hash = 0x88f8e77793317ce0,
                             .model_hash = 0x88f8e77793317ce0,
                             .door = door};
}

// The test build copied into game/mods of a temporary folder, with its INI beside it.
class PluginWithItsOwnIni {
 public:
  explicit PluginWithItsOwnIni(std::string_view ini_text)
      : folder_(temp_.make_folder("game/mods")),
        library_(write_ini_then_copy(ini_text)),
        plugin_(standin::utf8_of(library_)) {}

  SeamedPlugin& plugin() { return plugin_; }
  fs::path ini() const { return folder_ / "ravelhatch.ini"; }

 private:
  fs::path write_ini_then_copy(std::string_view ini_text) {
    save_later(folder_ / "ravelhatch.ini", ini_text);
    return standin::copy_plugin_into(
        folder_, standin::path_of_utf8(standin::plugin_beside_program("ravelhatch-testseams")));
  }

  standin::TempFolder temp_;
  fs::path folder_;
  fs::path library_;
  SeamedPlugin plugin_;
};

// A door 8 units away, outside a radius of 5: the file widened to 10 while the game runs gets it
// opened within a few seconds of plug-in time, with one init; a file then replaced by one that is
// not UTF-8 keeps radius 10, shown by the next attempt at a stuck door 9 units away.
TEST(SettingsChange, AWiderRadiusIsTakenWithoutANewInitAndABrokenFileKeepsIt) {
  standin::StandInGame game;
  const std::uint32_t near = game.add_entity(door_at(8.0f));
  const std::uint32_t stuck = game.add_entity(door_at(
      -9.0f, standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 100}}));
  PluginWithItsOwnIni installed("start_delay_s = 0\nradius = 5\n");
  SeamedPlugin& plugin = installed.plugin();
  plugin.host.options.target_image_base = game.image_base();
  plugin.set_clock(100);
  ASSERT_EQ(plugin.host.init(), 0);
  // Each second of host steps is one interval.
  const auto run_seconds = [&plugin](int seconds) {
    for (int n = 0; n < seconds * 4; ++n) plugin.host.tick(0.25);
  };
  const auto logged = [&plugin](const std::string& line) {
    const std::vector<std::string> texts = plugin.host.texts();
    return std::count(texts.begin(), texts.end(), "[ravelhatch] " + line);
  };

  run_seconds(5);
  EXPECT_EQ(game.open_requests(near), 0);
  EXPECT_EQ(game.open_requests(stuck), 0);

  save_later(installed.ini(), "start_delay_s = 0\nradius = 10\n");
  int seconds_after_edit = 0;
  while (game.open_requests(near) == 0 && seconds_after_edit < 10) {
    run_seconds(1);
    ++seconds_after_edit;
  }
  EXPECT_EQ(game.open_requests(near), 1);
  // The next check comes at most 2 s after the edit, on an interval tick; its scan opens it.
  EXPECT_LE(seconds_after_edit, 3);
  EXPECT_EQ(logged("settings reloaded from " + standin::utf8_of(installed.ini())), 1);
  EXPECT_EQ(logged("radius 10.0 interval 1000 ms open_threshold 0.70 require_hinged true models "
                   "0x88f8e77793317ce0,0xee9320a659dc5f42"),
            1);
  EXPECT_EQ(logged("loading v0.1.0 (host ABI 1.2)"), 1) << "no new init";
  EXPECT_EQ(game.open_ratio(near), 1.0f);
  ASSERT_GE(game.open_requests(stuck), 1);

  save_later(installed.ini(), "start_delay_s = 0\nradius = 2\n\xc3\x28\n");
  const int stuck_attempts = game.open_requests(stuck);
  run_seconds(8);
  EXPECT_EQ(logged("settings not reloaded from " + standin::utf8_of(installed.ini()) +
                   " (not valid UTF-8); keeping the settings in force"),
            1);
  EXPECT_GT(game.open_requests(stuck), stuck_attempts) << "radius 10 is still in force";
  EXPECT_EQ(logged("door entity " + hex(game.entity_address(stuck)) +
                   ": ratio 0.000 -> opening (attempt " +
                   std::to_string(game.open_requests(stuck)) + ", force_flag 0)"),
            1)
      << "the door keeps its count of attempts";
  plugin.host.shutdown();
}

}  // namespace
}  // namespace ravelhatch::testing
