// The places that list the settings against the one table of them, the reader's: the players'
// settings table (with each default and range as the plug-in has them), the example of `--ini` in
// the checker's document (as the checker answers it), and the fuzzer's dictionary of the file's
// words. A key missing from one of them is named, with the place.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini_settings.hpp"
#include "config/settings.hpp"
#include "ini_check.hpp"
#include "markdown.hpp"
#include "standin/temp_folder.hpp"
#include "text/line_wrap.hpp"
#include "text/output_width.hpp"

namespace ravelhatch::docs {
namespace {

namespace fs = std::filesystem;

const std::string players_md = "docs/players.md";
const std::string checker_md = "docs/checker.md";

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string without_backticks(std::string text) {
  std::erase(text, '`');
  return text;
}

// The rows of the players' settings table by key, each cell trimmed.
std::vector<std::vector<std::string>> players_settings_rows() {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : table_rows(section(source_file(players_md), "## Configuration"))) {
    std::vector<std::string> cells;
    cells.reserve(row.size());
    for (const std::string& cell : row) cells.push_back(trimmed(cell));
    if (!cells.empty()) cells[0] = without_backticks(cells[0]);
    rows.push_back(std::move(cells));
  }
  return rows;
}

const std::vector<std::string>* row_of(const std::vector<std::vector<std::string>>& rows,
                                       std::string_view key) {
  const auto row = std::ranges::find_if(rows, [&](const std::vector<std::string>& cells) {
    return !cells.empty() && cells[0] == key;
  });
  return row == rows.end() ? nullptr : &*row;
}

// What the plug-in makes of `key = value`: the value it holds then, when it takes it as written.
std::optional<config::SettingValue> taken_as_written(std::string_view key, std::string_view value) {
  config::Settings settings = config::default_settings();
  std::vector<config::LineReport> report;
  (void)config::apply_ini_text(settings, std::string(key) + " = " + std::string(value), &report);
  if (report.size() != 1 || report[0].fate != config::LineFate::applied) return std::nullopt;
  return report[0].in_force;
}

TEST(PlayersSettingsTable, HasARowForEachKeyOfTheSettingsTableAndNoOther) {
  const auto rows = players_settings_rows();
  ASSERT_FALSE(rows.empty()) << players_md << " has no table under '## Configuration'";
  for (const std::string_view key : config::setting_keys()) {
    EXPECT_NE(row_of(rows, key), nullptr)
        << players_md << ": the settings table under '## Configuration' has no row for `" << key
        << "`: add | `" << key << "` | type | default | range | what it does |";
  }
  for (const auto& row : rows) {
    const auto keys = config::setting_keys();
    EXPECT_NE(std::ranges::find(keys, row[0]), keys.end())
        << players_md << ": the settings table has a row for `" << row[0]
        << "`, which the plug-in does not read";
  }
}

// The Default column, read as the plug-in reads a value, is the built-in default; the Range
// column of a number names its limits, lowest first.
TEST(PlayersSettingsTable, ShowsEachDefaultAndRangeAsThePluginHasThem) {
  const auto rows = players_settings_rows();
  const config::Settings defaults = config::default_settings();
  for (const std::string_view key : config::setting_keys()) {
    const std::vector<std::string>* row = row_of(rows, key);
    if (row == nullptr || row->size() < 4) continue;  // the test above names it
    const std::string shown_default = without_backticks((*row)[2]);
    EXPECT_EQ(taken_as_written(key, shown_default), config::setting_value(defaults, key))
        << players_md << ": the default of `" << key << "` shows as '" << shown_default
        << "'; the plug-in's is " << config::setting_text(config::setting_value(defaults, key));
    const std::optional<config::SettingRange> range = config::setting_range(key);
    if (!range) continue;
    std::istringstream words((*row)[3]);
    std::string lowest;
    std::string to;
    std::string highest;
    words >> lowest >> to >> highest;
    EXPECT_EQ(to, "to") << players_md << ": the range of `" << key << "` is not 'A to B'";
    EXPECT_EQ(taken_as_written(key, lowest), range->lowest)
        << players_md << ": the range of `" << key << "` starts at " << lowest
        << "; the plug-in's at " << config::setting_text(range->lowest);
    EXPECT_EQ(taken_as_written(key, highest), range->highest)
        << players_md << ": the range of `" << key << "` ends at " << highest
        << "; the plug-in's at " << config::setting_text(range->highest);
  }
}

// The example's files: the plug-in folder's ravelhatch.ini saved as UTF-16, the folder above's
// the test data's.
struct ExampleFolder {
  standin::TempFolder temp;
  fs::path game = temp.make_folder("Game");
  fs::path plugins = temp.make_folder("Game/plugins");

