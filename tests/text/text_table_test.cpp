// The one table formatter of the tools: columns as wide as their widest cell, numbers to the
// right, and a table too wide for the output made to fit by breaking one column and, only where
// that leaves it too little room, shortening the others.

#include "text/text_table.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ravelhatch::text {
namespace {

// Measured with display_width rather than bytes, since the table's limit is in output columns and
// a two-byte character may take one. Text without lines gives 0, so a "less than" check on it
// passes for an empty table too.
std::size_t widest_line(const std::string& text) {
  std::size_t widest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) widest = std::max(widest, display_width(line));
  return widest;
}

// "hall, north" makes the second column 11 wide and the heading "attempts" makes the third 8, with
// two spaces between columns. The last row ends right after its 12: an empty last cell leaves no
// trailing spaces.
TEST(TextTable, AlignsEachColumnToItsWidestCellWithNumbersToTheRight) {
  TextTable table({"door", "where", "attempts", "result"});
  // Columns count from 0, so this is "attempts".
  table.align_right(2);
  table.add({"a", "hall, north", "1", "ok"});
  table.add({"s", "corridor", "12", ""});
  EXPECT_EQ(table.text(80),
            "door  where        attempts  result\n"
            "a     hall, north         1  ok\n"
            "s     corridor           12\n");
}

// With no rows the text is empty, without even a newline. With rows alone the widths come from
// their cells: "far-field" is 9 wide, so "default" gets 2 spaces of padding and 2 of gap.
TEST(TextTable, WithoutAHeadingIsItsRowsAndWithoutRowsIsNothing) {
  TextTable worlds;
  EXPECT_EQ(worlds.text(80), "");
  worlds.add({"default", "the house"});
  worlds.add({"far-field", "a field"});
  EXPECT_EQ(worlds.text(80), "default    the house\nfar-field  a field\n");
}

// The broken column takes what the others leave, and every line stays shorter than the output,
// whose last column stays free.
TEST(TextTable, ATableTooWideBreaksOneColumnWithinTheRoomTheOthersLeave) {
  TextTable table({"door", "kind", "result"});
  // Of 25 usable columns, door (4), result (6) and two gaps (4) leave 11. "hinged, stuck" would
  // need 13, so the second part starts a new line, and being wider than 11 itself it breaks again
  // between words.
  table.break_column(1, Breaking::at_list_parts, 8);
  table.add({"a", "hinged, stuck for 2 attempts, needs force", "ok"});
  EXPECT_EQ(table.text(26),
            "door  kind         result\n"
            "a     hinged,      ok\n"
            "      stuck for 2\n"
            "      attempts,\n"
            "      needs force\n");
  EXPECT_LT(widest_line(table.text(26)), 26u);
}

TEST(TextTable, OtherColumnsAreShortenedOnlyWhereTheBrokenOneWouldKeepTooLittleRoom) {
  const std::string place(30, 'p');
  TextTable roomy({"place", "fate"});
  // No break_column call here, yet it is the last column that keeps its room. The row needs 30 + 2
  // + 26 = 58 columns, which fits in 79 but not in 49.
  roomy.add({place, "set 25; replaced by line 9"});
  // 30 + 2 leave 47 of 79 columns for the fate: the place stays whole.
  EXPECT_EQ(roomy.text(80),
            "place" + std::string(27, ' ') + "fate\n" + place + "  set 25; replaced by line 9\n");
  // 30 + 2 leave 17 of 49: the place gives up room, its cell shortened with its length.
  const std::string narrow = roomy.text(50);
  EXPECT_LT(widest_line(narrow), 50u) << narrow;
  EXPECT_NE(narrow.find("... (30 bytes)"), std::string::npos) << narrow;
  // This piece is 19 wide, more than the 17 columns an unshortened place would leave, so finding
  // it on one line proves that the fate gained room.
  EXPECT_NE(narrow.find("set 25; replaced by"), std::string::npos) << narrow;
}

