#include "value_reasons.hpp"

#include <charconv>
#include <optional>
#include <vector>

#include "config/ini_settings.hpp"
#include "config/ini_text.hpp"
#include "config/ini_values.hpp"
#include "host/log_format.hpp"
#include "ini_check.hpp"

namespace ravelhatch::check {
namespace {

using config::LineFate;
using host::cat;

enum class Kind { boolean, whole, real };

Kind kind_of(std::string_view key) {
  const config::SettingValue value = config::setting_value(config::default_settings(), key);
  if (std::holds_alternative<bool>(value)) return Kind::boolean;
  if (std::holds_alternative<std::uint64_t>(value)) return Kind::whole;
  return Kind::real;
}

// What the plug-in makes of `key = text`, read as it reads a line of the file.
LineFate fate_of(std::string_view key, std::string_view text) {
  config::Settings settings = config::default_settings();
  std::vector<config::LineReport> report;
  (void)config::apply_ini_text(settings, cat(key, " = ", text), &report);
  return report.size() == 1 ? report.front().fate : LineFate::unreadable;
}

bool readable(std::string_view key, std::string_view text) {
  const LineFate fate = fate_of(key, text);
  return fate == LineFate::applied || fate == LineFate::pulled_to_limit;
}

std::string words(std::span<const std::string_view> list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    text += cat(i == 0 ? "" : i + 1 == list.size() ? " or " : ", ", list[i]);
  }
  return text;
}

// What the setting of `key` takes, for a sentence "radius takes ...".
std::string what_is_read(std::string_view key) {
  const config::SettingValue fallback = config::setting_value(config::default_settings(), key);
  switch (kind_of(key)) {
    case Kind::boolean:
      return cat(words(config::true_words), " (on), or ", words(config::false_words), " (off)");
    case Kind::whole:
      return cat("a whole number, such as ", setting_text(fallback));
    case Kind::real:
      break;
  }
  return cat("a number with '.' for decimals, such as ", setting_text(fallback));
}

std::string takes(std::string_view key) { return cat(key, " takes ", what_is_read(key)); }

// The fix when the plug-in reads it, else what the setting takes.
std::string instead(std::string_view key, std::string_view fixed, std::string_view problem) {
  if (readable(key, fixed)) return cat(problem, ": write ", key, " = ", fixed);
  return cat(problem, "; ", takes(key));
}

std::string shortest(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool is_number_character(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

std::optional<std::string> percent_reason(std::string_view key, std::string_view value) {
  if (!value.ends_with('%')) return std::nullopt;
  const std::string_view number = config::trim_white_space(value.substr(0, value.size() - 1));
  if (const std::optional<double> parsed = config::parse_real64(number)) {
    // A share of a whole is a fraction; offered only when the setting holds it as it is.
    const std::string fraction = shortest(*parsed / 100);
    if (fate_of(key, fraction) == LineFate::applied) {
      return cat("a percent sign: write ", key, " = ", fraction);
    }
  }
  return instead(key, number, "a percent sign");
}

// A number followed by a unit or other text: "10m", "10 m".
std::optional<std::string> text_after_number_reason(std::string_view key, std::string_view value) {
  std::size_t end = 0;
  while (end < value.size() && is_number_character(value[end])) ++end;
  if (end == 0 || end == value.size()) return std::nullopt;
  std::string_view number = value.substr(0, end);
  // "2e" of "2em" is no number, but "2" is.
  while (!number.empty() && !(number.back() >= '0' && number.back() <= '9')) {
    number.remove_suffix(1);
  }
  if (number.empty() || !readable(key, number)) return std::nullopt;
  return cat("text after the number: write only the number, ", key, " = ", number);
}

}  // namespace

std::string unreadable_reason(std::string_view key, std::string_view value) {
  if (value.empty()) return cat("no value after '='; ", takes(key));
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
  if (value.find(',') != std::string_view::npos) {
    std::string dotted(value);
    for (char& c : dotted) {
      if (c == ',') c = '.';
    }
    return instead(key, dotted, kind == Kind::whole ? "a comma in the number" : "a decimal comma");
  }
  if (std::optional<std::string> reason = text_after_number_reason(key, value)) return *reason;
  if (kind == Kind::whole) {
    if (const std::optional<double> real = config::parse_real64(value)) {
      return cat(*real < 0 ? "a negative number; " : "not a whole number; ", takes(key));
    }
  }
  return cat("not a number the plug-in reads; ", takes(key));
}

}  // namespace ravelhatch::check