  ExampleFolder() {
    standin::write_bytes(plugins / "ravelhatch.ini", std::string("\xFF\xFEr\0a\0d\0", 8));
    standin::write_bytes(game / "ravelhatch.ini",
                         source_file("tests/data/checker_example/ravelhatch.ini"));
  }
};

// What `ravelhatch-check --ini .` answers in the example's plug-in folder, at 80 columns, with the
// paths as Wine shows them when the game lies in Z:\tmp\Game.
std::string checker_answer() {
  const ExampleFolder folder;
  std::string answer =
      check::ini_report(check::check_ini(standin::utf8_of(folder.plugins)), text::standard_columns);
  for (const auto& [native, shown] :
       {std::pair{folder.plugins / "ravelhatch.ini", "Z:\\tmp\\Game\\plugins\\ravelhatch.ini"},
        std::pair{folder.game / "ravelhatch.ini", "Z:\\tmp\\Game\\ravelhatch.ini"}}) {
    const std::string path = standin::utf8_of(native);
    for (std::size_t at; (at = answer.find(path)) != std::string::npos;) {
      answer.replace(at, path.size(), shown);
    }
  }
  return text::wrapped_prose(answer, text::standard_columns);
}

// The document's example: the lines between the command and `$ echo $?`, out of their indent.
std::string checker_example() {
  const std::string document = source_file(checker_md);
  const std::string command = "    $ ravelhatch-check --ini .\n";
  const std::size_t start = document.find(command);
  if (start == std::string::npos) return {};
  const std::size_t end = document.find("    $ echo $?", start);
  std::istringstream lines(document.substr(start + command.size(), end - start - command.size()));
  std::string example;
  for (std::string line; std::getline(lines, line);) {
    example += (line.starts_with("    ") ? line.substr(4) : line) + "\n";
  }
  return example;
}

std::string indented(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    out += (line.empty() ? "" : "    ") + line + "\n";
  return out;
}

TEST(CheckerDocument, TheIniExampleShowsEveryKeyOfTheSettingsTable) {
  const std::string example = checker_example();
  ASSERT_NE(example, "") << checker_md << " has no example of '$ ravelhatch-check --ini .'";
  for (const std::string_view key : config::setting_keys()) {
    EXPECT_NE(example.find("\n" + std::string(key) + "  "), std::string::npos)
        << checker_md << ": the settings of the --ini example have no row for " << key;
  }
}

TEST(CheckerDocument, TheIniExampleIsWhatTheCheckerAnswers) {
  const std::string answer = checker_answer();
  EXPECT_EQ(checker_example(), answer)
      << checker_md << "'s --ini example differs from what the checker answers; the answer, to "
      << "paste under '$ ravelhatch-check --ini .':\n"
      << indented(answer);
}

TEST(FuzzDictionary, HoldsEveryKeyOfTheSettingsTable) {
  const std::string dictionary = source_file("fuzz/ini_text.dict");
  ASSERT_NE(dictionary, "") << "fuzz/ini_text.dict cannot be read";
  for (const std::string_view key : config::setting_keys()) {
    EXPECT_NE(dictionary.find("\n\"" + std::string(key) + "\"\n"), std::string::npos)
        << "fuzz/ini_text.dict has no line \"" << key << "\"";
  }
}

}  // namespace
}  // namespace ravelhatch::docs
