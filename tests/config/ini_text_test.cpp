/*
 * Pins down, byte by byte, how ini text is cut into lines, how white space is trimmed and how one
 * line becomes a key and a value. Lines are checked by direct calls; trimming and key reading run
 * over tables of named cases, one row per test. Characters outside ASCII are written as UTF-8 byte
 * escapes, and a literal is split where a hex digit would follow, because \x swallows as many hex
 * digits as it finds.
 */
#include "config/ini_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ravelhatch::config {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, EndsLinesAtLfOnlyAndDropsTheCrBeforeIt) {
  // Empty text has no lines at all, and a final LF closes a line without opening another: "\n\n"
  // gives two empty lines, not three.
  EXPECT_EQ(split_lines(""), Lines{});
  EXPECT_EQ(split_lines("a"), Lines{"a"});
  EXPECT_EQ(split_lines("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(split_lines("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(split_lines("a\rb"), Lines{"a\rb"}) << "a lone CR does not end a line";
  EXPECT_EQ(split_lines("a\r\r\nb"), (Lines{"a\r", "b"})) << "only one CR goes";
  EXPECT_EQ(split_lines("\n\n"), (Lines{"", ""}));
  EXPECT_EQ(split_lines("a\r"), Lines{"a\r"}) << "no LF follows, so the CR stays";
}

// The texts are std::string so that a case can hold a NUL: std::string("\0x ", 3) passes its
// length, where a bare literal would end at the first byte.
struct TrimCase {
  const char* name;
  std::string text;
  std::string trimmed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TrimCase; a failure then shows the case's name.
void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim_white_space(GetParam().text), GetParam().trimmed);
}

// White space counts only as a whole UTF-8 sequence. "x\x80\x80" ends in the last two bytes of
// U+2000 (e2 80 80) but lacks the first, so a trim from the end must find the lead byte before it
// removes anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim,
    ::testing::Values(
        TrimCase{"ascii controls and space", "\t\n\v\f\r radius \t\n\v\f\r", "radius"},
        TrimCase{"inner white space stays", "  max doors  ", "max doors"},
        TrimCase{"next line U+0085", "\xc2\x85x\xc2\x85", "x"},
        TrimCase{"no-break space U+00A0", "\xc2\xa0x\xc2\xa0", "x"},
        TrimCase{"ogham space U+1680", "\xe1\x9a\x80x\xe1\x9a\x80", "x"},
        TrimCase{"en quad U+2000 and hair space U+200A", "\xe2\x80\x80x\xe2\x80\x8a", "x"},
        TrimCase{"line and paragraph separators", "\xe2\x80\xa8x\xe2\x80\xa9", "x"},
        TrimCase{"narrow no-break U+202F, math space U+205F", "\xe2\x80\xafx\xe2\x81\x9f", "x"},
        TrimCase{"ideographic space U+3000", "\xe3\x80\x80x\xe3\x80\x80", "x"},
        TrimCase{"all white space", " \xe3\x80\x80\t\xc2\xa0", ""},
        // Not White_Space, though some trimming functions take them for it.
        TrimCase{"zero width space U+200B stays", "\xe2\x80\x8bx\xe2\x80\x8b",
                 "\xe2\x80\x8bx\xe2\x80\x8b"},
        TrimCase{"byte-order mark U+FEFF stays", "\xef\xbb\xbfx", "\xef\xbb\xbfx"},
        TrimCase{"separators U+001C to U+001F stay", "\x1cx\x1f", "\x1cx\x1f"},
        TrimCase{"mongolian vowel separator U+180E stays", "\xe1\xa0\x8ex", "\xe1\xa0\x8ex"},
        TrimCase{"a NUL stays", std::string("\0x ", 3), std::string("\0x", 2)},
        TrimCase{"bytes that are not UTF-8 stay", "\xa0x\xc2", "\xa0x\xc2"},
        TrimCase{"a cut-off space is not white space", "x\x80\x80", "x\x80\x80"}));

// No pair means that the line holds no setting; an empty key or value is still a pair, as in "=
// 5".
struct KeyLineCase {
  const char* name;
  std::string line;
  std::optional<std::pair<std::string, std::string>> key_and_value;
};

