// ravelhatch-check --ini: each line's fate, every setting and where it came from, and
// the reason for every settings file the plug-in passes over.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check_command.hpp"
#include "host/line.hpp"
#include "ini_check.hpp"
#include "platform/platform.hpp"
#include "standin/temp_folder.hpp"
#include "text/text_table.hpp"

namespace ravelhatch::check {
namespace {

namespace fs = std::filesystem;
using standin::TempFolder;
using standin::utf8_of;
using standin::write_bytes;
using ::testing::HasSubstr;
using ::testing::Not;

// Wide enough that no line is broken, so that the cases do not depend on the output's width.
constexpr std::size_t unbroken_columns = std::size_t{1} << 20;

// What one run of the checker gives back. `status` is the return value of run_check, compared with
// the status_ constants. `output` has already been through squeezed, so expected strings must be
// written with single spaces, while their line breaks stay as the checker printed them.
struct IniRun {
  int status;
  std::string output;
};

// The output with every run of spaces made one, so that cases do not depend on column widths.
std::string squeezed(const std::string& text) {
  // Only ' ' is collapsed; line breaks and tabs stay. "a   b\n  c" becomes "a b\n c", so an
  // indented line keeps one leading space, and expectations such as "\n passed over" count on
  // that.
  std::string result;
  for (char c : text) {
    // A space is dropped only if the last character kept is a space as well. The test for an empty
    // result has to come before back(), which is undefined on an empty string.
    if (c != ' ' || result.empty() || result.back() != ' ') result += c;
  }
  return result;
}

// Takes a file or a folder: with a file the checker reports on that file, with a folder it looks
// the settings file up there and then in the folder above. Tests that need the columns or the
// argument exactly as typed call run_check themselves.
IniRun check_ini_at(const fs::path& path) {
  std::ostringstream out;
  const int status = run_check({"--ini", utf8_of(path)}, out, game::known_builds, unbroken_columns);
  return {status, squeezed(out.str())};
}

// The checker's answer for a settings file that holds `text`.
IniRun check_ini_text(std::string_view text) {
  // Each call has a folder of its own, which lives until the function returns, so the file is
  // there for the whole run and no call sees the file of another.
  TempFolder temp;
  // The name matters: under most other names the checker reports that the plug-in does not read
  // the file and returns status_not_supported, which FileNames tests.
  const fs::path file = temp.path() / "ravelhatch.ini";
  write_bytes(file, text);
  return check_ini_at(file);
}

// The report's line for line `number` of the file.
std::string fate_of(const std::string& output, std::size_t number) {
  std::istringstream lines(output);
  const std::string prefix = std::to_string(number) + " ";
  for (std::string line; std::getline(lines, line);) {
    // The first match wins. The list of reasons further down also starts its lines with a number,
    // as in "1 a decimal comma: ...", so this relies on the list of fates being printed before it.
    if (line.starts_with(prefix)) return line;
  }
  // Without a report for that line the result is empty, and a HasSubstr on a non-empty fate then
  // fails instead of the helper stopping the test.
  return "";
}

struct FateCase {
  std::string name;
  std::string text;  // the file
  std::size_t line;
  std::string fate;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FateCase& fate, std::ostream* out) { *out << fate.name; }

// Has no members of its own; it gives TEST_P a suite name and the type of its parameter.
class LineFates : public ::testing::TestWithParam<FateCase> {};

// The status is status_ok even where the line is ignored: it says whether the plug-in reads the
// file, not whether each line in it takes effect.
TEST_P(LineFates, AreReportedPerLine) {
  const IniRun run = check_ini_text(GetParam().text);
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(fate_of(run.output, GetParam().line), HasSubstr(GetParam().fate)) << run.output;
  // Nothing is added to a fate that says all (no key meant, no line to write instead).
  if (GetParam().fate.ends_with(")")) {
    // "colour red" must end at "(no '=')", since colour is no known key and there is nothing to
    // suggest, while "radius 12" goes on with "; write radius = 12". HasSubstr alone would let an
    // unwanted suggestion through.
    EXPECT_THAT(fate_of(run.output, GetParam().line), ::testing::EndsWith(GetParam().fate));
  }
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
                 "ignored: cannot be read (why: below); radius stays 12.5"},
        FateCase{"unknown_key", "\n; comment\ncolour = red\n", 3,
                 "colour = red ignored: unknown key (the plug-in warns)"},
        FateCase{"a_key_cut_short", "interval = 500\n", 1,
                 "ignored: unknown key (the plug-in warns); did you mean interval_ms?"},
        FateCase{"a_key_without_its_unit", "start_delay = 2\n", 1, "did you mean start_delay_s?"},
        FateCase{"a_key_without_its_last_letter", "enable = 1\n", 1, "did you mean enabled?"},
        FateCase{"a_key_with_a_unit_of_its_own", "radius_m = 12\n", 1, "did you mean radius?"},
        FateCase{"a_key_with_a_hyphen", "Max-Doors = 4\n", 1, "did you mean max_doors?"},
        FateCase{"a_key_misspelt", "open_treshold = 0.8\n", 1, "did you mean open_threshold?"},
        FateCase{"a_colon_for_equals", "radius : 12\n", 1,
                 "radius : 12 ignored: not a setting (no '='); write radius = 12"},
        FateCase{"a_space_for_equals", "radius 12\n", 1,
                 "ignored: not a setting (no '='); write radius = 12"},
        FateCase{"the_text_as_typed", "radius\t==\t12\n", 1,
                 "radius\\t==\\t12 ignored: cannot be read"},
        FateCase{"bad_model_hash", "models = 0x12, zz\n", 1,
                 "applied: adds 0x0000000000000012; bad model hash 'zz' ignored"},
        FateCase{"no_good_model_hash", "models = 0\n", 1,
                 "ignored: no good model hash; bad model hash '0' ignored"},
        FateCase{"replaced_by_a_later_line", "Radius = 3\nretry_secs = 1\nradius = 4\n", 1,
                 "Radius = 3 set 3; replaced by line 3 (4)"},
        FateCase{"replaced_in_the_files_own_terms", "interval_ms = 500\ninterval_ms = 750\n", 1,
                 "set 500; replaced by line 2 (750)"},
        FateCase{"an_unreadable_later_line_replaces_nothing", "radius = 3\nradius = x\n", 1,
                 "radius = 3 applied: 3"},
        FateCase{"a_section_header", "[main]\n", 1, "ignored: a section header"},
        FateCase{"a_line_without_equals", "colour red\n", 1, "ignored: not a setting (no '=')"}),
    [](const auto& test) { return test.param.name; });

