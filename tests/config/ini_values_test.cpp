/*
 * Fixes which texts the value parsers accept and what they yield: booleans, reals in two widths,
 * unsigned integers, and model hashes with the splitter that supplies their tokens. Each parser
 * returns an optional, and a text it can't take in full gives nullopt, not a partial or clamped
 * value. Real numbers too small for their width are the exception, becoming zero or subnormal.
 * Most checks loop over word lists and stream the text into the failure message; the hashes use a
 * parameterised table.
 */
#include "config/ini_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ravelhatch::config {
namespace {

TEST(ParseBoolean, KnowsEightWordsInAnyAsciiCase) {
  for (const char* word : {"1", "on", "yes", "true", "ON", "Yes", "TRUE", "tRuE"}) {
    EXPECT_EQ(parse_boolean(word), true) << word;
  }
  for (const char* word : {"0", "no", "off", "false", "NO", "Off", "FALSE"}) {
    // An empty optional is not equal to false, so this also proves that the word was recognised.
    EXPECT_EQ(parse_boolean(word), false) << word;
  }
  // The whole word must match in ASCII: "yes" with more behind it, with a y with diaeresis, or in
  // full-width letters is unknown, and so is "01" although "1" is known.
  for (const char* word : {"", "maybe", "2", "y", "n", "t", "01", "yes please",
                           // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): ends the \x escape
                           "\xc3\xbf"
                           "es",
                           "on;", "\xef\xbd\x99\xef\xbd\x85\xef\xbd\x93"}) {
    EXPECT_EQ(parse_boolean(word), std::nullopt) << word;
  }
}

// Digits may be missing on one side of the point, and an exponent may have any number of leading
// zeros. Mantissa and exponent are judged together: "0e999999999" is zero, not an overflow, and
// the long integer times 1e-40 is 10.
TEST(ParseReal, AcceptsTheDecimalSyntax) {
  const std::pair<const char*, double> valid[] = {
      {"5", 5.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"+5", 5.0},
      {"-5", -5.0},
      {"-.5", -0.5},
      {"+5.", 5.0},
      {"05", 5.0},
      {"5e2", 500.0},
      {"5E+2", 500.0},
      {".5e-1", 0.05},
      {"5.e1", 50.0},
      {"1e0000000000000000000000001", 10.0},
      {"0.1", 0.1},
      {"12.25", 12.25},
      {"-0", -0.0},
      {"0e999999999", 0.0},
      {"100000000000000000000000000000000000000000e-40", 10.0},
  };
  for (const auto& [text, expected] : valid) {
    EXPECT_EQ(parse_real64(text), expected) << text;
  }
}

// White space is not skipped, so trimming is left to the caller. Hexadecimal, infinity and NaN,
// which strtod would take, are refused, as are digits outside ASCII such as the Arabic-Indic and
// full-width five.
TEST(ParseReal, RejectsEverythingElse) {
  for (const char* text :
       {"",     ".",   "+",     "-",      "+.",       "e5",           ".e5",      "5e",
        "5e+",  "5e-", "5e2.5", "5..",    "5.5.5",    "+-5",          "--5",      "++5",
        " 5",   "5 ",  "5 6",   "1,000",  "1_000",    "0x10",         "0x1p3",    "5ms",
        "5 ms", "5f",  "inf",   "-inf",   "+inf",     "INF",          "infinity", "Infinity",
        "nan",  "NaN", "-nan",  "nan(1)", "\xd9\xa5", "\xef\xbc\x95", "5\xc2\xa0"}) {
    EXPECT_EQ(parse_real64(text), std::nullopt) << text;
    EXPECT_EQ(parse_real32(text), std::nullopt) << text;
  }
}

TEST(ParseReal, RoundsOnceToTheFieldsOwnWidth) {
  // Just below the midpoint between 1 + 2^-23 and 1 + 2^-22. The nearest float is the lower
  // one; the nearest double is the midpoint itself, which as a float would round up to even.
  const char* below_midpoint = "1.0000001788139343261718749";
  // nextafter gives 1 + 2^-23, about 1.00000012; a detour through double would end at 1 + 2^-22,
  // about 1.00000024.
  EXPECT_EQ(parse_real32(below_midpoint), std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(parse_real32("0.7"), 0.7f);
  EXPECT_EQ(parse_real32("0.97"), 0.97f);
  EXPECT_EQ(parse_real64("0.7"), 0.7);
}

TEST(ParseReal, RejectsNumbersTooLargeForTheWidth) {
  EXPECT_EQ(parse_real32("1e39"), std::nullopt);
  EXPECT_EQ(parse_real32("-1e39"), std::nullopt);
  EXPECT_EQ(parse_real32("3.4028236e38"), std::nullopt) << "rounds to infinity";
  EXPECT_EQ(parse_real32("3.4028235e38"), 3.4028235e38f);
  EXPECT_EQ(parse_real32("1e30"), 1e30f);
  EXPECT_EQ(parse_real64("1e39"), 1e39) << "fits a double";
  EXPECT_EQ(parse_real64("1e309"), std::nullopt);
  // This exponent does not fit in 64 bits, so it must not wrap while it is read; the tiny mantissa
  // in the next check cannot bring the number back into range.
  EXPECT_EQ(parse_real64("1e99999999999999999999"), std::nullopt);
  EXPECT_EQ(parse_real64("0.0000000000000000000000001e99999999999999999999"), std::nullopt);
}

TEST(ParseReal, NumbersTooSmallForTheWidthAreZeroOrSubnormalNotInvalid) {
  EXPECT_EQ(parse_real32("1e-40"), 1e-40f);  // subnormal
  const std::optional<float> tiny = parse_real32("1e-50");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(*tiny, 0.0f);
  // 0.0f and -0.0f compare equal, so only signbit shows that underflow keeps the sign of the text.
  EXPECT_FALSE(std::signbit(*tiny));
  const std::optional<float> negative_tiny = parse_real32("-1e-50");
  ASSERT_TRUE(negative_tiny.has_value());
  EXPECT_EQ(*negative_tiny, 0.0f);
  EXPECT_TRUE(std::signbit(*negative_tiny));

  EXPECT_EQ(parse_real64("1e-310"), 1e-310);  // subnormal
  EXPECT_EQ(parse_real64("1e-400"), 0.0);
  EXPECT_EQ(parse_real64("1e-99999999999999999999"), 0.0);
  EXPECT_EQ(parse_real64("10000000000000000000000000000e-99999999999999999999"), 0.0);
}

// Range is judged by value, not by length: zeros in front of the largest 64-bit number do no harm,
// but one more than that number is refused. A minus sign is refused even in "-0", whose value
// would fit.
TEST(ParseUnsigned, TakesASinglePlusAndDigitsWithin64Bits) {
  EXPECT_EQ(parse_unsigned("0"), 0u);
  EXPECT_EQ(parse_unsigned("5"), 5u);
  EXPECT_EQ(parse_unsigned("+5"), 5u);
  EXPECT_EQ(parse_unsigned("0005"), 5u);
  EXPECT_EQ(parse_unsigned("18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(parse_unsigned("000000000000000000000000000000018446744073709551615"),
            18446744073709551615u);
  for (const char* text :
       {"", "+", "-", "-1", "-0", "++5", "+-5", "5.0", "5.", "5e1", "0x5", "18446744073709551616",
        "99999999999999999999", " 5", "5 ", "1 000", "\xd9\xa5", "\xef\xbc\x95"}) {
    EXPECT_EQ(parse_unsigned(text), std::nullopt) << text;
  }
}

// A run of separators counts as one, so no empty tokens arise: "1,,2 ,\t3" gives three. Tokens
// keep their prefix and case, as "0X456" shows; reading them is left to parse_model_hash.
TEST(SplitModelTokens, SplitsAtCommasAndUnicodeWhiteSpace) {
  using Tokens = std::vector<std::string_view>;
  EXPECT_EQ(split_model_tokens(""), Tokens{});
  EXPECT_EQ(split_model_tokens(" , ,, "), Tokens{});
  EXPECT_EQ(split_model_tokens("0x123, 0X456 abc"), (Tokens{"0x123", "0X456", "abc"}));
  EXPECT_EQ(split_model_tokens("1,,2 ,\t3\xe3\x80\x80"
                               "4\xc2\xa0"
                               "5,"),
            (Tokens{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(split_model_tokens("a\xe2\x80\x8b"
                               "b"),
            Tokens{"a\xe2\x80\x8b"
                   "b"})
      << "U+200B is not white space";
}

struct HashCase {
  const char* token;
  std::optional<std::uint64_t> hash;
};

// The quotes make the bounds of the token visible in the test output.
void PrintTo(const HashCase& c, std::ostream* out) { *out << "'" << c.token << "'"; }

class ParseModelHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(ParseModelHash, ReadsHexadecimalWithOrWithoutPrefixes) {
  EXPECT_EQ(parse_model_hash(GetParam().token), GetParam().hash);
}

// Leading "0x" prefixes go first, then "0X", then one '+'. At most 16 characters may remain before
// the '+' is taken, so it uses up a place: '+' with 15 digits passes, with 16 it fails. Zeros
// count too, which is why 1 written with 17 digits is refused. A result of zero is no hash.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseModelHash,
    ::testing::Values(
        HashCase{"0x123", 0x123}, HashCase{"0X456", 0x456}, HashCase{"abc", 0xabc},
        HashCase{"123", 0x123}, HashCase{"ABCdef", 0xabcdef},
        HashCase{"0x88f8e77793317ce0", 0x88f8e77793317ce0}, HashCase{"0x0x12", 0x12},
        HashCase{"0x0x0x12", 0x12}, HashCase{"0x0X12", 0x12}, HashCase{"0X0X12", 0x12},
        // "0x" goes first, then "0X": a "0x" after a "0X" stays and is not a digit.
        HashCase{"0X0x12", std::nullopt}, HashCase{"+1f", 0x1f}, HashCase{"0x+1f", 0x1f},
        HashCase{"++1f", std::nullopt}, HashCase{"+", std::nullopt}, HashCase{"0x+", std::nullopt},
        HashCase{"ffffffffffffffff", 0xffffffffffffffff},
        HashCase{"0xffffffffffffffff", 0xffffffffffffffff}, HashCase{"0000000000000001", 1},
        HashCase{"00000000000000001", std::nullopt}, HashCase{"0x00000000000000001", std::nullopt},
        HashCase{"+fffffffffffffff", 0xfffffffffffffff},
        HashCase{"+ffffffffffffffff", std::nullopt}, HashCase{"12345678901234567", std::nullopt},
        HashCase{"0x0", std::nullopt}, HashCase{"0", std::nullopt}, HashCase{"0000", std::nullopt},
        HashCase{"+0", std::nullopt}, HashCase{"0x", std::nullopt}, HashCase{"0x0x", std::nullopt},
        HashCase{"zz", std::nullopt}, HashCase{"12g", std::nullopt}, HashCase{"-12", std::nullopt},
        HashCase{"0x-12", std::nullopt}, HashCase{"1.5", std::nullopt},
        HashCase{"#12", std::nullopt}, HashCase{"\xef\xbd\x81", std::nullopt}));

}  // namespace
}  // namespace ravelhatch::config
