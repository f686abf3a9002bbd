#include "ini_check.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "byte_source.hpp"
#include "check_paths.hpp"
#include "config/ini_text.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "host/messages.hpp"
#include "platform/platform.hpp"
#include "platform/unicode.hpp"
#include "text/text_table.hpp"
#include "text/wording.hpp"
#include "value_reasons.hpp"

namespace ravelhatch::check {

using text::counted;
using text::TextTable;
namespace {

namespace fs = std::filesystem;

using config::LineFate;
using config::LineKind;
using config::LineReport;
using config::setting_text;
using host::cat;
using host::decimal;

// The text with control characters written as \xNN, so that a NUL or a lone CR of a file saved
// in another encoding shows in the report instead of garbling it.
std::string visible(std::string_view text) {
  std::string shown;
  for (char c : text) {
    // char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and pass for a
    // control character. As an unsigned value it reaches the last branch and is copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char digits[] = "0123456789abcdef";
      shown += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
    } else {
      shown += c;
    }
  }
  return shown;
}

// What to do with a file in another encoding than UTF-8.
constexpr std::string_view save_as_utf8 = "save it as UTF-8 (in Notepad: Save as, Encoding UTF-8)";

std::string pass_over_reason(config::PassOver reason) {
  switch (reason) {
    case config::PassOver::not_found:
      return "not found";
    case config::PassOver::too_large:
      return "over 65536 bytes, which the plug-in does not read";
    case config::PassOver::not_a_file:
      return "a folder, not a file";
    case config::PassOver::unreadable:
      return "it cannot be opened or read";
    case config::PassOver::utf16:
      return cat("saved as UTF-16; the plug-in reads only UTF-8: ", save_as_utf8);
    case config::PassOver::not_utf8:
      return "not valid UTF-8, which the plug-in requires";
  }
  return "";
}

// Where a file that is not valid UTF-8 first breaks it: "line 3, byte 12 of the line is 0xe9".
std::optional<std::string> first_bad_utf8(const std::string& path) {
  const std::optional<std::string> text =
      platform::read_file(path, config::max_settings_file_bytes);
  if (!text) return std::nullopt;
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t at = 0; at < text->size();) {
    const platform::Utf8Sequence sequence = platform::decode_utf8_at(*text, at);
    if (!sequence.valid) {
      return cat("line ", decimal(line), ", byte ", decimal(at - line_start + 1),
                 " of the line is ", host::hex(static_cast<unsigned char>((*text)[at])));
    }
    if ((*text)[at] == '\n') {
      ++line;
      line_start = at + 1;
    }
    at += sequence.length;
  }
  return std::nullopt;
}

std::string rename_advice(std::string_view reason) {
  return cat("the plug-in reads only a file named ", config::settings_file_name, ", and ", reason,
             ": rename it to ", config::settings_file_name);
}

std::string candidate_line(const config::CandidateOutcome& outcome,
                           const std::optional<std::string>& wrong_name) {
  if (outcome.file && wrong_name) {
    return cat("  passed over ", outcome.path, " (",
               counted(outcome.file->text.size(), "byte", "bytes"),
               "): ", rename_advice(*wrong_name));
  }
  if (outcome.file) {
    return cat("  read ", outcome.path, " (", counted(outcome.file->text.size(), "byte", "bytes"),
               ")");
  }
  // The plug-in does not tell a missing file from one it may not open; the checker can.
  const bool may_be_denied = outcome.reason == config::PassOver::not_found ||
                             outcome.reason == config::PassOver::unreadable;
  const std::optional<std::string> denied =
      may_be_denied ? access_problem(outcome.path) : std::nullopt;
  std::string line = cat("  passed over ", outcome.path, ": ",
                         denied ? *denied : pass_over_reason(outcome.reason));
  if (outcome.reason == config::PassOver::not_utf8) {
    if (const std::optional<std::string> where = first_bad_utf8(outcome.path)) {
      line += cat(": ", *where,
                  " (saved as ANSI or Latin-1?); one such byte, even in a comment, makes the "
                  "plug-in pass over the whole file: ",
                  save_as_utf8);
    }
  }
  if (outcome.reason == config::PassOver::too_large && outcome.stamp) {
    line += cat(" (", decimal(outcome.stamp->size), " bytes)");
  }
  if (wrong_name && outcome.reason != config::PassOver::not_found) {
    line += cat("; ", rename_advice(*wrong_name));
  }
  return line;
}

