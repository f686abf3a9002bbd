// Feeds arbitrary bytes to apply_ini_text and checks what must hold for any file: the model
// list keeps the built-in hashes first and never holds 0 or a duplicate, every number lies
// within its limits, force_flag is 0 or 1, applying the same text a second time changes
// nothing, and the report of each line's fate agrees, down to the warnings it accounts for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_settings.hpp"
#include "config/ini_text.hpp"
#include "config/settings.hpp"
#include "host/line.hpp"
#include "host/messages.hpp"

namespace ravelhatch::config {
namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void check_models(const std::vector<std::uint64_t>& models) {
  const std::size_t builtins = std::size(builtin_model_hashes);
  require(models.size() >= builtins, "models holds the built-in hashes");
  require(
      std::equal(std::begin(builtin_model_hashes), std::end(builtin_model_hashes), models.begin()),
      "models starts with the built-in hashes in order");
  require(std::find(models.begin(), models.end(), 0) == models.end(), "models holds no zero");
  std::vector<std::uint64_t> sorted = models;
  std::sort(sorted.begin(), sorted.end());
  require(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(),
          "models holds no duplicate");
}

// Every number setting of the settings table, in the file's own terms, lies within its range
// (false for NaN too).
void check_settings(const Settings& s) {
  check_models(s.models);
  for (const std::string_view key : setting_keys()) {
    const std::optional<SettingRange> range = setting_range(key);
    if (!range) continue;
    const SettingValue value = setting_value(s, key);
    const bool within =
        value.index() == range->lowest.index() && range->lowest <= value && value <= range->highest;
    if (!within) std::fprintf(stderr, "%.*s: ", static_cast<int>(key.size()), key.data());
    require(within, "every number within its limits");
  }
  require(s.force_flag == 0 || s.force_flag == 1, "force_flag is 0 or 1");
}

// Asking for the line report changes neither the settings nor the warnings; the report has one
// entry per line, the warnings are those of the lines that report them (an unknown key's, the
// bad tokens of a models line), in file order, and a replaced line names a later line of the
// same key.
void check_line_report(std::string_view text, const Settings& settings,
                       const std::vector<host::Line>& warnings) {
  Settings reported = default_settings();
  std::vector<LineReport> report;
  require(apply_ini_text(reported, text, &report) == warnings, "the report changes no warning");
  require(reported == settings, "the report changes no setting");
  require(report.size() == (text.empty() ? 0 : split_lines(text).size()), "a report per line");
  std::vector<host::Line> reported_warnings;
  for (std::size_t i = 0; i < report.size(); ++i) {
    const LineReport& line = report[i];
    require(line.number == i + 1, "the lines are numbered from 1");
    for (const std::string& token : line.bad_model_hashes) {
      reported_warnings.push_back(host::line<host::MessageId::bad_model_hash>(token));
    }
    if (line.fate == LineFate::unknown_key) {
      reported_warnings.push_back(host::line<host::MessageId::unknown_ini_key>(line.key));
    }
    if (line.fate == LineFate::replaced) {
      require(line.replaced_by > line.number && line.replaced_by <= report.size() &&
                  report[line.replaced_by - 1].key == line.key,
              "a replaced line names a later line of its key");
    }
  }
  require(reported_warnings == warnings, "the warnings are those of the lines, in order");
}

}  // namespace
}  // namespace ravelhatch::config

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ravelhatch::config;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Settings settings = default_settings();
  const std::vector<ravelhatch::host::Line> warnings = apply_ini_text(settings, text);
  check_settings(settings);
  require(settings_summary(settings).text.starts_with("radius "), "the settings line is built");

  // The last valid line of each key wins and models are added without duplicates, so the same
  // text applied again must leave the settings as they are, and warn the same way.
  Settings again = settings;
  require(apply_ini_text(again, text) == warnings, "the same text warns the same way");
  require(again == settings, "applying the same text twice changes nothing");

  check_line_report(text, settings, warnings);
  return 0;
}
