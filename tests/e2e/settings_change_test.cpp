// An edited ravelhatch.ini taking effect in a running game, end to end: a copy of the test build
// of the real library in a plug-in folder of its own, the stand-in game, and the INI beside the
// library edited between ticks, with no new init.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/line.hpp"
#include "standin/host_os.hpp"
#include "standin/plugin_copy.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/temp_folder.hpp"
#include "support/counted_files.hpp"
#include "support/logged_lines.hpp"
#include "support/plugin_with_its_own_ini.hpp"
#include "support/seamed_plugin.hpp"

namespace ravelhatch::testing {
namespace {

using host::line;
using host::MessageId;

standin::EntitySpec door_at(float x, standin::DoorSpec door = {}) {
  return standin::EntitySpec{.position = standin::CellPosition::at(x, 0, 0),
                             .model_id = 1,
                             .direct_hash = 0x88f8e77793317ce0,
                             .model_hash = 0x88f8e77793317ce0,
                             .door = door};
}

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
  const auto logged = [&plugin](const host::Line& line) {
    const std::vector<std::string> texts = plugin.host.texts();
    return std::count(texts.begin(), texts.end(), logged_text(line));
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
  EXPECT_EQ(logged(line<MessageId::settings_reloaded>(standin::utf8_of(installed.ini()))), 1);
  EXPECT_EQ(logged(settings_line()), 1);
  EXPECT_EQ(logged(loading_line()), 1) << "no new init";
  EXPECT_EQ(game.open_ratio(near), 1.0f);
  ASSERT_GE(game.open_requests(stuck), 1);

  save_later(installed.ini(), "start_delay_s = 0\nradius = 2\n\xc3\x28\n");
  const int stuck_attempts = game.open_requests(stuck);
  run_seconds(8);
  EXPECT_EQ(logged(line<MessageId::settings_not_reloaded>(standin::utf8_of(installed.ini()),
                                                          "not valid UTF-8")),
            1);
  EXPECT_GT(game.open_requests(stuck), stuck_attempts) << "radius 10 is still in force";
  EXPECT_EQ(
      logged(door_opening_line(game.entity_address(stuck), "0.000", game.open_requests(stuck))), 1)
      << "the door keeps its count of attempts";
  plugin.host.shutdown();
}

// Frames at 60 a second on the game's time: the plug-in's clock is set to the game time before
// every tick.
class GameTimeFrames {
 public:
  explicit GameTimeFrames(SeamedPlugin& plugin) : plugin_(plugin) { set_clock(); }
  void run(double seconds, const std::function<void()>& each_frame = {}) {
    const double until = now_ + seconds;
    while (now_ < until) {
      now_ += 1.0 / 60;
      set_clock();
      plugin_.host.tick(1.0 / 60);
      if (each_frame) each_frame();
    }
  }
  [[nodiscard]] double now() const { return now_; }

