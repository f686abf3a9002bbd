/*
 * Explains in a sentence why a setting's text was not read and, where possible, offers a line to
 * write instead. A rejected value passes through an ordered chain of guesses about how it was
 * meant, and the first guess that matches its shape gives the answer. A guess only proposes a
 * candidate text; before a candidate is offered as a line to write, it goes through the
 * configuration reader with fresh default settings, so the checks here never decide what is valid.
 * The other entry points handle unknown keys, lines without '=' and values that were pulled to a
 * limit. Nothing is kept between calls.
 */
#include "value_reasons.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "config/ini_settings.hpp"
#include "config/ini_text.hpp"
#include "config/ini_values.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::check {
namespace {

using config::LineFate;
using config::setting_text;
using host::cat;

enum class Kind { boolean, whole, real };

// The type comes from the alternative held by the default settings, so a new setting needs no
// entry here. Whatever is neither bool nor a 64-bit whole number counts as real.
Kind kind_of(std::string_view key) {
  const config::SettingValue value = config::setting_value(config::default_settings(), key);
  if (std::holds_alternative<bool>(value)) return Kind::boolean;
  if (std::holds_alternative<std::uint64_t>(value)) return Kind::whole;
  return Kind::real;
}

// What the plug-in makes of `key = text`, read as it reads a line of the file.
config::LineReport read_as_the_plugin_does(std::string_view key, std::string_view text) {
  config::Settings settings = config::default_settings();
  std::vector<config::LineReport> report;
  (void)config::apply_ini_text(settings, cat(key, " = ", text), &report);
  // Text that yields no report or several is not one plain setting line. It counts as unreadable,
  // which also keeps front() away from an empty vector.
  if (report.size() != 1) {
    config::LineReport unread;
    unread.fate = LineFate::unreadable;
    return unread;
  }
  return report.front();
}

// Whether the plug-in takes `text` for `key` as it stands: read, and within the limits. A value
// that the plug-in would pull to a limit is no fix, since it is not what was meant.
bool taken_as_written(std::string_view key, std::string_view text) {
  return read_as_the_plugin_does(key, text).fate == LineFate::applied;
}

// Joins with commas and a final "or": three entries give "a, b or c", a single entry stands alone,
// and an empty list gives empty text.
std::string words(std::span<const std::string_view> list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    text += cat(i == 0 ? "" : i + 1 == list.size() ? " or " : ", ", list[i]);
  }
  return text;
}

// The lowest and the highest value of a number setting, as the file writes them.
struct Range {
  std::string lowest;
  std::string highest;
};

Range range_of(std::string_view key) {
  const std::optional<config::SettingRange> range = config::setting_range(key);
  // A key without a range still gets a printable sentence, with question marks for its limits.
  if (!range) return {"?", "?"};
  return {setting_text(range->lowest), setting_text(range->highest)};
}

// "from 0.5 to 200".
std::string range_text(std::string_view key) {
  const Range range = range_of(key);
  return cat("from ", range.lowest, " to ", range.highest);
}

// What the setting of `key` takes, for a sentence "radius takes ...".
std::string what_is_read(std::string_view key) {
  const config::SettingValue fallback = config::setting_value(config::default_settings(), key);
  switch (kind_of(key)) {
    case Kind::boolean:
      return cat(words(config::true_words), " (on), or ", words(config::false_words), " (off)");
    case Kind::whole:
      return cat("a whole number ", range_text(key), ", such as ", setting_text(fallback));
    case Kind::real:
      break;
  }
  return cat("a number ", range_text(key), " with '.' for decimals, such as ",
             setting_text(fallback));
}

std::string takes(std::string_view key) { return cat(key, " takes ", what_is_read(key)); }

// The fix when the plug-in takes it as written, else what is wrong and what the setting takes.
std::string instead(std::string_view key, std::string_view fixed, std::string_view problem) {
  // Callers may pass any candidate, even an empty or senseless one: it is tested here, and a
  // rejected one never reaches the message.
  if (taken_as_written(key, fixed)) return cat(problem, ": write ", key, " = ", fixed);
  return cat(problem, "; ", takes(key));
}

