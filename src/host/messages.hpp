/*
 * Keeps the log messages in a compile-time table that is indexed by the number of an enumerator,
 * so finding a message is an array access without a search. Enumerators and rows must therefore
 * stand in the same order; a static_assert compares each row's stored id with its index and stops
 * the build when they differ. The text of a row may hold "{}" marks, which a constexpr function
 * counts from the text alone, so the number of values a line takes can be worked out by the
 * compiler. Everything here is constant and inline: any number of source files can include it, and
 * nothing changes at run time.
 */
#pragma once

// Every line the plug-in can write to the host's log, in one table: its level and its text, in
// which each "{}" stands for a value, and, for the players' documents, what the line means, its
// likely cause and what to do. The log calls (host/log.hpp) take a line's id and its values, so
// no line exists that is not here. Backquotes in the documents' words mark names a player types.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "host/abi.hpp"

namespace ravelhatch::host {

// In the order of the table: the lines of a session, from loading to the doors.
enum class MessageId {
  // No enumerator has a value of its own, so this one is 0, disabled_in_ini 1 and
  // register_tick_failed 2. An id put in between shifts those after it by one, and its row has to
  // go to the same place in the table.
  loading,
  // Unlike disabled_by_reload, this is final for the session: without a tick the INI is not
  // watched either, so saving `enabled = true` takes effect only at the next start.
  disabled_in_ini,
  // An error, though its text does not end in stays_inactive_ending; code that looks for that
  // ending will not find this line.
  register_tick_failed,
  tick_registered,
  shutdown,
  // The one value is the wait in milliseconds. It is a warning and not an error because the
  // library stays loaded, so the tick still has code to return to.
  tick_outlasted_shutdown,
  // Takes the same value as the id before it. Its meaning in the table begins "as the line
  // before", so the two rows have to stay neighbours.
  tick_outlasted_shutdown_not_kept_loaded,
  // Takes no value, so the line itself says nothing of the error; what led to it has to be read
  // from the lines before.
  internal_panic,
  // Stands for more than an absent file: one that is too large or not UTF-8 ends here as well. It
  // is a warning because the defaults take the place of the settings and the plug-in goes on.
  ini_not_found,
  config_file,
  // The quotes around the mark, here and in the next id's text, show where the value begins and
  // ends, so that a blank at its edge can be seen in the log.
  unknown_ini_key,
  // Sixteen hexadecimal digits are 64 bits, which is where the limit comes from:
  // `0x88f8e77793317ce0` has exactly 16 and fits, one digit more would not.
  bad_model_hash,
  // Five values, in the order radius, interval, open_threshold, require_hinged, models. Two of
  // them swapped in a call still give the right count, so the order has to be checked by eye.
  settings_in_force,
  // Names only the file. The settings themselves come in the line after it, settings_in_force or
  // disabled_by_reload, so this line needs one of them to follow.
  settings_reloaded,
  settings_unchanged,
  // The path comes first, the reason second, in parentheses. A failed reload does not fall back on
  // the defaults as ini_not_found does at the start: the settings in force stay.
  settings_not_reloaded,
  disabled_by_reload,
  // Can follow disabled_by_reload but not disabled_in_ini, since a plug-in that started disabled
  // does not watch the INI.
  enabled_by_reload,
  // Not the end of the matter: the plug-in goes on to search memory itself, and a later line such
  // as verified_game_build or game_image_not_found tells how that went. Hence a warning only.
  target_image_status,
  verified_game_build,
  // From here to function_not_executable each text ends in stays_inactive_ending, and the part
  // before it is the reason. This text has 43 characters and the ending 23, so the first 20, "game
  // image not found", remain. Reword the ending in these rows and in the constant together.
  game_image_not_found,
  // The first value is where the module lies; the other two are the header fields the supported
  // build needs, not those the module has.
  not_the_expected_build,
  // An rva is an offset from the image base, not an address: with a base of 0x140000000, rva
  // 0x1000 lies at 0x140001000. The name of the function comes first, here and in the next two
  // ids.
  function_not_readable,
  // Matching header fields are not enough, because a patched executable can keep its SizeOfImage
  // and TimeDateStamp while the code of a function differs.
  function_not_matching,
  // Separate from the two before it because bytes can be readable and equal to the expected ones
  // in pages that do not allow execution, where a call would fault.
  function_not_executable,
  // The first line comes 30 seconds after the start and others at least 30 seconds apart: a load
  // of 20 seconds shows none, one of 75 seconds at most two.
  waiting_for_world,
  world_ready,
  // The first value is the duration, the second the number of slow scans up to now. At 60 frames a
  // second a frame lasts about 16.7 ms, so a scan of 15 ms uses up nearly all of it.
  slow_scan,
  // Its row gives "as above" for cause and remedy, which holds only while slow_scan stays directly
  // before it.
  scan_too_slow,
  // A warning, because a world still loading can look the same as a wrong build. The values come
  // in the order data, elem, count, flags.
  pool_invalid,
  // Takes the four values of pool_invalid in the same order and then the mask, so the two lines
  // can be compared value by value.
  pool_found,
  // Two hashes stand side by side: the first belongs in `models`, the one in parentheses after
  // "direct" does not.
  probe,
  no_door_component,
  no_usable_lock,
  // Names the setting that lets such a door through, so a player can act on the log line alone.
  not_hinged,
  // Written once per door, not once per scan. A door away for more than two minutes counts as new,
  // and its attempts start again at 1.
  door_found,
  // Limited per door, so two open doors can each have a line within the same 120 seconds.
  door_fully_open,
  // The last id, number 37, so the table has 38 rows. An id added after it needs its row at the
  // end of the table in the same change, since message_of looks it up by number.
  door_opening,
};

// The rows name the fields with designated initializers, which C++ accepts only in the order of
// declaration, so moving a field here means moving it in every row. The views point at string
// literals, which live as long as the program, so copying a Message is cheap and leaves nothing
// dangling.
struct Message {
  MessageId id;
  LogLevel level;
  // Long texts are written as adjacent literals, which the compiler joins without adding anything:
  // the blank between two pieces has to be inside one of them.
  std::string_view text;
  std::string_view meaning;
  // May refer to the row before it ("as above"), so check the neighbours before moving a row.
  std::string_view cause;
  // Says "nothing" where there is nothing to do and is not left empty.
  std::string_view remedy;
};

// Where a value goes in a message's text.
inline constexpr std::string_view placeholder = "{}";

// How every line ends with which the plug-in gives up the game for the session: the text before
// it is the reason, which the checker gives in the same words.
inline constexpr std::string_view stays_inactive_ending = "; plugin stays inactive";

// One field a line, the words wrapped by hand at the column limit.
// clang-format off
inline constexpr Message messages[] = {
    {.id = MessageId::loading,
     .level = LogLevel::info,
     .text = "loading v{} (host ABI 1.{})",
     .meaning = "the host loaded the plug-in of this version; the ABI number is the version of "
                "the host's plug-in interface",
     .cause = "normal start",
     .remedy = "nothing"},
    {.id = MessageId::disabled_in_ini,
     .level = LogLevel::info,
     .text = "disabled in ini (enabled = 0); not registering a tick",
     .meaning = "the plug-in loaded and does nothing this session; it does not watch the INI "
                "either",
     .cause = "`enabled = false` in the INI when the game started",
     .remedy = "set `enabled = true` and start the game again to use it"},
    {.id = MessageId::register_tick_failed,
     .level = LogLevel::error,
     .text = "register_tick failed with status {}",
     .meaning = "the host refused to call the plug-in regularly; it never scans",
     .cause = "a QUOR host that does not offer this to plug-ins",
     .remedy = "update QUOR; report the status if it persists"},
    {.id = MessageId::tick_registered,
     .level = LogLevel::info,
     .text = "tick registered (runs on the QUOR script tick)",
     .meaning = "start-up finished; the host calls the plug-in with its scripts",
     .cause = "normal start",
     .remedy = "nothing"},
    {.id = MessageId::shutdown,
     .level = LogLevel::info,
     .text = "shutdown",
     .meaning = "the host unloaded the plug-in",
     .cause = "the game or the host ended",
     .remedy = "nothing"},
    {.id = MessageId::tick_outlasted_shutdown,
     .level = LogLevel::warn,
     .text = "a tick was still running {} ms after shutdown began; not waiting longer, and the "
             "plugin stays loaded until the game exits",
     .meaning = "the host shut the plug-in down while a scan was inside one of the game's "
                "functions for longer than the plug-in waits; shutdown went on so as not to "
                "stall the game, the scan calls the game no more, and the plug-in keeps itself "
                "loaded so that the scan returns safely even if the host unloads it; "
                "`ravelhatch.dll` stays in use until the game exits",
     .cause = "a game function that took very long, or a very busy machine",
     .remedy = "nothing; loading the plug-in again works as before; to replace "
               "`ravelhatch.dll`, exit the game first; if the game crashes right after this "
               "line, report it with the lines before it"},
    {.id = MessageId::tick_outlasted_shutdown_not_kept_loaded,
     .level = LogLevel::error,
     .text = "a tick was still running {} ms after shutdown began; not waiting longer, and the "
             "plugin could not keep itself loaded",
     .meaning = "as the line before, but the system refused to keep the plug-in loaded: if the "
                "host unloads it now, the scan returns into code that is gone and the game "
                "crashes",
     .cause = "the system refused the plug-in's request; not seen on Windows or Wine",
     .remedy = "report it with the lines before it"},
    {.id = MessageId::internal_panic,
     .level = LogLevel::error,
     .text = "internal panic; plugin disabled for this session",
     .meaning = "an error inside the plug-in was caught; it does nothing more this session, the "
                "game goes on",
     .cause = "a fault in the plug-in",
     .remedy = "restart the game to use it again; report the lines before this one"},
    {.id = MessageId::ini_not_found,
     .level = LogLevel::warn,
     .text = "ravelhatch.ini not found beside the plugin; using defaults",
     .meaning = "no usable INI beside the DLL or in the folder above it",
     .cause = "the INI is missing, misnamed (`ravelhatch.ini.txt`), larger than 65536 bytes or "
              "not UTF-8; or another program (an editor, a sync tool, a virus scanner) held it "
              "open as the game started, and then it is read within about two seconds of being "
              "let go",
     .remedy = "put `ravelhatch.ini` (UTF-8) beside `ravelhatch.dll`; `ravelhatch-check --ini` "
               "tells why a file was passed over"},
    {.id = MessageId::config_file,
     .level = LogLevel::info,
     .text = "config: {}",
     .meaning = "the INI file that was read",
     .cause = "normal start",
     .remedy = "check that it names the file you edit"},
    {.id = MessageId::unknown_ini_key,
     .level = LogLevel::warn,
     .text = "unknown ini key '{}'",
     .meaning = "a line of the INI names no setting; it is ignored",
     .cause = "a typing error",
     .remedy = "correct the key (see Configuration)"},
    {.id = MessageId::bad_model_hash,
     .level = LogLevel::warn,
     .text = "ignoring bad model hash '{}'",
     .meaning = "a value of `models` is not a model hash; it is ignored",
     .cause = "not hexadecimal, 0, or more than 16 digits",
     .remedy = "write hashes as in the probe lines, e.g. `0x88f8e77793317ce0`"},
    {.id = MessageId::settings_in_force,
     .level = LogLevel::info,
     .text = "radius {} interval {} ms open_threshold {} require_hinged {} models {}",
     .meaning = "the settings in force",
     .cause = "normal start",
     .remedy = "check that they are what you set; `ravelhatch-check --ini` explains a value that "
               "was not taken"},
    {.id = MessageId::settings_reloaded,
     .level = LogLevel::info,
     .text = "settings reloaded from {}",
     .meaning = "the INI changed while the game ran and was read again, with a setting that "
                "differs from those in force; the settings line (or the disabled line) that "
                "follows is in force from the next scan, and the doors keep their record of "
                "attempts",
     .cause = "the INI was saved with a change while the game ran",
     .remedy = "nothing; `reload = false` reads the INI only when the game starts"},
    {.id = MessageId::settings_unchanged,
     .level = LogLevel::info,
     .text = "settings read from {}; no setting changed",
     .meaning = "the INI was read while the game ran and its settings are those in force; the "
                "warnings that follow are its own, the scans go on as they were. A save that "
                "changes nothing at all logs nothing",
     .cause = "the INI saved with a new warning and no other change, or a file in another place "
              "with the settings in force",
     .remedy = "correct what the warnings name"},
    {.id = MessageId::settings_not_reloaded,
     .level = LogLevel::warn,
     .text = "settings not reloaded from {} ({}); keeping the settings in force",
     .meaning = "the INI changed while the game ran but cannot be read as settings now; the "
                "settings in force stay, and the next change is read again",
     .cause = "the file is being saved, is empty, is gone, is larger than 65536 bytes, or is "
              "not UTF-8 (saved as UTF-16)",
     .remedy = "save the INI again as UTF-8; a file caught while being saved is read once it is "
               "whole"},
    {.id = MessageId::disabled_by_reload,
     .level = LogLevel::info,
     .text = "disabled in ini (enabled = 0); scanning stops until the ini enables it again",
     .meaning = "the INI read again while the game ran turns the plug-in off: it scans no more, "
                "but still notices when the INI changes",
     .cause = "`enabled = false` saved while the game ran",
     .remedy = "save `enabled = true` to scan again"},
    {.id = MessageId::enabled_by_reload,
     .level = LogLevel::info,
     .text = "enabled in ini (enabled = 1); scanning resumes",
     .meaning = "the INI read again while the game ran turns the plug-in back on",
     .cause = "`enabled = true` saved after `enabled = false`",
     .remedy = "nothing"},
    {.id = MessageId::target_image_status,
     .level = LogLevel::warn,
     .text = "host target_image returned status {}; scanning for the image",
     .meaning = "the host could not tell the plug-in where the game lies in memory; the plug-in "
                "looks for it itself",
     .cause = "an older host, or one that does not know the game",
     .remedy = "nothing, unless `game image not found` follows"},
    {.id = MessageId::verified_game_build,
     .level = LogLevel::info,
     .text = "verified game build; image base {}; ready",
     .meaning = "the supported build was found and its door functions checked",
     .cause = "normal start",
     .remedy = "nothing"},
    {.id = MessageId::game_image_not_found,
     .level = LogLevel::error,
     .text = "game image not found; plugin stays inactive",
     .meaning = "the plug-in found no game of the supported build in memory, so it does nothing "
                "this session",
     .cause = "the host runs another game, or the game's executable was renamed, repacked or "
              "wrapped by a launcher",
     .remedy = "run the supported build (see The supported game build); `ravelhatch-check` on "
               "the game's .exe tells whether it is that build"},
    {.id = MessageId::not_the_expected_build,
     .level = LogLevel::error,
     .text = "module at {} is not the expected build (need SizeOfImage {} and TimeDateStamp {}); "
             "plugin stays inactive",
     .meaning = "the game is another build; nothing is touched",
     .cause = "the game was updated or is another edition",
     .remedy = "use the supported build, or wait for a plug-in for yours"},
    {.id = MessageId::function_not_readable,
     .level = LogLevel::error,
     .text = "{} at rva {} is not readable; plugin stays inactive",
     .meaning = "one of the game's door functions could not be read where the supported build has "
                "it (the rva is its place in the game's file)",
     .cause = "a modified or protected executable",
     .remedy = "use an unmodified executable of the supported build"},
    {.id = MessageId::function_not_matching,
     .level = LogLevel::error,
     .text = "{} at rva {} does not match the expected bytes; plugin stays inactive",
     .meaning = "the code of one of the game's door functions differs from the supported build's, "
                "so calling it could crash the game; the plug-in does nothing",
     .cause = "a patched or modded executable (a crack, a trainer, a copy-protection wrapper), or "
              "another build with the same header",
     .remedy = "use an unmodified executable of the supported build; `ravelhatch-check` on it "
               "names the function that differs"},
    {.id = MessageId::function_not_executable,
     .level = LogLevel::error,
     .text = "{} at rva {} is not executable; plugin stays inactive",
     .meaning = "one of the game's door functions lies in memory that cannot run code",
     .cause = "a modified executable or an unusual loader",
     .remedy = "use an unmodified executable of the supported build"},
    {.id = MessageId::waiting_for_world,
     .level = LogLevel::info,
     .text = "waiting for the world to finish loading (gate values {})",
     .meaning = "the game is still at its menu or on a loading screen; the plug-in waits, and "
                "says so 30 seconds after it started and then at most every 30 seconds (the gate "
                "values are what it reads to tell), so a load shorter than that shows no such line",
     .cause = "the main menu or a loading screen",
     .remedy = "nothing; load a save. If these lines go on while you play in the world, report "
               "them with the gate values"},
    {.id = MessageId::world_ready,
     .level = LogLevel::info,
     .text = "world ready (gate values {}); tick thread id {}",
     .meaning = "the world has loaded and `start_delay_s` has passed since; the first scan "
                "follows at once",
     .cause = "normal",
     .remedy = "nothing"},
    {.id = MessageId::slow_scan,
     .level = LogLevel::warn,
     .text = "scan took {} ms ({} slow so far)",
     .meaning = "one scan took over 15 ms, which the game can feel; after three of them the "
                "plug-in stops",
     .cause = "a busy machine, or Wine 8 or a Proton built on it, where every read of game "
              "memory is much slower",
     .remedy = "lower `radius` or `max_doors`, raise `interval_ms`; see Wine and Proton"},
    {.id = MessageId::scan_too_slow,
     .level = LogLevel::error,
     .text = "scan is too slow; plugin disabled for this session",
     .meaning = "the third slow scan: no more scans this session, so the game keeps its frame rate",
     .cause = "as above",
     .remedy = "as above, then restart the game"},
    {.id = MessageId::pool_invalid,
     .level = LogLevel::warn,
     .text = "object pool looks invalid (data {} elem {} count {} flags {})",
     .meaning = "the game's list of entities does not look as in the supported build; no door is "
                "touched",
     .cause = "the world is not fully loaded yet, or another build with the same header",
     .remedy = "nothing if doors open later; otherwise report the line"},
    {.id = MessageId::pool_found,
     .level = LogLevel::info,
     .text = "object pool: data {} elem {} count {} flags {} mask {}",
     .meaning = "the first scan found the game's list of entities",
     .cause = "normal",
     .remedy = "nothing"},
    {.id = MessageId::probe,
     .level = LogLevel::info,
     .text = "probe: model {} (direct {}) entity {} dist {} door_comp {} type {}",
     .meaning = "with `probe = true`: a model met within the radius; the first hash is the one "
                "`models` takes",
     .cause = "you asked for it",
     .remedy = "add the hashes of the door models to `models`, then set `probe = false`"},
    {.id = MessageId::no_door_component,
     .level = LogLevel::warn,
     .text = "entity {} model {} has no door component (id {})",
     .meaning = "something of a listed model is not a door; skipped",
     .cause = "a model on the list that other things use too",
     .remedy = "nothing; remove the model from `models` if it is not a door"},
    {.id = MessageId::no_usable_lock,
     .level = LogLevel::warn,
     .text = "door component {} has no usable lock object ({})",
     .meaning = "a door without the part the game opens it through, or with one the plug-in may "
                "not change; skipped",
     .cause = "a door the game does not let open",
     .remedy = "nothing"},
    {.id = MessageId::not_hinged,
     .level = LogLevel::warn,
     .text = "door entity {} model {} has component type {} (not hinged); skipped, set "
             "require_hinged = 0 to force",
     .meaning = "a sliding or other door that does not swing on hinges; skipped",
     .cause = "`require_hinged = true` (the default)",
     .remedy = "set `require_hinged = 0` to open those too"},
    {.id = MessageId::door_found,
     .level = LogLevel::info,
     .text = "door found: entity {} model {} comp {} lock {} type {} dist {}",
     .meaning = "a door within the radius that the plug-in handles, once per door; a door met "
                "again after more than two minutes out of range, or one the game puts where "
                "another door was, is found anew and starts again at attempt 1",
     .cause = "normal",
     .remedy = "nothing"},
    {.id = MessageId::door_fully_open,
     .level = LogLevel::info,
     .text = "door entity {} is fully open (ratio {}); leaving it alone",
     .meaning = "the door is open; at most every 120 seconds per door",
     .cause = "normal",
     .remedy = "nothing"},
    {.id = MessageId::door_opening,
     .level = LogLevel::info,
     .text = "door entity {}: ratio {} -> opening (attempt {}, force_flag {})",
     .meaning = "an attempt to open the door through the game's door function",
     .cause = "a shut door in range",
     .remedy = "nothing; a door that gets attempt after attempt and never opens may need "
               "`force_flag = 1`"},
};
// clang-format on

[[nodiscard]] constexpr const Message& message_of(MessageId id) {
  // The id is the index: config_file is 9 and gives messages[9]. There is no bounds test, so the
  // id must be a named enumerator and not a number cast from elsewhere. The reference stays valid
  // for the whole run because the table has static storage.
  return messages[static_cast<std::size_t>(id)];
}

// Counts the marks from left to right. In "scan took {} ms ({} slow so far)" the first is found at
// 10, the search goes on at 12 and finds the next at 17, and from 19 there is none, so the result
// is 2. Only the exact two characters count: "{:x}" would not.
[[nodiscard]] constexpr std::size_t placeholder_count(std::string_view text) {
  std::size_t count = 0;
  // A text without a mark, such as "shutdown", gives npos at once and the count stays 0. Each
  // further search starts behind the mark just found, so "{}{}" counts as 2; the loop comes to an
  // end only because placeholder is not empty.
  for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
       at = text.find(placeholder, at + placeholder.size())) {
    ++count;
  }
  return count;
}

namespace detail {
// Evaluated by the compiler through the static_assert below. If the row of config_file (9) stood
// before that of ini_not_found (8), index 8 would hold id 9 and the result would be false.
[[nodiscard]] constexpr bool listed_in_id_order() {
  for (std::size_t i = 0; i < std::size(messages); ++i) {
    // A row left out in the middle shows up at the row after the gap, whose id is then one more
    // than its index. A row entered twice shows up at its second copy, as one id cannot equal two
    // indices.
    if (static_cast<std::size_t>(messages[i].id) != i) return false;
  }
  return true;
}
}  // namespace detail
// Stands at namespace scope, so the order is checked in each source file that includes this
// header, whether or not it looks up a message.
static_assert(detail::listed_in_id_order(), "each message sits at the index of its id");

}  // namespace ravelhatch::host
