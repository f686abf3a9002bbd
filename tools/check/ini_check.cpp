#include "ini_check.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "host/log_format.hpp"
#include "platform/platform.hpp"
#include "text_table.hpp"

namespace ravelhatch::check {
namespace {

using config::LineFate;
using config::LineKind;
using config::LineReport;
using host::cat;
using host::decimal;

template <typename Real>
std::string shortest(Real value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string_view pass_over_reason(config::PassOver reason) {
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
      return "saved as UTF-16; the plug-in reads only UTF-8";
    case config::PassOver::not_utf8:
      return "not valid UTF-8, which the plug-in requires";
  }
  return "";
}

std::string candidate_line(const config::CandidateOutcome& outcome) {
  if (outcome.file) {
    return cat("  read ", outcome.path, " (", decimal(outcome.file->text.size()), " bytes)");
  }
  std::string line = cat("  passed over ", outcome.path, ": ", pass_over_reason(outcome.reason));
  if (outcome.reason == config::PassOver::too_large && outcome.size) {
    line += cat(" (", decimal(*outcome.size), " bytes)");
  }
  return line;
}

std::string fate_text(const LineReport& line) {
  const std::string value = setting_text(line.in_force);
  std::string text;
  switch (line.fate) {
    case LineFate::not_a_setting:
      text = line.kind == LineKind::section ? "ignored: a section header"
                                            : "ignored: not a setting (no '=')";
      break;
    case LineFate::applied:
      text = line.key == "models" ? cat("applied: adds ", value) : cat("applied: ", value);
      break;
    case LineFate::pulled_to_limit:
      text = cat("out of range: pulled to the limit, ", value);
      break;
    case LineFate::unreadable:
      text = cat("ignored: the value cannot be read; ", line.key, " stays ", value);
      break;
    case LineFate::unknown_key:
      text = "ignored: unknown key (the plug-in warns)";
      break;
    case LineFate::no_model_hash:
      text = "ignored: no good model hash";
      break;
    case LineFate::replaced:
      text = cat("replaced by line ", decimal(line.replaced_by), " (", value, ")");
      break;
  }
  for (const std::string& bad : line.bad_model_hashes) {
    text += cat("; bad model hash '", bad, "' ignored (the plug-in warns)");
  }
  return text;
}

// At most about 60 bytes of the text, cut before a whole UTF-8 character.
std::string shortened(std::string text) {
  constexpr std::size_t longest = 60;
  if (text.size() <= longest) return text;
  std::size_t cut = longest;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

std::string line_text(const LineReport& line) {
  if (line.kind != LineKind::key_line) return shortened(line.value);
  return shortened(line.value.empty() ? cat(line.key, " =") : cat(line.key, " = ", line.value));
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

}  // namespace

std::string setting_text(const config::SettingValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<V, std::uint64_t>) {
          return decimal(v);
        } else if constexpr (std::is_same_v<V, std::vector<std::uint64_t>>) {
          std::string text;
          for (std::uint64_t hash : v) {
            if (!text.empty()) text += ',';
            text += host::model_hash(hash);
          }
          return text.empty() ? "(none)" : text;
        } else {
          return shortest(v);
        }
      },
      value);
}

IniCheck check_ini(const std::string& utf8_path) {
  IniCheck check;
  check.settings = config::default_settings();
  const std::vector<std::string> candidates =
      platform::is_directory(utf8_path)
          ? config::candidate_paths(utf8_path, platform::native_path_style())
          : std::vector<std::string>{utf8_path};
  check.candidates = config::examine_candidates(candidates);
  if (check.candidates.empty() || !check.candidates.back().file) return check;
  check.file_read = true;
  check.warnings =
      config::apply_ini_text(check.settings, check.candidates.back().file->text, &check.lines);
  return check;
}

std::string ini_report(const IniCheck& check) {
  std::string text = "settings file, looked up as the plug-in does:\n";
  for (const config::CandidateOutcome& outcome : check.candidates) {
    text += candidate_line(outcome) + "\n";
  }
  if (!check.file_read) {
    text +=
        "no settings file qualifies: the plug-in runs on its defaults and warns "
        "\"ravelhatch.ini not found beside the plugin; using defaults\"\n";
  } else {
    TextTable lines({"line", "text", "fate"});
    for (const LineReport& line : check.lines) {
      if (line.kind == LineKind::blank || line.kind == LineKind::comment) continue;
      lines.add({decimal(line.number), line_text(line), fate_text(line)});
    }
    text += cat("\n", lines.text());
    if (!check.warnings.empty()) {
      text += "\nthe plug-in warns in its log:\n";
      for (const std::string& warning : check.warnings) text += cat("  ", warning, "\n");
    }
  }
  TextTable settings({"setting", "value", "from"});
  for (std::string_view key : config::setting_keys()) {
    settings.add({std::string(key), setting_text(config::setting_value(check.settings, key)),
                  source_of(check, key)});
  }
  return cat(text, "\n", settings.text());
}

}  // namespace ravelhatch::check
