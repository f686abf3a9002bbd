// The simulator's command line.

#include "options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravelhatch::sim {
namespace {

TEST(Options, NoArgumentsRunTheDefaultWorldWithTheExampleIni) {
  const ParsedOptions parsed = parse_options({});
  // Stops the test here on a refusal, with the parser's message, before value() is asked of a
  // result that has none.
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  const Options& options = parsed.value();
  EXPECT_EQ(options.world, "default");
  EXPECT_FALSE(options.plugin_path.has_value());
  EXPECT_FALSE(options.ini_path.has_value());
  EXPECT_FALSE(options.no_ini);
  EXPECT_FALSE(options.seconds.has_value());
  // Not an optional like seconds: leaving the option out gives the same 0 that the refusal text
  // below admits as a value.
  EXPECT_EQ(options.map_every, 0.0);
  EXPECT_FALSE(options.svg_path.has_value());
  EXPECT_FALSE(options.quiet);
}

// Mixes both spellings in one call, so a value taken from the next argument must not throw off the
// options after it.
TEST(Options, ValuesComeAsTheNextArgumentOrAfterAnEqualsSign) {
  const ParsedOptions parsed = parse_options(
      {"--world", "wrong-build", "--seconds=12.5", "--map-every", "5", "--svg", "run.svg",
       "--ini=my=odd.ini", "--plugin", "C:\\q\\ravelhatch.dll", "--quiet"});
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  const Options& options = parsed.value();
  EXPECT_EQ(options.world, "wrong-build");
  // 12.5 and 5.0 have exact binary forms, so plain equality is enough.
  EXPECT_EQ(options.seconds, 12.5);
  EXPECT_EQ(options.map_every, 5.0);
  EXPECT_EQ(options.svg_path, "run.svg");
  EXPECT_EQ(options.ini_path, "my=odd.ini") << "only the first = separates the value";
  EXPECT_EQ(options.plugin_path, "C:\\q\\ravelhatch.dll");
  EXPECT_TRUE(options.quiet);
}

struct BadArguments {
  std::vector<std::string> arguments;
  std::string error;
};

class OptionsRefuse : public ::testing::TestWithParam<BadArguments> {};

TEST_P(OptionsRefuse, ArgumentsThatMakeNoRun) {
  const ParsedOptions parsed = parse_options(GetParam().arguments);
  ASSERT_FALSE(parsed.has_value());
  // Compares the whole message, so any rewording must be made in the table too.
  EXPECT_EQ(parsed.error(), GetParam().error);
}

// "-3" stands as its own argument yet is refused as a number, not as an unknown option: what
// follows a value option is its value even with a leading dash. "--svg=" counts as no value, like
// a final "--world". "1e6" reads as 1000000, over the limit of 86400, while "12s" fails for its
// trailing letter. The rows have no names, so the tests go by index and a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsRefuse,
    ::testing::Values(
        BadArguments{{"--fast"}, "unknown option '--fast'"},
        BadArguments{{"default"}, "unknown option 'default'"},
        BadArguments{{"--world"}, "--world needs a value"},
        BadArguments{{"--svg="}, "--svg needs a value"},
        BadArguments{{"--quiet=1"}, "--quiet takes no value"},
        BadArguments{{"--seconds", "0"},
                     "--seconds needs a number of seconds above 0 and up to 86400"},
        BadArguments{{"--seconds", "-3"},
                     "--seconds needs a number of seconds above 0 and up to 86400"},
        BadArguments{{"--seconds", "12s"},
                     "--seconds needs a number of seconds above 0 and up to 86400"},
        BadArguments{{"--seconds", "inf"},
                     "--seconds needs a number of seconds above 0 and up to 86400"},
        BadArguments{{"--seconds", "1e6"},
                     "--seconds needs a number of seconds above 0 and up to 86400"},
        BadArguments{{"--map-every", "-1"}, "--map-every needs a number of seconds, 0 or more"},
        BadArguments{{"--ini", "a.ini", "--no-ini"}, "--ini and --no-ini exclude each other"}));

}  // namespace
}  // namespace ravelhatch::sim