// What a player wrote, and the reason the checker gives for the plug-in's silence, with the fix.
struct ReasonCase {
  // `line` has no line break; the tests add it. `reason` must be the whole text after the line
  // number, since the test closes it with a line break: a reason with anything more or less at its
  // end fails.
  std::string name;
  std::string line;  // the file's only line
  std::string reason;
};

void PrintTo(const ReasonCase& reason, std::ostream* out) { *out << reason.name; }

// Two TEST_P bodies share this suite, so each row of the list below runs twice: once for the
// wording of the reason, and once to feed the offered fix back to the checker.
class UnreadableValue : public ::testing::TestWithParam<ReasonCase> {};

// The report speaks of such a line in two places: its fate says that the reason is below, and a
// list under its own heading gives that reason. Both are checked, so that the pointer and the text
// it points to stay together.
TEST_P(UnreadableValue, IsExplainedWithWhatThePluginWouldRead) {
  const IniRun run = check_ini_text(GetParam().line + "\n");
  EXPECT_EQ(run.status, status_ok) << run.output;
  // The "; " at the end requires the fate to go on after the pointer, as in "radius stays 12.5"
  // among the fates above.
  EXPECT_THAT(fate_of(run.output, 1), HasSubstr("ignored: cannot be read (why: below); "));
  // Heading, column titles and reason are matched as one string, so the reason must be the first
  // entry of the list. That holds because the file has a single line.
  EXPECT_THAT(run.output, HasSubstr("the plug-in ignores these values without a word in its "
                                    "log:\nline why\n1 " +
                                    GetParam().reason + "\n"))
      << run.output;
}

