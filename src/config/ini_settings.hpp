#pragma once

// Applying the text of ravelhatch.ini to the settings, line by line.

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.hpp"

namespace ravelhatch::config {

// Applies every line of `text` to `settings` in file order. A later valid line for a key
// replaces an earlier one, except `models`, whose lines add hashes. Invalid values are ignored
// without a word, values out of range are pulled to the nearest limit. Returns the warnings to
// log, in order: "unknown ini key '...'" and "ignoring bad model hash '...'".
std::vector<std::string> apply_ini_text(Settings& settings, std::string_view text);

}  // namespace ravelhatch::config