std::string shortest(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Tests single characters only. Whether they form a number in that order is left to parse_real64.
bool is_number_character(char c) {
  return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// "50%" is first tried as 50 / 100 = 0.5. If the setting does not take that, the number without
// its sign is tried as it stands.
std::optional<std::string> percent_reason(std::string_view key, std::string_view value) {
  if (!value.ends_with('%')) return std::nullopt;
  const std::string_view number = config::trim_white_space(value.substr(0, value.size() - 1));
  if (const std::optional<double> parsed = config::parse_real64(number)) {
    // A share of a whole is a fraction; offered only when the setting holds it as it is.
    const std::string fraction = shortest(*parsed / 100);
    if (taken_as_written(key, fraction)) return cat("a percent sign: write ", key, " = ", fraction);
  }
  return instead(key, number, "a percent sign");
}

// "0x10": the plug-in reads hexadecimal only in model hashes.
std::optional<std::string> hexadecimal_reason(std::string_view key, std::string_view value) {
  if (!value.starts_with("0x") && !value.starts_with("0X")) return std::nullopt;
  const std::string_view digits = value.substr(2);
  std::uint64_t number = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  // from_chars stops at the first character that is no hexadecimal digit and reports an error
  // above 64 bits. "0x" alone, "0x1G" and an overflowing number are therefore left to the later
  // checks.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return instead(key, host::decimal(number),
                 "a hexadecimal number, which the plug-in reads only in model hashes");
}

// A number written in groups of three digits: "1 000", "1,000.5", "1.000.000", "1'000".
struct DigitGroups {
  // Points into the constant text of group_separators, not into the value, so it stays valid when
  // the struct is returned.
  std::string_view separator;
  // Counts the groups after the leading digits: "1,234,567" has 2.
  std::size_t groups = 0;
  bool fraction = false;
  // The number without separators, with '.' for decimals.
  std::string number;
};

// The last three are longer than one byte, so separators are texts rather than characters and
// positions advance by the separator's size.
constexpr std::array<std::string_view, 8> group_separators{
    " ", ",", ".", "'", "_", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};

std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// Accepts the value only if the whole of it fits the pattern. "1,234,567.5" has the lead "1" and
// two groups, giving "1234567", then the decimals, giving "1234567.5" with fraction set.
std::optional<DigitGroups> digit_groups(std::string_view value) {
  DigitGroups found;
  std::size_t at = 0;
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
    found.number += value[0];
    ++at;
  }
  const std::size_t lead = digits_at(value, at);
  // A grouped number starts with one to three digits, so "1000,5" is turned away here and can
  // still be taken for a decimal comma.
  if (lead == 0 || lead > 3) return std::nullopt;
  found.number += value.substr(at, lead);
  at += lead;
  // No entry is the beginning of another, so at most one can match and the order of the list does
  // not matter.
  for (std::string_view separator : group_separators) {
    if (value.substr(at).starts_with(separator)) found.separator = separator;
  }
  if (found.separator.empty()) return std::nullopt;
  // Exactly three digits must follow each separator: "1,2345" ends with no group and is rejected
  // below. The separator is fixed by its first use, so mixed ones do not pass as groups.
  while (value.substr(at).starts_with(found.separator) &&
         digits_at(value, at + found.separator.size()) == 3) {
    at += found.separator.size();
    found.number += value.substr(at, 3);
    at += 3;
    ++found.groups;
  }
  if (found.groups == 0) return std::nullopt;
  // A decimal mark other than the separator, then the decimals.
  if (at < value.size() && (value[at] == '.' || value[at] == ',') &&
      found.separator != value.substr(at, 1)) {
    const std::size_t decimals = digits_at(value, at + 1);
    if (decimals == 0) return std::nullopt;
    found.number += cat(".", value.substr(at + 1, decimals));
    found.fraction = true;
    at += 1 + decimals;
  }
  // Anything left over, such as a unit or a short last group as in "1,234,56", means this is not
  // simply a grouped number.
  if (at != value.size()) return std::nullopt;
  return found;
}