// The setting's range decides how an ambiguous number is explained. 1,500 for radius (0.5 to 200)
// can only be 1.5; 1,000 for interval_ms (50 to 10000) can only be 1000, as 1 is too small; 1,500
// for start_delay_s (0 to 3600) fits both ways, so both are offered. A fix is left out when its
// value would be out of range: 2 s becomes interval_ms = 2000, but 10 ms is below 50 and gets the
// range and an example instead. Changing a setting's range can therefore change these texts.
INSTANTIATE_TEST_SUITE_P(
    Values, UnreadableValue,
    ::testing::Values(
        ReasonCase{"quotes", "radius = \"20\"", "quotes around the value: write radius = 20"},
        ReasonCase{"single_quotes", "max_doors = '4'",
                   "quotes around the value: write max_doors = 4"},
        ReasonCase{"quotes_around_no_number", "radius = 'far'",
                   "quotes around the value; radius takes a number from 0.5 to 200 with '.' "
                   "for decimals, such as 10"},
        ReasonCase{"a_unit", "radius = 10m",
                   "text after the number: write only the number, radius = 10"},
        ReasonCase{"a_unit_after_a_space", "retry_secs = 2.5 s",
                   "text after the number: write only the number, retry_secs = 2.5"},
        ReasonCase{"a_unit_of_time_other_than_the_settings", "interval_ms = 2 s",
                   "a unit after the number: 2 s is 2000 ms: write interval_ms = 2000"},
        ReasonCase{"a_unit_and_a_number_out_of_range", "interval_ms = 10 ms",
                   "text after the number; interval_ms takes a number from 50 to 10000 with "
                   "'.' for decimals, such as 1000"},
        ReasonCase{"a_decimal_comma", "radius = 1,5", "a decimal comma: write radius = 1.5"},
        ReasonCase{"a_comma_in_a_whole_number", "max_doors = 1,5",
                   "a comma in the number; max_doors takes a whole number from 1 to 32, such "
                   "as 8"},
        ReasonCase{"hexadecimal_whole", "max_doors = 0x10",
                   "a hexadecimal number, which the plug-in reads only in model hashes: write "
                   "max_doors = 16"},
        ReasonCase{"hexadecimal_real", "radius = 0x10",
                   "a hexadecimal number, which the plug-in reads only in model hashes: write "
                   "radius = 16"},
        ReasonCase{"hexadecimal_seconds", "retry_secs = 0x3",
                   "a hexadecimal number, which the plug-in reads only in model hashes: write "
                   "retry_secs = 3"},
        ReasonCase{"hexadecimal_out_of_range", "max_doors = 0x100",
                   "a hexadecimal number, which the plug-in reads only in model hashes; "
                   "max_doors takes a whole number from 1 to 32, such as 8"},
        ReasonCase{"digit_groups_with_a_space", "interval_ms = 1 000",
                   "spaces between groups of digits: write interval_ms = 1000"},
        ReasonCase{"digit_groups_with_non_breaking_spaces",
                   "interval_ms = 1\xC2\xA0"
                   "500",
                   "non-breaking spaces between groups of digits: write interval_ms = 1500"},
        ReasonCase{"digit_groups_with_points_and_a_decimal_comma", "start_delay_s = 1.000,5",
                   "points between groups of digits: write start_delay_s = 1000.5"},
        ReasonCase{"thousands_comma_and_decimal_point", "start_delay_s = 1,000.5",
                   "commas between groups of digits: write start_delay_s = 1000.5"},
        ReasonCase{"a_comma_that_can_only_separate_thousands", "interval_ms = 1,000",
                   "commas between groups of digits: write interval_ms = 1000"},
        ReasonCase{"a_comma_that_can_only_be_decimal", "radius = 1,500",
                   "a decimal comma: write radius = 1.5"},
        ReasonCase{"a_comma_of_either_kind", "start_delay_s = 1,500",
                   "a comma in the number: write start_delay_s = 1500 if it separates "
                   "thousands, or start_delay_s = 1.5 if it is a decimal comma"},
        ReasonCase{"a_comma_of_neither_kind", "max_doors = 1,000",
                   "a comma in the number; max_doors takes a whole number from 1 to 32, such "
                   "as 8"},
        ReasonCase{"digit_groups_out_of_range", "radius = 1 000",
                   "spaces between groups of digits; radius takes a number from 0.5 to 200 with "
                   "'.' for decimals, such as 10"},
        ReasonCase{"a_second_equals_sign", "radius == 12", "a second '=': write radius = 12"},
        ReasonCase{"a_percent_sign_of_a_fraction", "full_open = 97%",
                   "a percent sign: write full_open = 0.97"},
        ReasonCase{"a_percent_sign_of_no_fraction", "interval_ms = 500%",
                   "a percent sign: write interval_ms = 500"},
        ReasonCase{"a_boolean_word_not_read", "probe = y",
                   "not a word for on or off; probe takes 1, on, yes or true (on), or 0, no, off "
                   "or false (off)"},
        ReasonCase{"reload_as_a_word_not_read", "reload = always",
                   "not a word for on or off; reload takes 1, on, yes or true (on), or 0, no, "
                   "off or false (off)"},
        ReasonCase{"an_empty_value", "open_threshold =",
                   "no value after '='; open_threshold takes a number from 0.05 to 0.95 with '.' "
                   "for decimals, such as 0.7"},
        ReasonCase{"a_hash_after_the_value", "start_delay_s = 2 # two seconds",
                   "a '#' after a value is part of the value, not a comment (a ';' starts one): "
                   "write start_delay_s = 2"},
        ReasonCase{"not_a_whole_number", "max_doors = 2.5",
                   "not a whole number; max_doors takes a whole number from 1 to 32, such as 8"},
        ReasonCase{"a_negative_whole_number", "max_doors = -3",
                   "a negative number; max_doors takes a whole number from 1 to 32, such as 8"},
        ReasonCase{"no_number_at_all", "radius = far",
                   "not a number the plug-in reads; radius takes a number from 0.5 to 200 with "
                   "'.' for decimals, such as 10"},
        ReasonCase{"a_number_beyond_a_double", "radius = 1e400",
                   "a number too large to read, so the plug-in ignores it instead of pulling it "
                   "to the limit; radius takes a number from 0.5 to 200: for the largest, write "
                   "radius = 200"},
        ReasonCase{"a_number_beyond_a_float", "full_open = 1e39",
                   "a number too large to read, so the plug-in ignores it instead of pulling it "
                   "to the limit; full_open takes a number from 0.5 to 1: for the largest, write "
                   "full_open = 1"},
        ReasonCase{"a_negative_number_beyond_a_double", "start_delay_s = -1e400",
                   "a number too large to read, so the plug-in ignores it instead of pulling it "
                   "to the limit; start_delay_s takes a number from 0 to 3600: for the smallest, "
                   "write start_delay_s = 0"},
        ReasonCase{"a_whole_number_beyond_64_bits", "max_doors = 99999999999999999999",
                   "a number too large to read, so the plug-in ignores it instead of pulling it "
                   "to the limit; max_doors takes a whole number from 1 to 32: for the largest, "
                   "write max_doors = 32"}),
    [](const auto& test) { return test.param.name; });