TEST(TextTable, ACellOfTheBrokenColumnTakesAtMostEightLinesAndShowsItsLength) {
  std::string models;
  // Each entry is 19 characters, 760 bytes in all. The 30 columns left beside "setting" hold one
  // entry a line, so unlimited breaking would take 40 lines.
  for (int i = 0; i < 40; ++i) models += "0x" + std::string(16, 'a') + ",";
  TextTable table({"setting", "value"});
  table.add({"models", models});
  const std::string text = table.text(40);
  // One heading line plus the eight lines of the cell.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 8) << text;
  EXPECT_NE(text.find("... (" + std::to_string(models.size()) + " bytes)\n"), std::string::npos)
      << text;
  EXPECT_LT(widest_line(text), 40u) << text;
}

TEST(TextTable, ALimitedColumnIsShortenedWhateverTheRoom) {
  TextTable table({"line", "text", "fate"});
  // The cell is 49 bytes and its ending "... (49 bytes)" takes 14 of the 20 columns, which leaves
  // 6 for "colour".
  table.limit_width(1, 20);
  table.add({"1", "colour = " + std::string(40, 'x'), "ignored"});
  EXPECT_EQ(table.text(200),
            "line  text                  fate\n"
            "1     colour... (49 bytes)  ignored\n");
}

struct BreakCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string cell;
  std::size_t width;
  Breaking breaking;
  std::vector<std::string> lines;
};

class BrokenLines : public ::testing::TestWithParam<BreakCase> {};

// Comparing whole vectors also fixes the number of lines and that no line keeps the space it was
// broken at.
TEST_P(BrokenLines, BreakAtWordsOrBetweenThePartsOfAList) {
  EXPECT_EQ(broken_lines(GetParam().cell, GetParam().width, GetParam().breaking), GetParam().lines);
}

constexpr Breaking words = Breaking::at_words;
constexpr Breaking list = Breaking::at_list_parts;

// The widths sit on the edges: "hinged, open" is 12 wide, so 12 keeps it whole and 11 breaks it.
// At 18 the part "model not listed" (16) moves down whole, while "stuck for 2 attempts" (20) fits
// no line and so starts on the current one. Two hashes with their commas fill 38 exactly. The
// accented letter is two bytes but one column, so four columns hold five bytes.
INSTANTIATE_TEST_SUITE_P(
    Cells, BrokenLines,
    ::testing::Values(
        BreakCase{"a_cell_that_fits", "hinged", 20, list, {"hinged"}},
        BreakCase{"an_empty_cell_is_one_line", "", 5, words, {""}},
        BreakCase{"a_list_that_just_fits", "hinged, open", 12, list, {"hinged, open"}},
        BreakCase{"a_list_one_column_too_wide", "hinged, open", 11, list, {"hinged,", "open"}},
        BreakCase{"a_part_that_fits_goes_down_whole",
                  "hinged, model not listed",
                  18,
                  list,
                  {"hinged,", "model not listed"}},
        BreakCase{"a_sentence_fills_each_line",
                  "hinged, model not listed",
                  18,
                  words,
                  {"hinged, model not", "listed"}},
        BreakCase{"a_part_too_wide_breaks_between_words",
                  "hinged, stuck for 2 attempts",
                  18,
                  list,
                  {"hinged, stuck for", "2 attempts"}},
        BreakCase{"hashes_break_after_their_commas",
                  "0x88f8e77793317ce0,0xee9320a659dc5f42,0x1234",
                  38,
                  words,
                  {"0x88f8e77793317ce0,0xee9320a659dc5f42,", "0x1234"}},
        BreakCase{"a_word_wider_than_a_line_is_cut",
                  "no door component",
                  3,
                  list,
                  {"no", "doo", "r", "com", "pon", "ent"}},
        BreakCase{"a_cut_never_splits_a_character",
                  "abc\xc3\xa9"
                  "def",
                  4,
                  words,
                  {"abc\xc3\xa9", "def"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ShortenedTo, CutsToTheWidthAndEndsWithTheLength) {
  EXPECT_EQ(shortened_to("short", 10), "short");
  // The ending counts towards the width: 6 characters and 14 columns of "... (30 bytes)" make 20.
  EXPECT_EQ(shortened_to(std::string(30, 'x'), 20), "xxxxxx... (30 bytes)");
  // Five bytes, three columns.
  EXPECT_EQ(display_width("\xc3\xa9t\xc3\xa9"), 3u);
}

}  // namespace
}  // namespace ravelhatch::text
