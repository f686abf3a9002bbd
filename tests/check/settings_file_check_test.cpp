// ravelhatch-check --ini: each line's fate, the twelve settings and where each came from, and
// the reason for every settings file the plug-in passes over.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "check_command.hpp"
#include "ini_check.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::check {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempFolder;
using testing::utf8_of;
using testing::write_bytes;

struct IniRun {
  int status;
  std::string output;
};

// The output with every run of spaces made one, so that cases do not depend on column widths.
std::string squeezed(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != ' ' || result.empty() || result.back() != ' ') result += c;
  }
  return result;
}

IniRun check_ini_at(const fs::path& path) {
  std::ostringstream out;
  const int status = run_check({"--ini", utf8_of(path)}, out);
  return {status, squeezed(out.str())};
}

// The report's line for line `number` of the file.
std::string fate_of(const std::string& output, std::size_t number) {
  std::istringstream lines(output);
  const std::string prefix = std::to_string(number) + " ";
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) return line;
  }
  return "";
}

struct FateCase {
  std::string name;
  std::string text;  // the file
  std::size_t line;
  std::string fate;
};

void PrintTo(const FateCase& fate, std::ostream* out) { *out << fate.name; }

class LineFates : public ::testing::TestWithParam<FateCase> {};

TEST_P(LineFates, AreReportedPerLine) {
  TempFolder temp;
  const fs::path file = temp.path() / "ravelhatch.ini";
  write_bytes(file, GetParam().text);
  const IniRun run = check_ini_at(file);
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(fate_of(run.output, GetParam().line), HasSubstr(GetParam().fate)) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Fates, LineFates,
    ::testing::Values(
        FateCase{"applied", "radius = 12.5\n", 1, "radius = 12.5 applied: 12.5"},
        FateCase{"applied_in_file_terms", "interval_ms = 250\n", 1, "applied: 250"},
        FateCase{"pulled_to_the_upper_limit", "radius = 500\n", 1,
                 "out of range: pulled to the limit, 200"},
        FateCase{"zero_doors_count_as_one", "max_doors = 0\n", 1,
                 "out of range: pulled to the limit, 1"},
        FateCase{"unreadable_keeps_the_value", "radius = 12.5\nradius = 12,5\n", 2,
                 "ignored: the value cannot be read; radius stays 12.5"},
        FateCase{"unreadable_boolean", "probe = maybe\n", 1,
                 "ignored: the value cannot be read; probe stays false"},
        FateCase{"unknown_key", "\n; comment\ncolour = red\n", 3,
                 "colour = red ignored: unknown key (the plug-in warns)"},
        FateCase{"bad_model_hash", "models = 0x12, zz\n", 1,
                 "applied: adds 0x0000000000000012; bad model hash 'zz' ignored"},
        FateCase{"no_good_model_hash", "models = 0\n", 1,
                 "ignored: no good model hash; bad model hash '0' ignored"},
        FateCase{"replaced_by_a_later_line", "Radius = 3\nretry_secs = 1\nradius = 4\n", 1,
                 "radius = 3 replaced by line 3 (3)"},
        FateCase{"an_unreadable_later_line_replaces_nothing", "radius = 3\nradius = x\n", 1,
                 "radius = 3 applied: 3"},
        FateCase{"a_section_header", "[main]\n", 1, "ignored: a section header"},
        FateCase{"a_line_without_equals", "radius 5\n", 1, "ignored: not a setting (no '=')"}),
    [](const auto& test) { return test.param.name; });

TEST(SettingsTable, ShowsAllTwelveWithTheirSource) {
  TempFolder temp;
  const fs::path file = temp.path() / "ravelhatch.ini";
  write_bytes(file,
              "\xEF\xBB\xBFradius = 20\r\nmodels = 0x1\r\nforce_flag = on\r\nradius = 30\r\n"
              "models = 0x2 0x1\r\nmystery = 1\r\n");
  const IniRun run = check_ini_at(file);
  EXPECT_EQ(run.status, status_ok);
  for (const std::string expected :
       {"enabled true default", "radius 30 line 4", "force_flag true line 3",
        "interval_ms 1000 default",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one expected text in two pieces
        "models 0x88f8e77793317ce0,0xee9320a659dc5f42,0x0000000000000001,"
        "0x0000000000000002 default and lines 2, 5",
        "the plug-in warns in its log:\n unknown ini key 'mystery'\n"}) {
    EXPECT_THAT(run.output, HasSubstr(expected)) << run.output;
  }
}

TEST(SettingsLookup, BesideThenAboveWithTheReasonForEachFilePassedOver) {
  TempFolder temp;
  const fs::path plugins = temp.make_folder("game/plugins");
  write_bytes(plugins / "ravelhatch.ini", std::string("\xFF\xFEr\0a\0d\0", 8));
  write_bytes(temp.path() / "game" / "ravelhatch.ini", "radius = 7\n");
  IniRun run = check_ini_at(plugins);
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(run.output, HasSubstr("passed over " + utf8_of(plugins / "ravelhatch.ini") +
                                    ": saved as UTF-16; the plug-in reads only UTF-8"));
  EXPECT_THAT(run.output, HasSubstr("read " + utf8_of(temp.path() / "game" / "ravelhatch.ini") +
                                    " (11 bytes)"));
  EXPECT_THAT(run.output, HasSubstr("radius 7 "));
  EXPECT_THAT(run.output, Not(HasSubstr("not found")));
}

struct PassOverCase {
  std::string name;
  void (*make)(const fs::path& file);
  std::string reason;
};

void PrintTo(const PassOverCase& file, std::ostream* out) { *out << file.name; }

class PassedOver : public ::testing::TestWithParam<PassOverCase> {};

TEST_P(PassedOver, IsReportedAsExactlyThatAndDefaultsApply) {
  TempFolder temp;
  const fs::path file = temp.path() / "ravelhatch.ini";
  GetParam().make(file);
  const IniRun run = check_ini_at(file);
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  EXPECT_THAT(run.output, HasSubstr("passed over " + utf8_of(file) + ": " + GetParam().reason));
  EXPECT_THAT(run.output,
              HasSubstr("no settings file qualifies: the plug-in runs on its defaults"));
  EXPECT_THAT(run.output, HasSubstr("radius 10 "));
}

INSTANTIATE_TEST_SUITE_P(
    Files, PassedOver,
    ::testing::Values(
        PassOverCase{"missing", [](const fs::path&) {}, "not found"},
        PassOverCase{"utf16_big_endian",
                     [](const fs::path& f) { write_bytes(f, std::string("\xFE\xFF\0r", 4)); },
                     "saved as UTF-16"},
        PassOverCase{"not_utf8", [](const fs::path& f) { write_bytes(f, "radius = 5\xC0\n"); },
                     "not valid UTF-8"},
        PassOverCase{"over_65536_bytes",
                     [](const fs::path& f) { write_bytes(f, std::string(65537, ';')); },
                     "over 65536 bytes, which the plug-in does not read (65537 bytes)"},
        PassOverCase{"a_folder_where_the_file_should_be",
                     [](const fs::path& f) { fs::create_directory(f); }, "a folder, not a file"}),
    [](const auto& test) { return test.param.name; });

TEST(SettingsLookup, AFileOfExactly65536BytesIsRead) {
  TempFolder temp;
  const fs::path file = temp.path() / "ravelhatch.ini";
  std::string text = "radius = 9\n";
  text.resize(65536, ' ');
  write_bytes(file, text);
  const IniRun run = check_ini_at(file);
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(run.output, HasSubstr("(65536 bytes)"));
}

}  // namespace
}  // namespace ravelhatch::check