// Every fix the checker offers, written into a file, is taken by the plug-in as written.
TEST_P(UnreadableValue, OffersOnlyAFixThePluginTakesAsWritten) {
  // Holds the whole report, not only the reason. It must be a named string, because the match
  // results below point into it.
  const std::string reason = check_ini_text(GetParam().line + "\n").output;
  // Group 2 is the offered setting, key and value, up to the next space or line break; group 1
  // skips the words "only the number, ". In "write start_delay_s = 1500 if it separates thousands,
  // or start_delay_s = 1.5 ..." the search stops at the first offer, so start_delay_s = 1500 is
  // what gets tried.
  static const std::regex offered(R"(write (only the number, )?([a-z_]+ = [^ \n]+))");
  std::smatch fix;
  // Rows whose reason offers no setting to write, such as radius = far, end here with nothing to
  // check.
  if (!std::regex_search(reason, fix, offered)) return;
  const IniRun run = check_ini_text(fix[2].str() + "\n");
  // Asks for " applied: " and not just for a line that can be read: a fix outside the setting's
  // range would be reported as pulled to the limit and fail here.
  EXPECT_THAT(fate_of(run.output, 1), HasSubstr(" applied: ")) << fix[2] << "\n" << run.output;
}

// Covers values that the plug-in does read, though perhaps not as meant. 1.000 is 1 to the
// plug-in; for interval_ms that is below 50, so it is pulled to 50, and since 1000 lies within the
// range the report suggests it.
TEST(PulledValue, WrittenWithAPointBetweenGroupsOfDigitsIsExplained) {
  const IniRun run = check_ini_text("interval_ms = 1.000\nradius = 1.000\n");
  EXPECT_THAT(fate_of(run.output, 1),
              HasSubstr("out of range: pulled to the limit, 50 (why: below)"));
  EXPECT_THAT(run.output, HasSubstr("these values may not be what was meant:\nline why\n1 '.' is "
                                    "the decimal point, so 1.000 is 1; for 1000 write "
                                    "interval_ms = 1000\n"))
      << run.output;
  // One thousand is out of range for radius too: no fix to offer, and 1 is in range.
  EXPECT_THAT(fate_of(run.output, 2), HasSubstr("applied: 1"));
  // 20 is pulled to 50 as well, but it has no point that could have been meant to group digits, so
  // the report must not promise an explanation.
  EXPECT_THAT(check_ini_text("interval_ms = 20\n").output, Not(HasSubstr("why: below")));
}

TEST(SettingsTable, ShowsAllThirteenWithTheirSource) {
  const IniRun run = check_ini_text(
      "\xEF\xBB\xBFradius = 20\r\nmodels = 0x1\r\nforce_flag = on\r\nradius = 30\r\n"
      "models = 0x2 0x1\r\nmystery = 1\r\nreload = no\r\n");
  EXPECT_EQ(run.status, status_ok);
  // The std::string around the literals is needed: the last element is a std::string, and a braced
  // list in a range-for must have elements of one type. That last element takes its text from
  // host::line, so the test follows the plug-in's own wording of the warning.
  for (const std::string& expected :
       {std::string("enabled true default"), std::string("radius 30 line 4"),
        std::string("force_flag true line 3"), std::string("reload false line 7"),
        std::string("require_hinged true default"), std::string("interval_ms 1000 default"),
        std::string("models 0x88f8e77793317ce0,0xee9320a659dc5f42,0x0000000000000001,"
                    "0x0000000000000002 default and lines 2, 5"),
        "the plug-in warns in its log:\n " +
            host::line<host::MessageId::unknown_ini_key>("mystery").text + "\n"}) {
    EXPECT_THAT(run.output, HasSubstr(expected)) << run.output;
  }
}