// The value that line `number` set, in the file's terms.
std::string value_set_by(const std::vector<LineReport>& lines, std::size_t number) {
  // A replaced line stores just the number of the line that took over, so that line's value is
  // looked up here; a "?" stands in when no report has the number.
  const auto line = std::ranges::find(lines, number, &LineReport::number);
  return line == lines.end() ? std::string("?") : setting_text(line->in_force);
}

// Puts into words what apply_ini_text recorded about one line. The meaning of in_force depends on
// the fate: it is the value the line set, or the one that stays when the line could not be read.
std::string fate_text(const LineReport& line, const std::vector<LineReport>& lines) {
  const std::string value = setting_text(line.in_force);
  std::string text;
  switch (line.fate) {
    case LineFate::not_a_setting:
      if (line.kind == LineKind::section) {
        text = "ignored: a section header";
      } else if (const std::optional<std::string> fixed = line_with_equals(line.value)) {
        text = cat("ignored: not a setting (no '='); write ", *fixed);
      } else {
        text = "ignored: not a setting (no '=')";
      }
      break;
    case LineFate::applied:
      text = line.key == "models" ? cat("applied: adds ", value) : cat("applied: ", value);
      break;
    case LineFate::pulled_to_limit:
      text = cat("out of range: pulled to the limit, ", value);
      // lines_report adds its explanation under the same condition, so the two tests must stay
      // alike or the hint points at nothing.
      if (pulled_value_reason(line.key, line.value)) text += " (why: below)";
      break;
    case LineFate::unreadable:
      text = cat("ignored: cannot be read (why: below); ", line.key, " stays ", value);
      break;
    case LineFate::unknown_key:
      text = "ignored: unknown key (the plug-in warns)";
      if (const std::optional<std::string_view> meant = key_meant(line.key)) {
        text += cat("; did you mean ", *meant, "?");
      }
      break;
    case LineFate::no_model_hash:
      text = "ignored: no good model hash";
      break;
    case LineFate::replaced:
      text = cat("set ", value, "; replaced by line ", decimal(line.replaced_by), " (",
                 value_set_by(lines, line.replaced_by), ")");
      break;
  }
  // Runs whatever the line's fate, so a line that holds both good and bad hashes can report both.
  for (const std::string& bad : line.bad_model_hashes) {
    text += cat("; bad model hash '", visible(bad), "' ignored (the plug-in warns)");
  }
  return text;
}

// The line as it was typed, tabs and all, without the white space at its ends.
std::string line_text(const std::vector<std::string_view>& typed, const LineReport& line) {
  const std::string_view text = line.number <= typed.size() ? typed[line.number - 1] : line.value;
  return visible(config::strip_leading_byte_order_marks(config::trim_white_space(text)));
}

// Where the value in force of `key` came from: its lines, or the default.
std::string source_of(const IniCheck& check, std::string_view key) {
  std::vector<std::size_t> numbers;
  for (const LineReport& line : check.lines) {
    if (line.key != key) continue;
    if (line.fate == LineFate::applied || line.fate == LineFate::pulled_to_limit) {
      numbers.push_back(line.number);
    }
  }
  if (numbers.empty()) return "default";
  std::string text = key == "models" ? "default and line" : "line";
  if (numbers.size() > 1) text += "s";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += cat(i == 0 ? " " : ", ", decimal(numbers[i]));
  }
  return text;
}