std::string_view separator_name(std::string_view separator) {
  if (separator == " ") return "spaces";
  if (separator == ",") return "commas";
  if (separator == ".") return "points";
  if (separator == "'") return "apostrophes";
  if (separator == "_") return "underscores";
  return "non-breaking spaces";
}

std::optional<std::string> digit_groups_reason(std::string_view key, std::string_view value) {
  const std::optional<DigitGroups> grouped = digit_groups(value);
  if (!grouped) return std::nullopt;
  const bool as_groups = taken_as_written(key, grouped->number);
  const std::string problem = cat(separator_name(grouped->separator), " between groups of digits");
  // "1,500" is one thousand five hundred, or one and a half written with a decimal comma.
  if (grouped->separator == "," && grouped->groups == 1 && !grouped->fraction) {
    // Here the value is an optional sign, one to three digits, one comma and three digits, so find
    // hits the only comma.
    std::string dotted(value);
    dotted[dotted.find(',')] = '.';
    const std::string decimal = shortest(*config::parse_real64(dotted));
    // The kind must be checked too: "1,000" as a decimal is shortened to "1", which a whole number
    // setting could take although a decimal was never possible there.
    const bool as_decimal = kind_of(key) == Kind::real && taken_as_written(key, decimal);
    if (as_groups && as_decimal) {
      return cat("a comma in the number: write ", key, " = ", grouped->number,
                 " if it separates thousands, or ", key, " = ", decimal,
                 " if it is a decimal comma");
    }
    // For a setting from 0.5 to 200, "1,500" fits only as 1.5, so the other reading is not
    // mentioned. When only the grouped reading fits, control goes on to the last return.
    if (as_decimal) return cat("a decimal comma: write ", key, " = ", decimal);
    if (!as_groups) return cat("a comma in the number; ", takes(key));
  }
  return instead(key, grouped->number, problem);
}

// The factor from a unit of time to seconds; none for a word that is no unit of time.
std::optional<double> seconds_per(std::string_view unit) {
  struct Unit {
    std::string_view word;
    double seconds;
  };
  constexpr std::array<Unit, 15> units{{{"ms", 0.001},
                                        {"msec", 0.001},
                                        {"msecs", 0.001},
                                        {"millisecond", 0.001},
                                        {"milliseconds", 0.001},
                                        {"s", 1},
                                        {"sec", 1},
                                        {"secs", 1},
                                        {"second", 1},
                                        {"seconds", 1},
                                        {"min", 60},
                                        {"mins", 60},
                                        {"minute", 60},
                                        {"minutes", 60},
                                        {"h", 3600}}};
  const std::string word = config::ascii_lower(unit);
  for (const Unit& known : units) {
    if (known.word == word) return known.seconds;
  }
  return std::nullopt;
}

// The unit of time a key's name ends with: interval_ms, start_delay_s, retry_secs.
std::optional<double> seconds_per_unit_of(std::string_view key) {
  // Only the part after the last underscore counts. A result therefore implies that the key has an
  // underscore, which the caller relies on when it cuts the unit out of the key for its message.
  const std::size_t underscore = key.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  return seconds_per(key.substr(underscore + 1));
}