// Given the folder game/plugins, the checker tries the file in it and then the one in game. The
// first exists but cannot be used, so the search must go on to the second and still give the
// reason for the first.
TEST(SettingsLookup, BesideThenAboveWithTheReasonForEachFilePassedOver) {
  TempFolder temp;
  const fs::path plugins = temp.make_folder("game/plugins");
  // The length is given because the text holds zero bytes, at the first of which a std::string
  // made from the bare literal would end. The eight bytes are the little-endian byte-order mark FF
  // FE and then r, a and d with a zero byte after each.
  write_bytes(plugins / "ravelhatch.ini", std::string("\xFF\xFEr\0a\0d\0", 8));
  write_bytes(temp.path() / "game" / "ravelhatch.ini", "radius = 7\n");
  IniRun run = check_ini_at(plugins);
  // One file that qualifies is enough for status_ok, even with another passed over before it.
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(run.output, HasSubstr("passed over " + utf8_of(plugins / "ravelhatch.ini") +
                                    ": saved as UTF-16; the plug-in reads only UTF-8"));
  EXPECT_THAT(run.output, HasSubstr("read " + utf8_of(temp.path() / "game" / "ravelhatch.ini") +
                                    " (11 bytes)"));
  EXPECT_THAT(run.output, HasSubstr("radius 7 "));
  // Both files exist, so a "not found" here would mean that the UTF-16 file got the wrong reason
  // or that a further place was searched.
  EXPECT_THAT(run.output, Not(HasSubstr("not found")));
}

// The plug-in folder as a player types it, from the folder where the command runs (relative to
// `game`); both look beside, then in the folder above.
struct FolderForm {
  std::string name;
  std::string run_in;  // below game/, or "" for game/ itself
  std::string typed;   // with $ABS for the absolute path of game/plugins
};

void PrintTo(const FolderForm& form, std::ostream* out) { *out << form.name; }

// The test runs inside the temporary folder; TearDown leaves it before the folder is removed,
// since Windows removes no folder that is a process's current directory.
class FolderForms : public ::testing::TestWithParam<FolderForm> {
 protected:
  // GoogleTest calls TearDown before it destroys the fixture, and so before temp_ goes. The
  // current directory belongs to the whole process, so later tests also depend on its being put
  // back.
  void TearDown() override { fs::current_path(started_in_); }
  // Set when the fixture is constructed, before the test body changes the directory.
  const fs::path started_in_ = fs::current_path();
  TempFolder temp_;
};

// However the folder is typed, the report must name the same two absolute paths, game/plugins
// first and then game. This is hardest for "." and "..", whose text does not name the folder
// above: typed in plugins/tools, ".." means game/plugins, and the folder above that is game.
TEST_P(FolderForms, LookBesideThenAboveAsThePluginDoes) {
  const fs::path game = temp_.make_folder("game");
  const fs::path plugins = temp_.make_folder("game/plugins");
  temp_.make_folder("game/plugins/tools");
  temp_.make_folder("game/other");
  write_bytes(game / "ravelhatch.ini", "radius = 7\n");
  // The folder has to exist before the process can enter it, so the ones that the forms use are
  // all made first. An empty run_in leaves the path at game itself.
  fs::current_path(game / standin::path_of_utf8(GetParam().run_in));
  std::string typed = GetParam().typed;
  // Only the leading four characters of the marker are replaced, so a separator typed after $ABS
  // stays and is part of what is tested.
  if (const std::size_t at = typed.find("$ABS"); at != std::string::npos) {
    typed.replace(at, 4, utf8_of(plugins));
  }
  std::ostringstream out;
  // Calls run_check directly so that the argument arrives exactly as typed. The output is not
  // squeezed either, which is why the expected lines below begin with two spaces.
  const int status = run_check({"--ini", typed}, out, game::known_builds, unbroken_columns);
  EXPECT_EQ(status, status_ok) << out.str();
  EXPECT_THAT(out.str(), HasSubstr("  passed over " + utf8_of(plugins / "ravelhatch.ini") +
                                   ": not found\n  read " + utf8_of(game / "ravelhatch.ini") +
                                   " (11 bytes)\n"));
}

// A function instead of a fixed list, because the forms depend on the platform the tests run on.
std::vector<FolderForm> folder_forms() {
  std::vector<FolderForm> forms = {
      {"a_name", "", "plugins"},
      {"a_name_and_a_separator", "", "plugins/"},
      {"dot_slash", "", "./plugins"},
      {"dot", "plugins", "."},
      {"dot_and_a_separator", "plugins", "./"},
      {"dot_dot", "plugins/tools", ".."},
      {"dot_dot_and_a_separator", "plugins/tools", "../"},
      {"through_a_sibling", "other", "../plugins"},
      {"absolute", "other", "$ABS"},
      {"absolute_and_a_separator", "other", "$ABS/"},
  };
  // On POSIX systems a backslash is an ordinary character in a file name, so "plugins\\" would
  // name something else there and not the folder.
  if (platform::native_path_style() == platform::PathStyle::windows) {
    const std::vector<FolderForm> windows_forms = {
        {"backslash_dot", "", ".\\plugins"},
        {"a_name_and_a_backslash", "", "plugins\\"},
        {"dot_dot_backslash", "plugins\\tools", "..\\"},
        {"absolute_and_a_backslash", "other", "$ABS\\"},
    };
    forms.insert(forms.end(), windows_forms.begin(), windows_forms.end());
  }
  return forms;
}

