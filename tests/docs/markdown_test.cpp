// Reading Markdown documents: where a section ends, which lines are table rows, what a heading's
// anchor is, and that indented code holds no links.

#include "markdown.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravelhatch::docs {
namespace {

// The level 3 heading between two of level 2 lets one text show both a subsection that is kept and
// a heading that ends a section.
const char* const document =
    "# Title\n"
    "## Install\n"
    "Unzip it.\n"
    "### Detail\n"
    "Inside.\n"
    "## Uninstall\n"
    "Delete it.\n";

TEST(Section, RunsToTheNextHeadingOfItsLevelAndKeepsItsSubsections) {
  EXPECT_EQ(section(document, "## Install"), "## Install\nUnzip it.\n### Detail\nInside.\n");
  // No heading follows, so this section ends with the text.
  EXPECT_EQ(section(document, "## Uninstall"), "## Uninstall\nDelete it.\n");
  // A higher heading ends a section too: "## Uninstall" is level 2, below the 3 of "### Detail".
  EXPECT_EQ(section(document, "### Detail"), "### Detail\nInside.\n");
  EXPECT_EQ(section(document, "## Missing"), "");
  EXPECT_EQ(section(document, "## Inst"), "") << "a heading is matched whole";
}

TEST(TableRows, LeaveOutEachTablesHeadingRowAndRule) {
  // The blank line and "text" part the two tables, so "| K | V |" must be dropped as a second
  // heading row.
  const std::vector<std::vector<std::string>> rows = table_rows(
      "| Key | Value |\n|---|---|\n| a | 1 |\n| b | 2 |\n\ntext\n| K | V |\n|---|---|\n| c | 3 "
      "|\n");
  const std::vector<std::vector<std::string>> expected = {
      {" a ", " 1 "}, {" b ", " 2 "}, {" c ", " 3 "}};
  EXPECT_EQ(rows, expected);
}

TEST(AnchorOf, IsWhatMarkdownViewersMake) {
  // In the cases with a colon, the colon vanishes and the space after it gives the single '-'.
  const struct {
    const char* heading;
    const char* anchor;
  } cases[] = {
      {"Wine and Proton", "wine-and-proton"},
      {"Before starting the game: the checker", "before-starting-the-game-the-checker"},
      {"Labels: the tests of one folder", "labels-the-tests-of-one-folder"},
      {"The host's log service", "the-hosts-log-service"},
      {"Porting to another game build", "porting-to-another-game-build"},
  };
  for (const auto& c : cases) EXPECT_EQ(anchor_of(c.heading), c.anchor) << c.heading;
}

TEST(LinkTargets, AreFoundInProseButNotInIndentedCode) {
  // "#b" shows that a target within the document is returned with its '#'.
  EXPECT_EQ(link_targets("see [a](docs/a.md) and [b](#b)\n    [c](not/a/link)\n"),
            (std::vector<std::string>{"docs/a.md", "#b"}));
}

TEST(CodeSpans, AreFoundInProseButNotInIndentedCode) {
  // The lone backtick on the last line has no partner and must yield no span.
  EXPECT_EQ(code_spans("run `a` then `b`\n    `c`\nan ` alone\n"),
            (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace ravelhatch::docs
