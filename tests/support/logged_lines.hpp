#pragma once

// The lines a test expects, as the host receives them, made from the table of messages
// (host::line<MessageId::...>(values)): a change of a message's words changes what every test
// expects, and only the table's own tests and the documents' tests pin the words.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.hpp"
#include "game/game_build.hpp"
#include "host/line.hpp"
#include "host/log.hpp"
#include "host/version.hpp"
#include "standin/stand_in_game.hpp"
#include "standin/stand_in_host.hpp"
#include "support/hex_text.hpp"

namespace ravelhatch::testing {

// The line's text as the host receives it, after the plug-in's prefix.
[[nodiscard]] inline std::string logged_text(const host::Line& line) {
  return std::string(host::line_prefix) + line.text;
}

// The line as the host receives it: its message's level and its text after the prefix.
[[nodiscard]] inline standin::LoggedLine logged(const host::Line& line) {
  return {static_cast<std::int32_t>(host::level_of(line)), logged_text(line)};
}

// The words of a message before its first value: how a line begins whose values a test does not
// know.
[[nodiscard]] inline std::string message_start(host::MessageId id) {
  const std::string_view text = host::message_of(id).text;
  return std::string(text.substr(0, text.find(host::placeholder)));
}

// The same after the plug-in's prefix, as the host receives the line.
[[nodiscard]] inline std::string logged_start(host::MessageId id) {
  return std::string(host::line_prefix) + message_start(id);
}

// The words of a message after its first value, with `later_values` in the places that follow:
// how a line ends whose first value a test does not know.
[[nodiscard]] inline std::string logged_end(host::MessageId id,
                                            const std::vector<std::string_view>& later_values) {
  const std::string_view text = host::message_of(id).text;
  return host::detail::filled(text.substr(text.find(host::placeholder) + host::placeholder.size()),
                              later_values);
}

// The line with which init begins, for a host of ABI minor `abi_minor`: the version is the one
// the build defines.
[[nodiscard]] inline host::Line loading_line(int abi_minor = 2) {
  return host::line<host::MessageId::loading>(host::plugin_version, std::to_string(abi_minor));
}

// The model hashes built into the plug-in, as the settings line lists them.
[[nodiscard]] inline std::string builtin_models_text() {
  return model_hash_text(config::builtin_model_hashes[0]) + "," +
         model_hash_text(config::builtin_model_hashes[1]);
}

// The settings line of settings that differ from the defaults at most in these.
[[nodiscard]] inline host::Line settings_line(std::string_view radius = "10.0",
                                              std::string_view interval_ms = "1000",
                                              const std::string& models = builtin_models_text()) {
  return host::line<host::MessageId::settings_in_force>(radius, interval_ms, "0.70", "true",
                                                        models);
}

// The line with which the plug-in turns down the image at `base` for not being `build`, the one
// the plug-in names: the build's SizeOfImage in decimal and its TimeDateStamp in hex.
[[nodiscard]] inline host::Line not_the_expected_build_line(std::uint64_t base,
                                                            const game::GameBuild& build) {
  return host::line<host::MessageId::not_the_expected_build>(
      hex_text(base), std::to_string(build.identity.size_of_image),
      hex_text(build.identity.time_date_stamp));
}

// The line with which binding takes the image at `base`, its functions verified.
[[nodiscard]] inline host::Line verified_build_line(std::uint64_t base) {
  return host::line<host::MessageId::verified_game_build>(hex_text(base));
}

// The line of a world found ready with the supported build's ready gate values, as the stand-in
// game's gate gives them, on the thread of `thread_id`.
[[nodiscard]] inline host::Line world_ready_line(std::uint64_t thread_id) {
  return host::line<host::MessageId::world_ready>("Some((0, 1, 0, 0, 0))",
                                                  std::to_string(thread_id));
}

// The lines of a door of the stand-in game: found (of model `hash`, at `distance` as the log
// writes it, hinged unless `type` says otherwise), tried and left alone, with its ratio and its
// attempt as the log writes them.
[[nodiscard]] inline host::Line door_found_line(const standin::StandInGame& game,
                                                std::uint32_t slot, std::uint64_t hash,
                                                std::string_view distance,
                                                std::string_view type = "3") {
  return host::line<host::MessageId::door_found>(
      hex_text(game.entity_address(slot)), model_hash_text(hash),
      hex_text(game.door_component_address(slot)), hex_text(game.lock_object_address(slot)), type,
      distance);
}
[[nodiscard]] inline host::Line door_opening_line(std::uint64_t entity, std::string_view ratio,
                                                  int attempt, int force_flag = 0) {
  return host::line<host::MessageId::door_opening>(hex_text(entity), ratio, std::to_string(attempt),
                                                   std::to_string(force_flag));
}
[[nodiscard]] inline host::Line door_fully_open_line(std::uint64_t entity, std::string_view ratio) {
  return host::line<host::MessageId::door_fully_open>(hex_text(entity), ratio);
}

}  // namespace ravelhatch::testing