INSTANTIATE_TEST_SUITE_P(Typed, FolderForms, ::testing::ValuesIn(folder_forms()),
                         [](const auto& test) { return test.param.name; });

// A file with nothing to apply still qualifies, even an empty one: the status stays status_ok and
// a sentence takes the place of the table, whose column titles are "line text fate".
TEST(SettingsFile, WithoutSettingsSaysSoInsteadOfAnEmptyTable) {
  for (const std::string text : {"; only a comment\n\n", "\n", ""}) {
    const IniRun run = check_ini_text(text);
    EXPECT_EQ(run.status, status_ok) << run.output;
    EXPECT_THAT(run.output, HasSubstr("the file holds no settings"));
    EXPECT_THAT(run.output, Not(HasSubstr("line text fate")));
  }
  // A size of one is written "1 byte", while the other sizes in these tests are in "bytes".
  EXPECT_THAT(check_ini_text("\n").output, HasSubstr(" (1 byte)\n"));
}

// Without a byte-order mark the file passes for UTF-8, since a zero byte is valid there. It is
// therefore read and its lines are reported, and the report has to point out the likely cause
// itself.
TEST(SettingsFile, Utf16WithoutAByteOrderMarkShowsItsBytesAndTheLikelyCause) {
  const IniRun run =
      check_ini_text(std::string("r\0=\0"
                                 "1\0\r\0\n\0",
                                 10));
  EXPECT_EQ(run.status, status_ok) << run.output;
  // The line ends at the \n byte, so the \r and its zero byte still belong to it and are shown as
  // \x0d\x00. The key is what stands before '=', so the warning checked next names r\x00.
  EXPECT_THAT(run.output, HasSubstr("r\\x00=\\x001\\x00\\x0d\\x00"));
  EXPECT_THAT(run.output, HasSubstr(host::line<host::MessageId::unknown_ini_key>("r\\x00").text));
  EXPECT_THAT(run.output, HasSubstr("it looks saved as UTF-16 without a byte-order mark"));
  // Zero bytes and carriage returns from the file must come out in their written form; raw ones
  // could upset a terminal or a log that shows the report.
  EXPECT_EQ(run.output.find('\0'), std::string::npos);
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
}

TEST(SettingsFile, OneThatMayNotBeReadIsReportedAsAccessDenied) {
  TempFolder temp;
  const fs::path file = temp.path() / "ravelhatch.ini";
  write_bytes(file, "radius = 5\n");
  fs::permissions(file, fs::perms::none);
  // Tries the read itself instead of asking who the user is: if the file can still be read with no
  // permissions set, the case cannot be produced here.
  if (standin::read_bytes(file)) {
    // GTEST_SKIP returns from the test at once, so the permissions have to be given back before
    // it.
    fs::permissions(file, fs::perms::owner_all);
    GTEST_SKIP() << "permissions do not keep this user out (root, or the system ignores them)";
  }
  const IniRun run = check_ini_at(file);
  // Given back as soon as the checker has run, before the temporary folder is removed with the
  // file in it.
  fs::permissions(file, fs::perms::owner_all);
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  EXPECT_THAT(run.output, HasSubstr("passed over " + utf8_of(file) + ": access denied"));
}

// `make` puts at the given path whatever the case needs, which may be nothing at all. It is a
// plain function pointer, so the lambdas in the list cannot capture anything. `reason` is matched
// directly after the path and ": ", so it must hold the start of the reason.
struct PassOverCase {
  std::string name;
  void (*make)(const fs::path& file);
  std::string reason;
};

void PrintTo(const PassOverCase& file, std::ostream* out) { *out << file.name; }

class PassedOver : public ::testing::TestWithParam<PassOverCase> {};

// Whatever the cause, the outcome is the same: the reason is given, the status is
// status_not_supported, and the settings are still listed, with their defaults.
TEST_P(PassedOver, IsReportedAsExactlyThatAndDefaultsApply) {
  TempFolder temp;
  const fs::path file = temp.path() / "ravelhatch.ini";
  GetParam().make(file);
  const IniRun run = check_ini_at(file);
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  EXPECT_THAT(run.output, HasSubstr("passed over " + utf8_of(file) + ": " + GetParam().reason));
  EXPECT_THAT(run.output,
              HasSubstr("no settings file qualifies: the plug-in runs on its defaults"));
  // The space after 10 keeps a value such as 100 from matching.
  EXPECT_THAT(run.output, HasSubstr("radius 10 "));
}

