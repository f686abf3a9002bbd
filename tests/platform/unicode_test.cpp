/*
 * Checks the conversions between UTF-16 and UTF-8 and the test for well-formed UTF-8. Two tables
 * drive one test body each: a row carries a name, an input and the expected result, and the body
 * compares that result with a single call. The conversions put U+FFFD in place of input they
 * cannot convert and carry on, while is_valid_utf8 turns the whole text down. No state is shared
 * between cases, so they can run in any order.
 */
#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ravelhatch::platform {
namespace {

struct Utf16Case {
  const char* name;
  std::u16string utf16;
  std::string utf8;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// struct; a failing case then prints its name, not a dump of its bytes.
void PrintTo(const Utf16Case& c, std::ostream* out) { *out << c.name; }

class Utf16ToUtf8 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8, ConvertsWithReplacementForUnpairedSurrogates) {
  EXPECT_EQ(utf8_from_utf16(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8,
    ::testing::Values(
        Utf16Case{"ascii path", u"Z:\\mods\\ravelhatch.dll", "Z:\\mods\\ravelhatch.dll"},
        Utf16Case{"two and three byte forms", u"Mods \u00dcn\u00efcode \u2713",
                  "Mods \xc3\x9cn\xc3\xaf"
                  "code \xe2\x9c\x93"},
        Utf16Case{"surrogate pair", u"a\U0001F600b",
                  "a\xf0\x9f\x98\x80"
                  "b"},
        Utf16Case{"highest code point", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        Utf16Case{"lone high surrogate at the end", std::u16string{u'a', char16_t{0xD83D}},
                  "a\xef\xbf\xbd"},
        Utf16Case{"high surrogate before a letter", std::u16string{char16_t{0xD83D}, u'b'},
                  "\xef\xbf\xbd"
                  "b"},
        Utf16Case{"lone low surrogate", std::u16string{u'a', char16_t{0xDE00}, u'b'},
                  "a\xef\xbf\xbd"
                  "b"},
        Utf16Case{"two high surrogates then a low one",
                  std::u16string{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}},
                  "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        Utf16Case{"a NUL unit is kept", std::u16string{u'a', u'\0', u'b'},
                  std::string("a\0b", 3)}));

TEST(Utf8ToUtf16, RoundTripsValidTextAndReplacesBadBytes) {
  EXPECT_EQ(utf16_from_utf8("Mods \xc3\x9cn\xc3\xaf"
                            "code \xe2\x9c\x93\xf0\x9f\x98\x80"),
            u"Mods \u00dcn\u00efcode \u2713\U0001F600");
  EXPECT_EQ(utf16_from_utf8("a\xff"
                            "b"),
            u"a\uFFFDb");
  // E2 announces three bytes and only two are there: the cut sequence gives one U+FFFD, not one
  // per byte.
  EXPECT_EQ(utf16_from_utf8("a\xe2\x9c"), u"a\uFFFD");  // cut off
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, AcceptsOnlyWellFormedUtf8) {
  EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid);
}

// Overlong forms spell a character in more bytes than it needs: C0 AF would decode to 2F, a plain
// slash. ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the
// last code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Validity,
    ::testing::Values(Utf8Case{"empty", "", true},
                      Utf8Case{"ascii with NUL", std::string("a\0b", 3), true},
                      Utf8Case{"byte-order mark", "\xef\xbb\xbfradius = 5", true},
                      Utf8Case{"all lengths", "\xc3\xa9\xe2\x9c\x93\xf0\x9f\x98\x80", true},
                      Utf8Case{"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
                      Utf8Case{"UTF-16 byte-order mark", std::string("\xff\xfer\0a\0", 6), false},
                      Utf8Case{"stray continuation byte", "a\x80", false},
                      Utf8Case{"overlong two bytes", "\xc0\xaf", false},
                      Utf8Case{"overlong three bytes", "\xe0\x80\xaf", false},
                      Utf8Case{"overlong four bytes", "\xf0\x80\x80\xaf", false},
                      Utf8Case{"surrogate", "\xed\xa0\x80", false},
                      Utf8Case{"above U+10FFFF", "\xf4\x90\x80\x80", false},
                      Utf8Case{"five-byte lead", "\xf8\x88\x80\x80\x80", false},
                      Utf8Case{"cut off at the end", "ok\xe2\x9c", false},
                      Utf8Case{"lead byte followed by ascii",
                               "\xc3"
                               "a",
                               false},
                      Utf8Case{"latin-1 text",
                               "M\xfc"
                               "nchen",
                               false}));

}  // namespace
}  // namespace ravelhatch::platform
