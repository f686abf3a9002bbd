#pragma once

// Why the plug-in cannot read a value of ravelhatch.ini, in words, with what it would read
// instead. The plug-in ignores such a value without a word; the checker is where a player
// learns why. What is readable is decided by the plug-in's own reading of a line, never by a
// second set of rules: each fix offered here is one the plug-in reads and takes within its
// limits, and it keeps what was meant (0x10 is 16, 1 000 is 1000, 2 s is 2000 ms); where no fix
// keeps it, the reason says what is wrong and what the setting takes.

#include <optional>
#include <string>
#include <string_view>

namespace ravelhatch::check {

// For a value of the setting of `key` (one of config::setting_keys() but models) that the
// plug-in cannot read: "quotes around the value: write radius = 20".
[[nodiscard]] std::string unreadable_reason(std::string_view key, std::string_view value);

// For a value the plug-in read but pulled to a limit, why it may not be what was meant, with the
// fix: "1.000" read as 1 where one thousand was written with a point between groups of digits.
[[nodiscard]] std::optional<std::string> pulled_value_reason(std::string_view key,
                                                             std::string_view value);

// The key most likely meant by an unknown key: one it is the start or the end of ("interval",
// "enable", "radius_m"), one written with '-' or spaces for '_', or one a letter or two away
// ("open_treshold"); nothing when no key is that near.
[[nodiscard]] std::optional<std::string_view> key_meant(std::string_view unknown_key);

// For a line without '=' that starts with a key and holds a value the plug-in takes
// ("radius : 12", "radius 12"): the line as the plug-in reads it, "radius = 12".
[[nodiscard]] std::optional<std::string> line_with_equals(std::string_view line);

}  // namespace ravelhatch::check