void PrintTo(const KeyLineCase& c, std::ostream* out) { *out << c.name; }

class ReadKeyLine : public ::testing::TestWithParam<KeyLineCase> {};

TEST_P(ReadKeyLine, FindsKeyAndValue) {
  const std::optional<KeyLine> read = read_key_line(GetParam().line);
  // Presence must agree before the pair is dereferenced: ASSERT_EQ leaves the test on a mismatch,
  // and the return below ends the cases that expect nothing.
  ASSERT_EQ(read.has_value(), GetParam().key_and_value.has_value());
  if (!read) return;
  EXPECT_EQ(read->key, GetParam().key_and_value->first);
  EXPECT_EQ(read->value, GetParam().key_and_value->second);
}

using KV = std::pair<std::string, std::string>;

// The rows fix an order: trim the line, drop leading byte-order marks, test the first byte for a
// comment or section, split at the first '=', then cut the value at ';'. So "radius = 50 ; a
// remark" splits into "radius" and "50 ; a remark", which is cut and trimmed to "50", while the
// ';' in "ra;dius" lies before the '=' and stays. Lowering touches the key alone, which is why
// "On" keeps its capital.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadKeyLine,
    ::testing::Values(
        KeyLineCase{"plain", "radius = 5", KV{"radius", "5"}},
        KeyLineCase{"no spaces", "radius=5", KV{"radius", "5"}},
        KeyLineCase{"blank", " \t ", std::nullopt}, KeyLineCase{"empty", "", std::nullopt},
        KeyLineCase{"hash comment", "  # radius = 5", std::nullopt},
        KeyLineCase{"semicolon comment", "; radius = 5", std::nullopt},
        KeyLineCase{"section header", "[doors] radius = 5", std::nullopt},
        KeyLineCase{"no equals sign", "radius 5", std::nullopt},
        KeyLineCase{"the first equals sign splits", "radius = 5 = 6", KV{"radius", "5 = 6"}},
        KeyLineCase{"semicolon starts a comment in a value", "radius = 50 ; a remark",
                    KV{"radius", "50"}},
        KeyLineCase{"hash does not", "radius = 50 # a remark", KV{"radius", "50 # a remark"}},
        KeyLineCase{"semicolon in the key is part of the key", "ra;dius = 5", KV{"ra;dius", "5"}},
        KeyLineCase{"empty key", "= 5", KV{"", "5"}},
        KeyLineCase{"empty value", "radius =", KV{"radius", ""}},
        KeyLineCase{"value only a comment", "radius = ; 5", KV{"radius", ""}},
        KeyLineCase{"ascii letters lowered", "Max_DOORS = On", KV{"max_doors", "On"}},
        KeyLineCase{"only ascii letters lowered", "\xc3\x84RADIUS\xc4\xb0 = 5",
                    KV{"\xc3\x84radius\xc4\xb0", "5"}},
        KeyLineCase{"unicode white space around key and value",
                    "\xe3\x80\x80radius\xc2\xa0=\xe2\x80\x83 5 \xe2\x80\xaf", KV{"radius", "5"}},
        KeyLineCase{"byte-order mark", "\xef\xbb\xbfradius = 5", KV{"radius", "5"}},
        KeyLineCase{"several byte-order marks", "\xef\xbb\xbf\xef\xbb\xbfradius = 5",
                    KV{"radius", "5"}},
        KeyLineCase{"byte-order mark after white space", " \xef\xbb\xbfradius = 5",
                    KV{"radius", "5"}},
        KeyLineCase{"byte-order mark alone", "\xef\xbb\xbf", std::nullopt},
        KeyLineCase{"byte-order mark before a comment", "\xef\xbb\xbf# radius = 5", std::nullopt},
        // No second trim after the byte-order marks: the space hides the comment mark.
        KeyLineCase{"byte-order mark, space, comment", "\xef\xbb\xbf ; note = 1",
                    KV{"; note", "1"}},
        KeyLineCase{"byte-order mark inside a value stays",
                    "radius = \xef\xbb\xbf"
                    "5",
                    KV{"radius",
                       "\xef\xbb\xbf"
                       "5"}}));

}  // namespace
}  // namespace ravelhatch::config