// What became of each line, and why the values that cannot be read cannot.
std::string lines_report(const IniCheck& check, std::size_t columns) {
  TextTable lines({"line", "text", "fate"});
  constexpr std::size_t widest_text = 60;
  lines.limit_width(1, widest_text);
  TextTable reasons({"line", "why"});
  TextTable misread({"line", "why"});
  std::size_t shown = 0;
  std::size_t unreadable = 0;
  std::size_t pulled = 0;
  const std::vector<std::string_view> typed =
      config::split_lines(check.candidates.back().file->text);
  for (const LineReport& line : check.lines) {
    if (line.kind == LineKind::blank || line.kind == LineKind::comment) continue;
    lines.add({decimal(line.number), line_text(typed, line), fate_text(line, check.lines)});
    ++shown;
    if (line.fate == LineFate::pulled_to_limit) {
      if (const std::optional<std::string> why = pulled_value_reason(line.key, line.value)) {
        misread.add({decimal(line.number), visible(*why)});
        ++pulled;
      }
    }
    if (line.fate != LineFate::unreadable) continue;
    reasons.add({decimal(line.number), visible(unreadable_reason(line.key, line.value))});
    ++unreadable;
  }
  if (shown == 0) {
    return "\nthe file holds no settings (only blank lines and comments, if any): every setting "
           "keeps its default\n";
  }
  std::string text = cat("\n", lines.text(columns));
  if (unreadable != 0) {
    text += cat("\nthe plug-in ignores these values without a word in its log:\n",
                reasons.text(columns));
  }
  if (pulled != 0) {
    text += cat("\nthese values may not be what was meant:\n", misread.text(columns));
  }
  if (check.candidates.back().file->text.find('\0') != std::string::npos) {
    text += cat("\nthe file holds NUL bytes: it looks saved as UTF-16 without a byte-order mark; ",
                save_as_utf8, "\n");
  }
  return text;
}

}  // namespace

IniCheck check_ini(const std::string& utf8_path) {
  IniCheck check;
  // Set before the early return below, so the report can list the values in force even when no
  // file is read.
  check.settings = config::default_settings();
  // A folder is made absolute first, so the candidates are the paths the plug-in would form; other
  // input, a missing path included, is the one candidate, exactly as given.
  const std::vector<std::string> candidates =
      platform::is_directory(utf8_path)
          ? config::candidate_paths(folder_as_the_plugin_sees_it(utf8_path),
                                    platform::native_path_style())
          : std::vector<std::string>{utf8_path};
  check.candidates = config::examine_candidates(candidates);
  for (const config::CandidateOutcome& outcome : check.candidates) {
    const fs::path path = path_of_utf8(outcome.path);
    // One entry is pushed per candidate, an empty one included, because ini_report reads both
    // lists with the same index. The folder is scanned just for a missing file; one that was found
    // but rejected has its own reason.
    check.near_names.push_back(outcome.reason == config::PassOver::not_found && !outcome.file
                                   ? near_names_in(utf8_of(path.parent_path()))
                                   : std::vector<NearName>{});
  }
  // True when the path was taken as given, not built from a folder. The name in it was then chosen
  // by the user and has to be judged.
  if (candidates.size() == 1 && candidates.front() == utf8_path) {
    check.wrong_name = wrong_name_reason(utf8_of(path_of_utf8(utf8_path).filename()));
  }
  // Just the last candidate is asked for a file, which relies on examine_candidates stopping at
  // the file it accepts. Returning here leaves `lines` and `warnings` empty.
  if (check.candidates.empty() || !check.candidates.back().file) return check;
  check.file_read = true;
  check.warnings =
      config::apply_ini_text(check.settings, check.candidates.back().file->text, &check.lines);
  return check;
}

std::string ini_report(const IniCheck& check, std::size_t columns) {
  std::string text = "settings file, looked up as the plug-in does:\n";
  for (std::size_t i = 0; i < check.candidates.size(); ++i) {
    text += candidate_line(check.candidates[i], check.wrong_name) + "\n";
    for (const NearName& near : check.near_names[i]) {
      text += cat("    beside it, ", near.name, ": ", rename_advice(near.reason), "\n");
    }
  }
  if (!check.file_read) {
    text += cat("no settings file qualifies: the plug-in runs on its defaults and warns \"",
                host::line<host::MessageId::ini_not_found>().text, "\"\n");
  } else {
    if (check.wrong_name) text += "\nwhat the plug-in would make of it once renamed:\n";
    text += lines_report(check, columns);
    if (!check.warnings.empty()) {
      text += "\nthe plug-in warns in its log:\n";
      for (const host::Line& warning : check.warnings)
        text += cat("  ", visible(warning.text), "\n");
    }
  }
  TextTable settings({"setting", "value", "from"});
  settings.break_column(1);
  for (std::string_view key : config::setting_keys()) {
    settings.add({std::string(key), setting_text(config::setting_value(check.settings, key)),
                  source_of(check, key)});
  }
  return cat(text, "\n", settings.text(columns));
}

}  // namespace ravelhatch::check