// A number followed by a unit or other text: "10m", "10 m", "2 s" for a setting in milliseconds.
std::optional<std::string> text_after_number_reason(std::string_view key, std::string_view value) {
  std::size_t end = 0;
  while (end < value.size() && is_number_character(value[end])) ++end;
  // Needs both a number at the start and something after it. A value made up only of number
  // characters is left to the size check.
  if (end == 0 || end == value.size()) return std::nullopt;
  std::string_view number = value.substr(0, end);
  // "2e" of "2em" is no number, but "2" is.
  while (!number.empty() && !is_digit(number.back())) number.remove_suffix(1);
  const std::optional<double> parsed = config::parse_real64(number);
  if (!parsed) return std::nullopt;
  // Starts where the shortened number ends, so the letters dropped above belong to the text: "2em"
  // gives "2" and "em".
  const std::string_view after = config::trim_white_space(value.substr(number.size()));
  const std::optional<double> unit = seconds_per(after);
  const std::optional<double> key_unit = seconds_per_unit_of(key);
  // "2 s" for interval_ms is 2 * 1 / 0.001 = 2000. When both units are the same, nothing needs
  // converting and the number alone is tried below.
  if (unit && key_unit && *unit != *key_unit) {
    const std::string converted = shortest(*parsed * *unit / *key_unit);
    const std::string problem = cat("a unit after the number: ", number, " ", after, " is ",
                                    converted, " ", key.substr(key.rfind('_') + 1));
    return instead(key, converted, problem);
  }
  if (taken_as_written(key, number)) {
    return cat("text after the number: write only the number, ", key, " = ", number);
  }
  return cat("text after the number; ", takes(key));
}

// A number written as the plug-in reads numbers but beyond what its type holds (1e400, a whole
// number of more than 64 bits): the plug-in ignores it instead of pulling it to the limit.
std::optional<std::string> too_large_reason(std::string_view key, std::string_view value,
                                            Kind kind) {
  const bool whole_digits = value.find_first_not_of("+0123456789") == std::string_view::npos;
  // Only the form is tested, so the answer is right only for a value the reader has already
  // refused. A whole number with a minus sign does not match and is reported later as negative.
  if (kind == Kind::whole ? !whole_digits : !config::is_decimal_real(value)) return std::nullopt;
  const Range range = range_of(key);
  // "-1e400" is pointed to the lowest value, "1e400" to the highest.
  const bool negative = value.starts_with('-');
  return cat(
      "a number too large to read, so the plug-in ignores it instead of pulling it to the "
      "limit; ",
      key, kind == Kind::whole ? " takes a whole number from " : " takes a number from ",
      range.lowest, " to ", range.highest, ": for the ", negative ? "smallest" : "largest",
      ", write ", key, " = ", negative ? range.lowest : range.highest);
}

// The edits (a letter added, removed, changed, or two neighbours swapped) from one text to the
// other.
std::size_t edit_distance(std::string_view from, std::string_view to) {
  // d[i][j] is the number of edits from the first i letters of one text to the first j of the
  // other. The first row and column stand for an empty text, where each letter costs one edit.
  std::vector<std::vector<std::size_t>> d(from.size() + 1, std::vector<std::size_t>(to.size() + 1));
  for (std::size_t i = 0; i <= from.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= to.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Swapped neighbours cost one edit instead of two changes, so "raduis" is 1 away from
      // "radius".
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[from.size()][to.size()];
}

}  // namespace

// The order matters. Marks around or after the value come first because they apply to every kind,
// on/off settings included. Percent, hexadecimal and grouped numbers must come before the check
// for text after a number, which would otherwise take "0x10" for "0" followed by "x10".
std::string unreadable_reason(std::string_view key, std::string_view value) {
  if (value.empty()) return cat("no value after '='; ", takes(key));
  if (value.starts_with('=')) {
    return instead(key, config::trim_white_space(value.substr(1)), "a second '='");
  }
  // The size check keeps a lone quote from counting as both the opening and the closing one, and
  // keeps size() - 2 from wrapping around.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return instead(key, config::trim_white_space(value.substr(1, value.size() - 2)),
                   "quotes around the value");
  }
  if (const std::size_t hash = value.find('#'); hash != std::string_view::npos) {
    return instead(key, config::trim_white_space(value.substr(0, hash)),
                   "a '#' after a value is part of the value, not a comment (a ';' starts one)");
  }
  const Kind kind = kind_of(key);
  if (kind == Kind::boolean) return cat("not a word for on or off; ", takes(key));
  if (std::optional<std::string> reason = percent_reason(key, value)) return *reason;
  if (std::optional<std::string> reason = hexadecimal_reason(key, value)) return *reason;
  if (std::optional<std::string> reason = digit_groups_reason(key, value)) return *reason;
  if (value.find(',') != std::string_view::npos) {
    // All commas become points. "1,5" gives "1.5"; "1,2,3" gives "1.2.3", which is no number, so
    // the answer then says what the setting takes.
    std::string dotted(value);
    for (char& c : dotted) {
      if (c == ',') c = '.';
    }
    return instead(key, dotted, kind == Kind::whole ? "a comma in the number" : "a decimal comma");
  }
  if (std::optional<std::string> reason = text_after_number_reason(key, value)) return *reason;
  if (std::optional<std::string> reason = too_large_reason(key, value, kind)) return *reason;
  if (kind == Kind::whole) {
    // A real number that a whole number setting refused is either below zero, like "-5", or has
    // another form, like "2.5".
    if (const std::optional<double> real = config::parse_real64(value)) {
      return cat(*real < 0 ? "a negative number; " : "not a whole number; ", takes(key));
    }
  }
  return cat("not a number the plug-in reads; ", takes(key));
}