INSTANTIATE_TEST_SUITE_P(
    Files, PassedOver,
    ::testing::Values(
        PassOverCase{"missing", [](const fs::path&) {}, "not found"},
        PassOverCase{"utf16_big_endian",
                     [](const fs::path& f) { write_bytes(f, std::string("\xFE\xFF\0r", 4)); },
                     "saved as UTF-16; the plug-in reads only UTF-8: save it as UTF-8 (in "
                     "Notepad: Save as, Encoding UTF-8)"},
        PassOverCase{"not_utf8",
                     [](const fs::path& f) { write_bytes(f, "radius = 5\n; caf\xE9 au lait\n"); },
                     "not valid UTF-8, which the plug-in requires: line 2, byte 6 of the line is "
                     "0xe9 (saved as ANSI or Latin-1?); one such byte, even in a comment, makes "
                     "the plug-in pass over the whole file: save it as UTF-8 (in Notepad: Save "
                     "as, Encoding UTF-8)"},
        PassOverCase{"over_65536_bytes",
                     [](const fs::path& f) { write_bytes(f, std::string(65537, ';')); },
                     "over 65536 bytes, which the plug-in does not read (65537 bytes)"},
        PassOverCase{"a_folder_where_the_file_should_be",
                     [](const fs::path& f) { fs::create_directory(f); }, "a folder, not a file"}),
    [](const auto& test) { return test.param.name; });

// A settings file given by a name the plug-in never opens: its lines are shown, as the plug-in
// would read them once renamed, and the exit status says the plug-in does not read it.
struct NameCase {
  // An empty `reason` turns the expectation round: the file must then be accepted with status_ok
  // and without advice to rename it. The case Ravelhatch.INI uses this to show that letter case
  // does not matter.
  std::string name;
  std::string file_name;
  std::string reason;  // empty: the plug-in reads it
};

void PrintTo(const NameCase& name, std::ostream* out) { *out << name.name; }

// The names that end in .txt or .ini after "ravelhatch.ini" get a reason that mentions Explorer,
// because with extensions hidden they look right to the player. The others differ visibly, so for
// them the reason just says what is different.
std::vector<NameCase> name_cases() {
  std::vector<NameCase> cases = {
      {"a_hidden_txt_extension", "ravelhatch.ini.txt",
       "its name ends in .txt; Windows hides known extensions such as .txt, so Explorer shows "
       "it as \"ravelhatch.ini\""},
      {"ini_twice", "ravelhatch.ini.ini",
       "its name ends in .ini; Windows hides known extensions such as .ini, so Explorer shows it "
       "as \"ravelhatch.ini\""},
      {"another_extension", "ravelhatch.txt", "its extension is .txt, not .ini"},
      {"no_extension", "ravelhatch", "it has no .ini extension"},
      {"another_name", "settings.ini", "it is named settings.ini"},
      {"another_letter_case", "Ravelhatch.INI", ""},
  };
  // Windows drops a space at the end of a name it is given, so no such file can be made there.
  if (platform::native_path_style() == platform::PathStyle::posix) {
    cases.push_back({"a_space_at_the_end", "Ravelhatch.INI ",
                     "its name \"Ravelhatch.INI \" ends in a space or a dot, which Explorer "
                     "does not show"});
  }
  return cases;
}

class FileNames : public ::testing::TestWithParam<NameCase> {};

// The lines of the file are reported under whatever name it has, so the first check holds for all
// the cases. The name changes only the status and the advice.
TEST_P(FileNames, OtherThanRavelhatchIniAreNeverReadByThePlugin) {
  TempFolder temp;
  const fs::path file = temp.path() / standin::path_of_utf8(GetParam().file_name);
  write_bytes(file, "radius = 7\n");
  const IniRun run = check_ini_at(file);
  EXPECT_THAT(run.output, HasSubstr("radius = 7 applied: 7")) << run.output;
  if (GetParam().reason.empty()) {
    EXPECT_EQ(run.status, status_ok) << run.output;
    EXPECT_THAT(run.output, Not(HasSubstr("rename it")));
    return;
  }
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  // The expected text is squeezed as well. For the name that ends in a space, the path is followed
  // by " (11 bytes)", which makes two spaces in a row; squeezed has made them one in the output,
  // so the same must happen here.
  EXPECT_THAT(run.output,
              HasSubstr(squeezed("passed over " + utf8_of(file) +
                                 " (11 bytes): the plug-in reads only a file named "
                                 "ravelhatch.ini, and " +
                                 GetParam().reason + ": rename it to ravelhatch.ini\n")))
      << run.output;
  EXPECT_THAT(run.output, HasSubstr("what the plug-in would make of it once renamed:"));
}

INSTANTIATE_TEST_SUITE_P(Given, FileNames, ::testing::ValuesIn(name_cases()),
                         [](const auto& test) { return test.param.name; });