 private:
  void set_clock() { plugin_.set_clock_seconds(100.0 + now_); }
  SeamedPlugin& plugin_;
  double now_ = 0;
};

// The lines logged after the first `already` ones.
std::vector<std::string> texts_after(const SeamedPlugin& plugin, std::size_t already) {
  std::vector<std::string> texts = plugin.host.texts();
  return {texts.begin() + static_cast<std::ptrdiff_t>(std::min(already, texts.size())),
          texts.end()};
}

// 200 stuck doors, one handled a frame (max_doors = 1), so that a pass takes 200 frames, and an
// INI of a hundred misspelt keys saved again with the same bytes every half second, as a sync
// tool or an editor's autosave does, for a minute: every door is tried within the frames of one
// pass, the checks every 2 s end no pass, and not one line is about the settings.
TEST(SettingsChange, SavingTheSameFileEveryHalfSecondEndsNoPassAndLogsNothing) {
  standin::StandInGame game(standin::GameOptions{.pool = {256, 0x100, 1}});
  std::vector<std::uint32_t> slots;
  slots.reserve(200);
  for (int n = 0; n < 200; ++n) {
    slots.push_back(game.add_entity(door_at(
        1.0f + static_cast<float>(n % 8),
        standin::DoorSpec{.behaviour = standin::DoorBehaviour{.stuck_attempts = 1'000'000}})));
  }
  std::string ini = "start_delay_s = 0\nmax_doors = 1\n";
  for (int n = 0; n < 100; ++n) ini += "max_door_" + std::to_string(n) + " = 1\n";
  PluginWithItsOwnIni installed(ini);
  SeamedPlugin& plugin = installed.plugin();
  plugin.host.options.target_image_base = game.image_base();
  GameTimeFrames frames(plugin);
  ASSERT_EQ(plugin.host.init(), 0);
  const std::size_t init_lines = plugin.host.texts().size();
  ASSERT_GT(init_lines, 100u) << "init logs the hundred warnings";

  const auto tried = [&] {
    return std::count_if(slots.begin(), slots.end(),
                         [&](std::uint32_t slot) { return game.open_requests(slot) > 0; });
  };
  double saved_at = 0;
  const auto save_every_half_second = [&] {
    if (frames.now() - saved_at < 0.5) return;
    saved_at = frames.now();
    save_later(installed.ini(), ini);
  };
  while (tried() == 0 && frames.now() < 5.0) frames.run(1.0 / 60, save_every_half_second);
  ASSERT_EQ(tried(), 1);
  frames.run(199.0 / 60, save_every_half_second);
  EXPECT_EQ(tried(), 200) << "a pass of 200 frames tried every door";
  frames.run(60.0, save_every_half_second);

  const std::string path = standin::utf8_of(installed.ini());
  for (const std::string& text : texts_after(plugin, init_lines)) {
    EXPECT_EQ(text.find("settings"), std::string::npos) << text;
    EXPECT_EQ(text.find("ini key"), std::string::npos) << text;
    EXPECT_NE(text, logged_text(host::line<MessageId::settings_reloaded>(path)));
  }
  plugin.host.shutdown();
}

// The INI held open without sharing while init runs, and let go unchanged a moment later: init
// runs on the defaults, and the file is applied within two checks of being let go.
TEST(SettingsChange, AFileLockedAtInitIsAppliedOnceItIsLetGo) {
  standin::StandInGame game;
  const std::uint32_t far = game.add_entity(door_at(11.0f));
  PluginWithItsOwnIni installed("start_delay_s = 0\nradius = 12\n");
  void* held = standin::hold_file_unshared(standin::utf8_of(installed.ini()));
  if (held == nullptr) {
    GTEST_SKIP() << "this system cannot hold a file so that no other opening of it succeeds";
  }
  SeamedPlugin& plugin = installed.plugin();
  plugin.host.options.target_image_base = game.image_base();
  GameTimeFrames frames(plugin);
  ASSERT_EQ(plugin.host.init(), 0);
  const std::vector<std::string> at_init = plugin.host.texts();
  EXPECT_NE(std::find(at_init.begin(), at_init.end(),
                      logged_text(host::line<MessageId::ini_not_found>())),
            at_init.end());

  frames.run(5.0);
  EXPECT_EQ(game.open_requests(far), 0) << "radius 10 is in force";
  standin::let_go_of_file(held);
  const std::size_t before = plugin.host.texts().size();
  frames.run(4.0);
  const std::string path = standin::utf8_of(installed.ini());
  const std::vector<std::string> after = texts_after(plugin, before);
  EXPECT_NE(std::find(after.begin(), after.end(),
                      logged_text(host::line<MessageId::settings_reloaded>(path))),
            after.end());
  EXPECT_EQ(game.open_requests(far), 1) << "radius 12 is in force";
  plugin.host.shutdown();
}

}  // namespace
}  // namespace ravelhatch::testing
