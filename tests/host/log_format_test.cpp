/*
 * Pins the exact text that the log's number formatters and cat produce, comparing each result with
 * a literal. The integer checks are plain calls; the rounding checks run one parameterised test
 * over a table of FixedCase rows, so a new rounding example needs just a new row.
 */
#include "host/log_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace ravelhatch::host {
namespace {

TEST(LogFormat, HexHasNoLeadingZerosAndLowerCaseDigits) {
  EXPECT_EQ(hex(0), "0x0");
  EXPECT_EQ(hex(0x4FBBE70), "0x4fbbe70");
  EXPECT_EQ(hex(0xFFFFFFFFFFFFFFFF), "0xffffffffffffffff");
}

TEST(LogFormat, ModelHashIsAlwaysSixteenDigits) {
  EXPECT_EQ(model_hash(0x123), "0x0000000000000123");
  EXPECT_EQ(model_hash(0x88F8E77793317CE0), "0x88f8e77793317ce0");
  EXPECT_EQ(model_hash(0), "0x0000000000000000");
}

TEST(LogFormat, DecimalKeepsTheSign) {
  EXPECT_EQ(decimal(-5), "-5");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the smallest value
  // cannot be one negated int literal.
  EXPECT_EQ(decimal(std::int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(decimal(std::uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(decimal(std::uint16_t{7}), "7");
}

struct FixedCase {
  double value;
  int decimals;
  const char* text;
};

// GoogleTest finds this through the argument's namespace and describes a failing case with it,
// such as "0.70 with 2 decimals".
void PrintTo(const FixedCase& c, std::ostream* out) {
  *out << c.text << " with " << c.decimals << " decimals";
}

class LogFormatFixed : public ::testing::TestWithParam<FixedCase> {};

TEST_P(LogFormatFixed, RoundsTheExactValue) {
  EXPECT_EQ(fixed(GetParam().value, GetParam().decimals), GetParam().text);
}

// A float widens to double before rounding: 0.7f arrives as about 0.69999999 and gives 0.70. With
// zero decimals the point goes too.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogFormatFixed,
    ::testing::Values(FixedCase{10.0, 1, "10.0"}, FixedCase{1000.0, 0, "1000"},
                      FixedCase{0.05 * 1000.0, 0, "50"}, FixedCase{0.7f, 2, "0.70"},
                      // 0.125 is exact: a tie, rounded to even.
                      FixedCase{0.125, 2, "0.12"},
                      // The float nearest 0.97 lies just below it.
                      FixedCase{0.97f, 3, "0.970"}, FixedCase{-0.5, 3, "-0.500"},
                      FixedCase{-0.0, 3, "-0.000"},
                      FixedCase{1e30, 1, "1000000000000000019884624838656.0"},
                      FixedCase{std::numeric_limits<double>::quiet_NaN(), 3, "NaN"},
                      FixedCase{std::numeric_limits<double>::infinity(), 3, "inf"},
                      FixedCase{-std::numeric_limits<double>::infinity(), 3, "-inf"}));

TEST(LogFormat, CatJoinsTextsOfEveryKind) {
  const std::string owned = "b";
  EXPECT_EQ(cat("a", owned, std::string_view("c"), boolean(false)), "abcfalse");
  EXPECT_EQ(cat(), "");
}

}  // namespace
}  // namespace ravelhatch::host