TEST(SettingsLookup, NamesAFileBesideWhoseNameLooksMeantForTheSettingsFile) {
  TempFolder temp;
  const fs::path plugins = temp.make_folder("game/plugins");
  // All five hold the same valid setting, so nothing but the name can tell them apart. Only
  // ravelhatch.ini.txt may be pointed out, not the program files, the README or a settings file of
  // another name.
  for (const char* name : {"ravelhatch.ini.txt", "ravelhatch.dll", "ravelhatch-check.exe",
                           "README.txt", "other.ini"}) {
    write_bytes(plugins / name, "radius = 7\n");
  }
  const IniRun run = check_ini_at(plugins);
  EXPECT_EQ(run.status, status_not_supported) << run.output;
  // One unbroken string runs from the first "not found" to the "no " that opens the closing
  // sentence. Any other file listed beside the plug-in, or a further place searched, would break
  // the match.
  EXPECT_THAT(run.output,
              HasSubstr("passed over " + utf8_of(plugins / "ravelhatch.ini") +
                        ": not found\n beside it, ravelhatch.ini.txt: the plug-in reads only a "
                        "file named ravelhatch.ini, and its name ends in .txt; Windows hides "
                        "known extensions such as .txt, so Explorer shows it as "
                        "\"ravelhatch.ini\": rename it to ravelhatch.ini\n passed over " +
                        utf8_of(temp.path() / "game" / "ravelhatch.ini") + ": not found\nno "))
      << run.output;
}

// The widest line of `text`, in characters.
std::size_t widest_line(const std::string& text) {
  // Counts display width and not bytes, so a character of several bytes in UTF-8 does not make a
  // line seem too wide. Text without lines gives 0.
  std::size_t widest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    widest = std::max(widest, text::display_width(line));
  return widest;
}

// A terminal of 80 columns, and a pipe (100), get no line as wide as themselves however long the
// file's values: long values are broken into lines, and a cell too long even then is shortened
// with its length.
TEST(OutputWidth, EveryLineFitsAndLongValuesShowTheirLength) {
  // The file brings together the kinds of text that could burst a line: a long path, a very long
  // list, a long unknown value, and lines that need an explanation or a suggestion.
  TempFolder temp;
  const fs::path folder = temp.make_folder("a folder with a rather long name for a plug-in folder");
  const fs::path file = folder / "ravelhatch.ini";
  std::string models = "models =";
  // Each entry takes 11 characters: " 0x", seven digits and a comma. With the 8 of "models =" the
  // line is 8 + 800 * 11 = 8808 bytes long. The numbers differ, so the list cannot shrink through
  // repeated hashes.
  for (int i = 1; i <= 800; ++i) models += " 0x" + std::to_string(1000000 + i) + ",";
  write_bytes(file, models + "\nradius = 1,5\ninterval = 5\ncolour = " + std::string(300, 'x') +
                        "\nmax_doors = 0x10\n");
  for (const std::size_t columns : {std::size_t{80}, std::size_t{120}}) {
    std::ostringstream out;
    EXPECT_EQ(run_check({"--ini", utf8_of(file)}, out, game::known_builds, columns), status_ok);
    EXPECT_LT(widest_line(out.str()), columns) << out.str();
    // Narrow lines alone would not do, since the list could fill hundreds of them. The settings
    // table writes a hash as 0x and 16 digits, so 800 of them with their commas would take 800 *
    // 19 = 15200 characters and exceed this bound.
    EXPECT_LT(out.str().size(), std::size_t{12000}) << "the file has " << models.size() << " bytes";
    // The length shown is that of the whole line as it stands in the file, key included and line
    // break excluded.
    EXPECT_THAT(out.str(), HasSubstr("... (" + std::to_string(models.size()) + " bytes)"))
        << out.str();
    // The settings table breaks the list of models and keeps its other columns in place.
    EXPECT_THAT(squeezed(out.str()), HasSubstr("\nmodels 0x88f8e77793317ce0,"));
  }
  // Given the folder instead of the file, the checker goes through its lookup first, and the lines
  // that this prints with the long path must fit as well.
  std::ostringstream folder_out;
  EXPECT_EQ(run_check({"--ini", utf8_of(folder)}, folder_out, game::known_builds, 80), status_ok);
  EXPECT_LT(widest_line(folder_out.str()), std::size_t{80}) << folder_out.str();
}

TEST(SettingsLookup, AFileOfExactly65536BytesIsRead) {
  std::string text = "radius = 9\n";
  // Pads the 11 bytes of the setting with spaces on a second line, up to the largest size the
  // plug-in reads; the limit itself is included.
  text.resize(65536, ' ');
  const IniRun run = check_ini_text(text);
  EXPECT_EQ(run.status, status_ok) << run.output;
  EXPECT_THAT(run.output, HasSubstr("(65536 bytes)"));
}

}  // namespace
}  // namespace ravelhatch::check
