// The settings that a whole file gives, with the warnings it raises, and the settings line.

#include "config/ini_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "config/ini_text.hpp"
#include "config/settings.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"
#include "support/printed_line.hpp"
#include "support/settings_printer.hpp"

namespace ravelhatch::config {

namespace {

using host::MessageId;
using Warnings = std::vector<host::Line>;

// Expected warnings are built with host::line, so a row compares the message and its argument, not
// merely how many warnings came. The key is given as the parser reports it: trimmed, with ASCII
// letters lowered.
host::Line unknown_key(std::string_view key) { return host::line<MessageId::unknown_ini_key>(key); }
// Unlike an unknown key, a bad token is expected exactly as the file spells it, so `0X0x12` keeps
// its capital X.
host::Line bad_hash(std::string_view token) { return host::line<MessageId::bad_model_hash>(token); }

// One row of the tables below: a file's text, and what reading it onto the defaults must give.
// `expect` is a plain function pointer, so the lambdas in the rows cannot capture and carry their
// values in their bodies.
struct IniCase {
  const char* name;
  // Built from a string literal, so a NUL byte inside the literal would end the text there.
  std::string text;
  // How the expected settings differ from the defaults.
  void (*expect)(Settings&);
  // Compared as a whole vector, so order and repeats count: two lines with an empty key need two
  // entries.
  Warnings warnings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IniCase. A failing row then prints its name instead of the raw contents of the struct.
void PrintTo(const IniCase& c, std::ostream* out) { *out << c.name; }

// For rows whose lines are all ignored, refused or already true of the defaults: the settings must
// stay equal to default_settings().
void nothing(Settings&) {}

// Both TEST_P bodies below run on each row of the Lines, Values and Models tables, so a new row is
// checked with and without the line report.
class ApplyIniText : public ::testing::TestWithParam<IniCase> {};

TEST_P(ApplyIniText, GivesTheExpectedSettingsAndWarnings) {
  // Expected settings start from the defaults and take on only what the row states. Comparing the
  // whole record therefore also catches a key that disturbs some other field.
  Settings expected = default_settings();
  GetParam().expect(expected);
  Settings settings = default_settings();
  const Warnings warnings = apply_ini_text(settings, GetParam().text);
  EXPECT_EQ(settings, expected);
  EXPECT_EQ(warnings, GetParam().warnings);
}

// Asking for the report of each line changes neither the settings nor the warnings; the report
// has a line for each line of the file, and the last line in force for a key holds the value
// that the settings end with.
TEST_P(ApplyIniText, TheLineReportChangesNothingAndAgreesWithTheResult) {
  Settings expected = default_settings();
  GetParam().expect(expected);
  Settings settings = default_settings();
  std::vector<LineReport> report;
  const Warnings warnings = apply_ini_text(settings, GetParam().text, &report);
  EXPECT_EQ(settings, expected);
  EXPECT_EQ(warnings, GetParam().warnings);
  // Empty text is set apart because its report must hold no line, whatever split_lines gives for
  // it. Otherwise the counts must agree, so blank lines, comments, section headers and refused
  // lines each need an entry too.
  EXPECT_EQ(report.size(), GetParam().text.empty() ? 0 : split_lines(GetParam().text).size());
  for (const LineReport& line : report) {
    // Lines of `models` add to one list instead of replacing each other, so the comparison below
    // does not fit them. Lines with any fate but these two are passed over as well.
    if (line.key == "models" ||
        (line.fate != LineFate::applied && line.fate != LineFate::pulled_to_limit)) {
      continue;
    }
    // This holds for each line of the two fates, not only for the last one. With `radius = 5` and
    // then `radius = 6`, the first line must either carry another fate or report the value for 6.
    EXPECT_EQ(line.in_force, setting_value(settings, line.key)) << "line " << line.number;
  }
}

// The first built-in hash. It appears again as text in builtin_models and in several rows, and the
// second one is written out where it is needed, so a change to the built-in list has to reach all
// of these places.
constexpr std::uint64_t builtin_a = 0x88f8e77793317ce0;

// Rows on how text is cut into lines, keys and values. Some literals are split in two because a \x
// escape takes in every hex digit that follows: in `R\xc3\x84DIUS` the D would join the escape, so
// the string is closed before it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ApplyIniText,
    ::testing::Values(
        IniCase{"empty file", "", nothing, {}},
        IniCase{"only blank lines and comments",
                "\n\n  # radius = 20\n; radius = 20\n\r\n",
                nothing,
                {}},
        IniCase{"a last line without LF counts",
                "max_doors = 3",
                [](Settings& s) { s.max_doors = 3; },
                {}},
        IniCase{"CRLF and LF give the same",
                "radius = 20\r\nmax_doors = 3\r\nprobe = 1\n",
                [](Settings& s) {
                  // The CR of a CRLF belongs to the line end and not to the value. The last line
                  // ends in a bare LF, so one file may mix both.
                  s.radius = 20.0f;
                  s.max_doors = 3;
                  s.probe = true;
                },
                {}},
        IniCase{"a lone CR does not end a line", "radius = 20\rmax_doors = 3", nothing, {}},
        IniCase{"byte-order mark on the first line",
                "\xef\xbb\xbfradius = 20\nmax_doors = 3",
                [](Settings& s) {
                  // The mark's three bytes stand directly before the key. If they were not
                  // dropped, the key would not match `radius` and would raise an unknown-key
                  // warning, which this row does not allow.
                  s.radius = 20.0f;
                  s.max_doors = 3;
                },
                {}},
        IniCase{"byte-order mark before a comment",
                "\xef\xbb\xbf# ravelhatch\nradius = 20",
                [](Settings& s) { s.radius = 20.0f; },
                {}},
        IniCase{"section headers are skipped",
                "[doors]\nradius = 20\n[other]\nmax_doors = 3",
                [](Settings& s) {
                  // Sections do not scope keys: `radius` under [doors] and `max_doors` under
                  // [other] count alike, and a header raises no warning.
                  s.radius = 20.0f;
                  s.max_doors = 3;
                },
                {}},
        IniCase{"a line without = says nothing", "radius 20\nenabled", nothing, {}},
        IniCase{"keys ignore ASCII case",
                "RADIUS = 20\nMax_Doors = 3",
                [](Settings& s) {
                  // Only ASCII letters are folded. In the unknown-keys row the two bytes \xc3\x84
                  // come back unchanged while the letters around them are lowered.
                  s.radius = 20.0f;
                  s.max_doors = 3;
                },
                {}},
        IniCase{
            "unicode white space around key and value",
            "\xe3\x80\x80radius\xc2\xa0=\xe2\x80\x83 20 \xe2\x80\xaf\n\tmax_doors\v=\f3\xc2\x85",
            [](Settings& s) {
              // The trimmed characters here are U+3000, U+00A0, U+2003, U+202F and U+0085, besides
              // tab, vertical tab, form feed and space. The zero-width space U+200B and the
              // control byte \x1f are not trimmed: in the next row they stay part of the key and
              // make it unknown.
              s.radius = 20.0f;
              s.max_doors = 3;
            },
            {}},
        IniCase{"unknown keys are reported trimmed and lowered",
                "Interval_S = 5\n  Max Doors = 3\n= 5\n \t=\nradius\xe2\x80\x8b = 5\n"
                "\x1fradius = 5\nR\xc3\x84"
                "DIUS = 5",
                nothing,
                {unknown_key("interval_s"), unknown_key("max doors"), unknown_key(""),
                 unknown_key(""), unknown_key("radius\xe2\x80\x8b"), unknown_key("\x1fradius"),
                 // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): split to end the \x escape
                 unknown_key("r\xc3\x84"
                             "dius")}},
        IniCase{"a later valid line replaces an earlier one",
                "radius = 5\nradius = 6",
                [](Settings& s) { s.radius = 6.0f; },
                {}},
        IniCase{"a later invalid line keeps the earlier value",
                "radius = 5\nradius = x",
                [](Settings& s) { s.radius = 5.0f; },
                {}}));

// None of these rows expects a warning: an unreadable value is dropped silently, a readable one
// out of range is pulled to the limit. So `radius = 500` gives 200, but 1e39, too wide for a
// float, leaves 7 in place; max_doors takes 2^64-1 as 32 and refuses 2^64. The long radius lies
// just below the midpoint of two floats. Read straight to float it gives the next float after 1;
// read through double it would first round to the midpoint and then to the float after that.
INSTANTIATE_TEST_SUITE_P(
    Values, ApplyIniText,
    ::testing::Values(
        IniCase{"booleans",
                "enabled = no\nprobe = YES\nforce_flag = On\nrequire_hinged = FALSE\nreload = off",
                [](Settings& s) {
                  s.enabled = false;
                  s.probe = true;
                  // force_flag accepts the boolean words but is set to the number 1 here; in the
                  // next row the value 2 is refused.
                  s.force_flag = 1;
                  s.require_hinged = false;
                  s.reload = false;
                },
                {}},
        IniCase{"invalid booleans change nothing",
                "enabled = maybe\nprobe =\nforce_flag = 2\nrequire_hinged = nein\nreload = later",
                nothing,
                {}},
        IniCase{"an invalid boolean keeps an earlier value",
                "enabled = 0\nenabled = perhaps",
                [](Settings& s) { s.enabled = false; },
                {}},
        IniCase{"radius is limited", "radius = 500", [](Settings& s) { s.radius = 200.0f; }, {}},
        IniCase{"radius of zero", "radius = 0", [](Settings& s) { s.radius = 0.5f; }, {}},
        IniCase{"negative radius", "radius = -3", [](Settings& s) { s.radius = 0.5f; }, {}},
        IniCase{"non-finite and too wide radius change nothing",
                "radius = 7\nradius = nan\nradius = inf\nradius = -Infinity\nradius = 1e39",
                [](Settings& s) { s.radius = 7.0f; },
                {}},
        IniCase{"huge but finite radius is limited",
                "radius = 1e30",
                [](Settings& s) { s.radius = 200.0f; },
                {}},
        IniCase{"tiny radius is valid and limited",
                "radius = 7\nradius = 1e-50",
                [](Settings& s) { s.radius = 0.5f; },
                {}},
        IniCase{"semicolon remark after a value",
                "radius = 50 ; a remark",
                [](Settings& s) { s.radius = 50.0f; },
                {}},
        IniCase{"hash after a value makes it invalid", "radius = 50 # a remark", nothing, {}},
        IniCase{"a second = makes the value invalid", "radius = 20 = 30", nothing, {}},
        IniCase{"radius keeps its own float width",
                "radius = 1.0000001788139343261718749",
                [](Settings& s) { s.radius = std::nextafter(1.0f, 2.0f); },
                {}},
        IniCase{"interval in milliseconds",
                "interval_ms = 2500",
                [](Settings& s) { s.interval_s = 2.5; },
                {}},
        IniCase{"interval below the limit",
                "interval_ms = 20",
                [](Settings& s) { s.interval_s = 0.05; },
                {}},
        IniCase{"interval above the limit",
                "interval_ms = 20000",
                [](Settings& s) { s.interval_s = 10.0; },
                {}},
        IniCase{"interval far above a float's range",
                "interval_ms = 1e300",
                [](Settings& s) { s.interval_s = 10.0; },
                {}},
        IniCase{"start delay below zero",
                "start_delay_s = -5",
                [](Settings& s) { s.start_delay_s = 0.0; },
                {}},
        IniCase{"start delay above the limit",
                "start_delay_s = 7200",
                [](Settings& s) { s.start_delay_s = 3600.0; },
                {}},
        IniCase{"retry below the limit",
                "retry_secs = 0.1",
                [](Settings& s) { s.retry_secs = 0.5; },
                {}},
        IniCase{"retry above the limit",
                "retry_secs = 500",
                [](Settings& s) { s.retry_secs = 120.0; },
                {}},
        IniCase{"open threshold limits",
                "open_threshold = 0\n",
                [](Settings& s) { s.open_threshold = 0.05f; },
                {}},
        IniCase{"open threshold upper limit",
                "open_threshold = 1",
                [](Settings& s) { s.open_threshold = 0.95f; },
                {}},
        IniCase{"full open limits", "full_open = 2", [](Settings& s) { s.full_open = 1.0f; }, {}},
        IniCase{"full open lower limit",
                "full_open = .25",
                [](Settings& s) { s.full_open = 0.5f; },
                {}},
        IniCase{"max doors of zero", "max_doors = 0", [](Settings& s) { s.max_doors = 1; }, {}},
        IniCase{"max doors above the limit",
                "max_doors = 100",
                [](Settings& s) { s.max_doors = 32; },
                {}},
        IniCase{
            "max doors with a plus", "max_doors = +5", [](Settings& s) { s.max_doors = 5; }, {}},
        IniCase{"max doors at 64 bits",
                "max_doors = 18446744073709551615",
                [](Settings& s) { s.max_doors = 32; },
                {}},
        IniCase{"invalid max doors change nothing",
                "max_doors = 4\nmax_doors = -1\nmax_doors = 5.0\n"
                "max_doors = 18446744073709551616\nmax_doors = 99999999999999999999\n"
                "max_doors = +\nmax_doors =",
                [](Settings& s) { s.max_doors = 4; },
                {}}));

// Tokens are hexadecimal with or without a prefix, so `abc` is 0xabc. Zero, a bare `0x` and 17
// digits are refused one by one, and the good tokens beside them still count. A doubled prefix is
// accepted in `0x0x5` but refused in `0X0x12`.
INSTANTIATE_TEST_SUITE_P(
    Models, ApplyIniText,
    ::testing::Values(IniCase{"hashes in every spelling",
                              "models = 0x123, 0X456 abc",
                              [](Settings& s) {
                                // New hashes go after the built-in ones in file order, and the
                                // vectors are compared in order, so the sequence matters here.
                                s.models.insert(s.models.end(), {0x123, 0x456, 0xabc});
                              },
                              {}},
                      IniCase{"bad tokens are reported as written and the rest still counts",
                              "models = 0x0, 7 0x zz,12345678901234567 0X0x12",
                              [](Settings& s) { s.models.push_back(7); },
                              {bad_hash("0x0"), bad_hash("0x"), bad_hash("zz"),
                               bad_hash("12345678901234567"), bad_hash("0X0x12")}},
                      IniCase{"a built-in hash is not added again",
                              "models = 0x88f8e77793317ce0, 0xEE9320A659DC5F42",
                              nothing,
                              {}},
                      IniCase{"a hash repeated in a line is added once",
                              "models = 5, 0x5 +5 0x0x5",
                              [](Settings& s) { s.models.push_back(5); },
                              {}},
                      IniCase{"models lines add up",
                              "models = 1, 2\nmodels = 2, 3",
                              [](Settings& s) {
                                // The hash 2 stands in both lines but is added once: the second
                                // line is checked against what the first one added.
                                s.models.insert(s.models.end(), {1, 2, 3});
                              },
                              {}},
                      IniCase{"a line of bad tokens leaves the list alone",
                              "models = zz\nmodels =\nmodels = ,",
                              nothing,
                              {bad_hash("zz")}},
                      IniCase{"separators are commas and unicode white space",
                              "models = 1,,2 ,\t3\xe3\x80\x80"
                              "4\xc2\xa0"
                              "5,",
                              [](Settings& s) {
                                // Empty places, as in `1,,2` and after the last comma, are skipped
                                // without a warning. The literal is split so that the digits 4 and
                                // 5 do not run into the escapes before them.
                                s.models.insert(s.models.end(), {1, 2, 3, 4, 5});
                              },
                              {}},
                      IniCase{"a semicolon ends the list, a hash does not",
                              "models = 1 # 2 ; 3",
                              [](Settings& s) {
                                // `#` starts no remark after a value. It becomes a bad token of
                                // its own and 2 is still read, while the semicolon cuts off 3.
                                s.models.insert(s.models.end(), {1, 2});
                              },
                              {bad_hash("#")}},
                      IniCase{"non-ascii tokens are echoed",
                              "models = \xef\xbd\x81\xef\xbd\x82, c",
                              [](Settings& s) { s.models.push_back(0xc); },
                              {bad_hash("\xef\xbd\x81\xef\xbd\x82")}},
                      IniCase{"warnings keep file order across keys",
                              "models = zz\ncolour = red\nmodels = yy",
                              nothing,
                              {bad_hash("zz"), unknown_key("colour"), bad_hash("yy")}}));

// The line names both built-in hashes, in reverse order and with 1 between them. They are already
// in the list, so they neither move nor repeat, and only 1 is appended.
TEST(ApplyIniText, BuiltInHashesAlwaysComeFirst) {
  Settings settings = default_settings();
  apply_ini_text(settings, "models = ee9320a659dc5f42 1 88f8e77793317ce0");
  EXPECT_EQ(settings.models, (std::vector<std::uint64_t>{builtin_a, 0xee9320a659dc5f42, 1}));
}

// apply_ini_text changes the record it is given and does not reset it first. The bad radius
// therefore leaves 42 and not the default, 9 is recognised as present, and `a` is added as 0xa. A
// caller that wants a fresh reading has to pass default_settings().
TEST(ApplyIniText, AppliesOnTopOfWhatTheRecordHolds) {
  Settings settings = default_settings();
  settings.radius = 42.0f;
  settings.models.push_back(9);
  apply_ini_text(settings, "radius = bad\nmodels = 9, a");
  EXPECT_EQ(settings.radius, 42.0f);
  EXPECT_EQ(settings.models, (std::vector<std::uint64_t>{builtin_a, 0xee9320a659dc5f42, 9, 0xa}));
}

// -1e-400 is too small for a double and can become negative zero, which is not below 0 and so can
// slip past a plain lower limit. Since -0.0 == 0.0, the equality check cannot tell the two apart;
// only signbit does.
TEST(ApplyIniText, AStartDelayBelowZeroIsAPositiveZero) {
  Settings settings = default_settings();
  apply_ini_text(settings, "start_delay_s = -1e-400");
  EXPECT_EQ(settings.start_delay_s, 0.0);
  EXPECT_FALSE(std::signbit(settings.start_delay_s));
}

// One row for the settings line: the file's text, and the line that must come out once it is
// applied to the defaults.
struct SummaryCase {
  const char* name;
  // Must raise no warning, since the test stops at the first assertion otherwise.
  std::string text;
  host::Line summary;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

// A fixture of its own, because its rows are of another type than those of ApplyIniText.
class SettingsSummary : public ::testing::TestWithParam<SummaryCase> {};

// Each hash is shown with 0x and sixteen lowercase digits, joined by commas without spaces.
// Shorter ones are padded: 123 in a file appears as 0x0000000000000123.
constexpr std::string_view builtin_models = "0x88f8e77793317ce0,0xee9320a659dc5f42";

TEST_P(SettingsSummary, FormatsTheSettingsLine) {
  Settings settings = default_settings();
  // ASSERT and not EXPECT: with a warning the row's text is not what it was meant to be, and
  // comparing the line would mislead.
  ASSERT_TRUE(apply_ini_text(settings, GetParam().text).empty());
  EXPECT_EQ(settings_summary(settings), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSummary,
    ::testing::Values(
        SummaryCase{"defaults", "",
                    host::line<MessageId::settings_in_force>("10.0", "1000", "0.70", "true",
                                                             builtin_models)},
        SummaryCase{"limits and more models",
                    "radius = 1e30\ninterval_ms = 20\nopen_threshold = 2\nrequire_hinged = no\n"
                    "models = 123, 0xABCDEF0123456789",
                    host::line<MessageId::settings_in_force>(
                        "200.0", "50", "0.95", "false",
                        "0x88f8e77793317ce0,0xee9320a659dc5f42,0x0000000000000123,"
                        "0xabcdef0123456789")},
        SummaryCase{
            "lower limits", "radius = -1\ninterval_ms = 0\nopen_threshold = 0",
            host::line<MessageId::settings_in_force>("0.5", "50", "0.05", "true", builtin_models)},
        SummaryCase{"rounded to the shown decimals",
                    "radius = 12.34\ninterval_ms = 333.3\nopen_threshold = 0.333",
                    host::line<MessageId::settings_in_force>("12.3", "333", "0.33", "true",
                                                             builtin_models)},
        SummaryCase{"upper interval", "interval_ms = 1e12",
                    host::line<MessageId::settings_in_force>("10.0", "10000", "0.70", "true",
                                                             builtin_models)}));

}  // namespace
}  // namespace ravelhatch::config
