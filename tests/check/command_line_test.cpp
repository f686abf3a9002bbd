// ravelhatch-check's command line: what a player types wrong is named in the answer, with the
// usage and the exit status of a wrong command line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "check_command.hpp"

namespace ravelhatch::check {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs run_check in-process on lists of arguments and compares the returned status and the
// captured text. Each wrong list is a named row with its arguments and the exact problem text, and
// one parameterised test body judges every row, while the spellings that ask for help share a
// plain loop. The rows are expected to be refused over their arguments alone, so none needs a real
// file.
struct CommandLine {
  std::string name;
  std::vector<std::string> arguments;
  std::string problem;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case shows its name
// and not the raw bytes of the struct.
void PrintTo(const CommandLine& line, std::ostream* out) { *out << line.name; }

class WrongCommandLine : public ::testing::TestWithParam<CommandLine> {};

// Read at a width that breaks no line: the words are the test here.
constexpr std::size_t wide = 1000;

TEST_P(WrongCommandLine, NamesWhatIsWrongAndShowsTheUsage) {
  std::ostringstream out;
  const int status = run_check(GetParam().arguments, out, game::known_builds, wide);
  EXPECT_EQ(status, status_unreadable);
  EXPECT_THAT(out.str(), StartsWith("ravelhatch-check: " + GetParam().problem + "\nusage:\n"));
}

// Each name becomes part of a test name, so it must be unique here and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrongCommandLine,
    ::testing::Values(
        CommandLine{"nothing", {}, "no file named"},
        CommandLine{"an_unknown_option", {"--bogus"}, "unknown option '--bogus'"},
        CommandLine{"an_unknown_option_before_a_file", {"-v", "game.exe"}, "unknown option '-v'"},
        CommandLine{"find_without_a_file", {"--find"}, "--find needs the game file to search"},
        CommandLine{
            "ini_without_a_path", {"--ini"}, "--ini needs a settings file or a plug-in folder"},
        CommandLine{"two_files",
                    {"a.exe", "b.exe"},
                    "unexpected argument 'b.exe' after a.exe (one file at a time, options first)"},
        CommandLine{"an_option_after_the_file",
                    {"game.exe", "--find"},
                    "unexpected argument '--find' after game.exe (one file at a time, options "
                    "first)"},
        CommandLine{"find_with_two_files",
                    {"--find", "a.exe", "b.exe"},
                    "unexpected argument 'b.exe' after a.exe (one file at a time, options first)"},
        CommandLine{"help_and_more", {"--help", "x"}, "unexpected argument 'x' after --help"}),
    [](const auto& test) { return test.param.name; });

TEST(CommandLine, HelpShowsTheUsageAndSucceeds) {
  for (const std::string option : {"--help", "-h", "-?", "/?"}) {
    std::ostringstream out;
    EXPECT_EQ(run_check({option}, out), status_ok);
    EXPECT_THAT(out.str(), StartsWith("usage:\n"));
    EXPECT_THAT(out.str(), HasSubstr("ravelhatch-check --find GAME.exe"));
  }
}

// Laid out for 80 columns by itself: at 80 it reads as at any width, no line broken.
TEST(CommandLine, TheUsageFitsEightyColumnsUnbroken) {
  std::ostringstream at_80;
  std::ostringstream at_wide;
  EXPECT_EQ(run_check({"--help"}, at_80, game::known_builds, 80), status_ok);
  EXPECT_EQ(run_check({"--help"}, at_wide, game::known_builds, wide), status_ok);
  EXPECT_EQ(at_80.str(), at_wide.str());
}

}  // namespace
}  // namespace ravelhatch::check
