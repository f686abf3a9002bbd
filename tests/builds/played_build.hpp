#pragma once

// A game build played by the stand-in game and driven by the real tick in the own process, as a
// test of a build's record does it: the stand-in's image has the record's header and its
// functions' places and bytes, its world places and its objects are as written down from the
// game's side, apart from the record, and it holds one shut door near the focus object. Both lie
// far from the origin and from each other's axes, so that a position read at a wrong offset
// lies far out of range.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "builds/game_side.hpp"
#include "config/settings.hpp"
#include "game/builds/known_builds.hpp"
#include "game/game_build.hpp"
#include "standin/manual_clock.hpp"
#include "standin/object_layout.hpp"
#include "standin/stand_in_game.hpp"
#include "support/captured_log.hpp"
#include "tick/plugin_state.hpp"
#include "tick/tick_driver.hpp"

namespace ravelhatch::testing {

// What door_while_the_world_loads says of a build the plug-in binds and plays as the game does.
inline constexpr std::string_view opened_once_ready = "left shut while loading, opened once ready";

class PlayedBuild {
 public:
  PlayedBuild(const game::GameBuild& record, const GameSide& game);

  // Interval ticks of the default 1 s interval until the door was asked to open, at most
  // `intervals`, the plug-in choosing among `builds`.
  void run_ticks(game::KnownBuilds builds, int intervals = 10);

  // What became of the door while the world loaded, each gate value in turn not yet ready, and
  // then once it was ready: opened_once_ready, or what went wrong, followed by the facts in which
  // the record and the game side differ and the plug-in's log.
  [[nodiscard]] std::string door_while_the_world_loads(game::KnownBuilds builds);

  // The door is open as the game means it: swung open, with its last flag layer set to 1.
  [[nodiscard]] bool door_open() const;

  // The host answers that it knows no game image: the plug-in has to find the image itself.
  void let_the_host_name_no_image() { host_names_the_image_ = false; }

  [[nodiscard]] standin::StandInGame& game() { return *game_; }
  [[nodiscard]] std::uint32_t door_slot() const { return door_slot_; }
  [[nodiscard]] bool logged(const std::string& message) const;

 private:
  [[nodiscard]] std::string door_outcome(game::KnownBuilds builds);
  [[nodiscard]] std::string what_may_be_wrong() const;

  game::GameBuild record_;
  GameSide game_side_;
  CapturedLog log_;
  std::unique_ptr<standin::StandInGame> game_;
  standin::ManualClock clock_;
  config::Settings settings_ = config::default_settings();
  std::unique_ptr<tick::PluginState> state_;
  std::uint32_t door_slot_ = 0;
  bool host_names_the_image_ = true;
};

}  // namespace ravelhatch::testing
