// Long lines broken at spaces to fit the output, the last column kept free, broken lines
// hanging under the text they continue.

#include "text/line_wrap.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ravelhatch::text {
namespace {

struct WrapCase {
  const char* name;
  std::string text;
  std::size_t columns;
  std::size_t hang;
  std::string expected;
};

class Wrapped : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapped, BreaksLongLinesAtSpacesAndKeepsTheLastColumnFree) {
  EXPECT_EQ(wrapped(GetParam().text, GetParam().columns, GetParam().hang), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Wrapped,
    ::testing::Values(
        WrapCase{"a_line_that_fits_stays", "aaaa bbbb cccc dddd eeee ffff\n", 30, 2,
                 "aaaa bbbb cccc dddd eeee ffff\n"},
        // 29 characters in 29 columns would fill the last one.
        WrapCase{"a_full_line_breaks", "aaaa bbbb cccc dddd eeee ffff\n", 29, 2,
                 "aaaa bbbb cccc dddd eeee\n  ffff\n"},
        WrapCase{"each_line_on_its_own", "aaa bbb ccc ddd eee fff ggg hhh\nshort\n\n", 28, 4,
                 "aaa bbb ccc ddd eee fff ggg\n    hhh\nshort\n\n"},
        WrapCase{"spaces_at_a_break_go", "alpha beta gamma    delta epsilon", 24, 0,
                 "alpha beta gamma\ndelta epsilon"},
        WrapCase{"a_long_word_is_cut", "abcdefghijklmnopqrstuvwxyz0123456789", 31, 4,
                 "abcdefghijklmnopqrstuvwxyz0123\n    456789"},
        // Too little room after the hang: broken lines start at the margin.
        WrapCase{"a_hang_too_deep_for_the_width", "aaaa bbbb cccc dddd eeee ffff", 25, 10,
                 "aaaa bbbb cccc dddd eeee\nffff"},
        // The cut moves back to the start of the character: "\xc3\xa9" is one, an e acute.
        WrapCase{"a_cut_never_splits_a_character", "abcdefghijklmnopqrstuvw\xc3\xa9xyz", 25, 0,
                 "abcdefghijklmnopqrstuvw\n\xc3\xa9xyz"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WrappedProse, HangsUnderTheFirstWordOfAListItem) {
  EXPECT_EQ(wrapped_prose("  - door a (hall, north) waited 3.00 s in range\nresult: ok\n", 30),
            "  - door a (hall, north)\n    waited 3.00 s in range\nresult: ok\n");
}

}  // namespace
}  // namespace ravelhatch::text