// Goes from the surest match to the weakest. The result refers to the configuration's own key
// list, not to the local copy of the typed text, so it outlives this call.
std::optional<std::string_view> key_meant(std::string_view unknown_key) {
  std::string typed = config::ascii_lower(unknown_key);
  for (char& c : typed) {
    if (c == '-' || c == ' ') c = '_';
  }
  const std::span<const std::string_view> keys = config::setting_keys();
  // Every key is compared for equality first, so that an exact match is not lost to an earlier key
  // that merely shares its beginning.
  for (std::string_view key : keys) {
    if (typed == key) return key;
  }
  constexpr std::size_t shortest_part = 4;
  // Very short text would be the start of many keys, and empty text is the start of every one.
  // Among several matches the first in the list wins.
  if (typed.size() >= shortest_part) {
    for (std::string_view key : keys) {
      if (key.starts_with(typed) || typed.starts_with(key)) return key;
    }
  }
  std::optional<std::string_view> nearest;
  std::size_t nearest_distance = 3;
  for (std::string_view key : keys) {
    const std::size_t distance = edit_distance(typed, key);
    // At most 2 edits are allowed, and no more than a quarter of the key's length: one edit needs
    // a key of 4 letters, two need 8. On a tie the earlier key stays.
    if (distance < nearest_distance && distance * 4 <= key.size()) {
      nearest = key;
      nearest_distance = distance;
    }
  }
  return nearest;
}

std::optional<std::string> line_with_equals(std::string_view line) {
  const std::string lower = config::ascii_lower(line);
  for (std::string_view key : config::setting_keys()) {
    if (!lower.starts_with(key)) continue;
    std::string_view rest = config::trim_white_space(line.substr(key.size()));
    // Equal sizes mean that nothing was trimmed, so the key runs straight into other text, perhaps
    // as the start of a longer key. Unless a ':' follows, the search goes on.
    if (rest.size() == line.size() - key.size() && !rest.starts_with(':')) continue;
    if (rest.starts_with(':')) rest = config::trim_white_space(rest.substr(1));
    // The first key that is properly set apart decides; no later key is tried when its value is
    // missing or not taken.
    if (rest.empty() || !taken_as_written(key, rest)) return std::nullopt;
    return cat(key, " = ", rest);
  }
  return std::nullopt;
}

std::optional<std::string> pulled_value_reason(std::string_view key, std::string_view value) {
  const std::optional<DigitGroups> grouped = digit_groups(value);
  // Only a single group after a point can be mistaken this way: "1.000" is also a valid decimal,
  // while "1.000.000" is not.
  if (!grouped || grouped->separator != "." || grouped->groups != 1 || grouped->fraction) {
    return std::nullopt;
  }
  // Without this test the message could suggest 1000 to a setting that would not take it either.
  if (!taken_as_written(key, grouped->number)) return std::nullopt;
  return cat("'.' is the decimal point, so ", value, " is ", shortest(*config::parse_real64(value)),
             "; for ", grouped->number, " write ", key, " = ", grouped->number);
}

}  // namespace ravelhatch::check
