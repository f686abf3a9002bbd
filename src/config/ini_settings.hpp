#pragma once

// Applying the text of ravelhatch.ini to the settings, line by line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/ini_text.hpp"
#include "config/settings.hpp"
#include "host/line.hpp"

namespace ravelhatch::config {

// The value of one setting in the file's own terms: a boolean, a whole number, a real of the
// setting's own width (interval_ms in milliseconds), or model hashes.
using SettingValue = std::variant<bool, std::uint64_t, float, double, std::vector<std::uint64_t>>;

// What became of one line of the file.
enum class LineFate {
  not_a_setting,    // blank, a comment, a section header or a line without `=`
  applied,          // its value is in force (models: its hashes were added)
  pulled_to_limit,  // its value was out of range; the nearest limit is in force
  unreadable,       // its value cannot be read; the setting kept its value
  unknown_key,      // no setting has this key
  no_model_hash,    // a models line without one good hash
  replaced,         // applied, then replaced by a later line for the same key
};

struct LineReport {
  std::size_t number = 0;  // from 1
  LineKind kind = LineKind::blank;
  std::string key;    // lower-cased, as the reader compares it
  std::string value;  // as the line rules left it
  LineFate fate = LineFate::not_a_setting;
  // The setting's value after this line, limits applied; for models, the hashes it added.
  SettingValue in_force;
  // Model tokens that are not hashes, each also a warning.
  std::vector<std::string> bad_model_hashes;
  // The later line whose value replaced this one's.
  std::size_t replaced_by = 0;
};

// Applies every line of `text` to `settings` in file order. A later valid line for a key
// replaces an earlier one, except `models`, whose lines add hashes. Invalid values are ignored
// without a word, values out of range are pulled to the nearest limit. Returns the warnings to
// log, in order: the lines of unknown_ini_key ("unknown ini key '...'") and bad_model_hash
// ("ignoring bad model hash '...'"). With `report`, appends what became of each line, in file
// order.
std::vector<host::Line> apply_ini_text(Settings& settings, std::string_view text,
                                       std::vector<LineReport>* report = nullptr);

// The keys of the file, in the order of the settings: the one list of them, from which the
// checker, the example ravelhatch.ini's and the documents' tests and the tests' printer of
// Settings take theirs.
[[nodiscard]] std::span<const std::string_view> setting_keys();

// The value of the setting of `key` (one of setting_keys()) in the file's own terms.
[[nodiscard]] SettingValue setting_value(const Settings& settings, std::string_view key);

// The lowest and the highest value a number setting is pulled to, in the file's own terms.
struct SettingRange {
  SettingValue lowest;
  SettingValue highest;
};

// For `key` (one of setting_keys()); none for a boolean and for the model list.
[[nodiscard]] std::optional<SettingRange> setting_range(std::string_view key);

// A value as the file would write it, exactly: "true", "8", "0.97" (the shortest text that reads
// back as the same value), "0x88f8e77793317ce0,0xee9320a659dc5f42".
[[nodiscard]] std::string setting_text(const SettingValue& value);

}  // namespace ravelhatch::config
