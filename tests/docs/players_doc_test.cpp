// The players' document against the table of messages: its troubleshooting table has one row for
// each line the plug-in can log, in the table's words, the zip's README.txt made from it shows
// each line whole, and both name the builds the plug-in knows; install and uninstall read the
// same in the README.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "game/pe_header.hpp"
#include "host/log_format.hpp"
#include "host/messages.hpp"
#include "markdown.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::docs {
namespace {

using host::Message;

const std::string players_md = "docs/players.md";

std::vector<std::vector<std::string>> troubleshooting_rows() {
  return table_rows(section(source_file(players_md), "## Troubleshooting"));
}

// The zip's README.txt as this build made it from the players' document, without its CRs.
std::string players_text() {
  std::string text =
      standin::read_bytes(standin::path_of_utf8(RAVELHATCH_PLAYERS_TEXT)).value_or("");
  std::erase(text, '\r');
  return text;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A cell as the message table words it: trimmed, each [text](target) link as its text.
std::string cell_words(std::string_view cell) {
  std::string words = trimmed(cell);
  for (std::size_t open; (open = words.find('[')) != std::string::npos;) {
    const std::size_t middle = words.find("](", open);
    const std::size_t close = words.find(')', middle);
    if (middle == std::string::npos || close == std::string::npos) break;
    words =
        words.substr(0, open) + words.substr(open + 1, middle - open - 1) + words.substr(close + 1);
  }
  return words;
}

// A message's text with each placeholder shown as `value`.
std::string shown(const Message& message, std::string_view value) {
  std::string text(message.text);
  for (std::size_t at; (at = text.find(host::placeholder)) != std::string::npos;) {
    text.replace(at, host::placeholder.size(), value);
  }
  return text;
}

std::string level_word(host::LogLevel level) {
  switch (level) {
    case host::LogLevel::info:
      return "info";
    case host::LogLevel::warn:
      return "warn";
    case host::LogLevel::error:
      return "error";
  }
  return "?";
}

// The row that the document should have for `message`.
std::vector<std::string> row_for(const Message& message) {
  return {"`" + shown(message, "…") + "`", level_word(message.level), std::string(message.meaning),
          std::string(message.cause), std::string(message.remedy)};
}

std::string markdown_row(const std::vector<std::string>& cells) {
  std::string row = "|";
  for (const std::string& cell : cells) row += " " + cell + " |";
  return row;
}

// Rows of level "none" tell what it means when a line is missing; every other row is a line.
bool row_of_a_line(const std::vector<std::string>& row) {
  return row.size() < 2 || trimmed(row[1]) != "none";
}

TEST(TroubleshootingTable, HasARowForEachMessageInTheTablesWords) {
  const std::vector<std::vector<std::string>> rows = troubleshooting_rows();
  ASSERT_FALSE(rows.empty()) << players_md << " has no table under '## Troubleshooting'";
  for (const Message& message : host::messages) {
    const std::vector<std::string> expected = row_for(message);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& cells) {
      return !cells.empty() && trimmed(cells[0]) == expected[0];
    });
    ASSERT_NE(row, rows.end()) << "no row for " << expected[0] << "; expected\n"
                               << markdown_row(expected);
    std::vector<std::string> found;
    for (const std::string& cell : *row) found.push_back(cell_words(cell));
    EXPECT_EQ(found, expected) << "the row of " << expected[0]
                               << " differs from the message table; expected\n"
                               << markdown_row(expected);
  }
}

TEST(TroubleshootingTable, ShowsOnlyLinesOfTheMessageTable) {
  for (const std::vector<std::string>& row : troubleshooting_rows()) {
    if (!row_of_a_line(row)) continue;
    const bool listed =
        std::any_of(std::begin(host::messages), std::end(host::messages),
                    [&](const Message& message) { return trimmed(row[0]) == row_for(message)[0]; });
    EXPECT_TRUE(listed) << row[0] << " is a line that the plug-in cannot log";
  }
}

TEST(TroubleshootingTable, EveryRowSaysWhatTheLineMeansWhyAndWhatToDo) {
  for (const std::vector<std::string>& row : troubleshooting_rows()) {
    ASSERT_EQ(row.size(), 5u) << row[0];
    for (const std::string& cell : row) {
      EXPECT_NE(cell.find_first_not_of(' '), std::string::npos) << "an empty cell in " << row[0];
    }
  }
}

// The zip's text keeps each logged line whole on a line of its own, so that a player who
// searches README.txt for a line of the log finds it.
TEST(PlayersText, HoldsEveryLineThePluginCanLogOnALineOfItsOwn) {
  const std::string text = players_text();
  ASSERT_NE(text.find("Troubleshooting\n---------------\n"), std::string::npos)
      << RAVELHATCH_PLAYERS_TEXT << " has no troubleshooting section";
  for (const Message& message : host::messages) {
    const std::string line = "\n\"" + shown(message, "...") + "\"\n";
    EXPECT_NE(text.find(line), std::string::npos) << line << "is not a line of README.txt";
  }
}

// README.txt reads in a window of 80 columns: a line is longer only to keep a logged line whole.
TEST(PlayersText, FitsEightyColumnsButForLoggedLinesQuotedWhole) {
  const std::string text = players_text();
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.size() <= 80) continue;
    const bool quotes_a_logged_line = std::any_of(
        std::begin(host::messages), std::end(host::messages), [&](const Message& message) {
          const std::string logged = shown(message, "...");
          return line.find(logged) != std::string::npos && logged.size() > 40;
        });
    EXPECT_TRUE(quotes_a_logged_line) << line.size() << " columns: " << line;
  }
}

// A build as a document names it: "TimeDateStamp 0x6af783d4 and SizeOfImage 184995840
// (0x0b06d000)", the size in hexadecimal being optional.
struct NamedBuild {
  std::string stamp;
  std::string size;
  std::string size_in_hex;

  friend bool operator==(const NamedBuild&, const NamedBuild&) = default;
};

void PrintTo(const NamedBuild& build, std::ostream* out) {
  *out << "TimeDateStamp " << build.stamp << " and SizeOfImage " << build.size;
  if (!build.size_in_hex.empty()) *out << " (" << build.size_in_hex << ")";
}

std::vector<NamedBuild> builds_named_in(const std::string& text) {
  static const std::regex named(
      R"(TimeDateStamp\s+(0x[0-9a-f]+)\s+and\s+SizeOfImage\s+([0-9]+)(?:\s+\((0x[0-9a-f]+)\))?)");
  std::vector<NamedBuild> builds;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), named);
       match != std::sregex_iterator(); ++match) {
    builds.push_back({(*match)[1].str(), (*match)[2].str(), (*match)[3].str()});
  }
  return builds;
}

std::size_t stamps_named_in(const std::string& text) {
  static const std::regex stamp(R"(TimeDateStamp\s+0x[0-9a-fA-F]+)");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), stamp), std::sregex_iterator()));
}

// Where players and the README's readers learn which builds the plug-in supports: the builds of
// the plug-in's list, in its order, each with its TimeDateStamp and SizeOfImage, and no other.
TEST(KnownBuilds, AreTheBuildsTheReadmeAndThePlayersDocumentsName) {
  std::vector<NamedBuild> known;
  for (const game::GameBuild* build : game::known_builds) {
    char size_in_hex[16];
    std::snprintf(size_in_hex, sizeof size_in_hex, "0x%08x", build->identity.size_of_image);
    known.push_back({host::hex(build->identity.time_date_stamp),
                     host::decimal(build->identity.size_of_image), size_in_hex});
  }
  const struct {
    const char* name;
    std::string text;
  } documents[] = {{"README.md", source_file("README.md")},
                   {"docs/players.md", source_file(players_md)},
                   {"README.txt", players_text()}};
  for (const auto& document : documents) {
    std::vector<NamedBuild> named = builds_named_in(document.text);
    for (std::size_t i = 0; i < named.size() && i < known.size(); ++i) {
      if (named[i].size_in_hex.empty()) named[i].size_in_hex = known[i].size_in_hex;
    }
    EXPECT_EQ(named, known) << document.name << " names other builds than the plug-in knows";
    EXPECT_EQ(stamps_named_in(document.text), named.size())
        << document.name << " names a TimeDateStamp without its SizeOfImage";
    const bool says_one = document.text.find("One build only") != std::string::npos;
    EXPECT_EQ(says_one, known.size() == 1)
        << document.name << ": the plug-in knows " << known.size()
        << (known.size() == 1 ? " build" : " builds");
  }
  // The README names the file of each build's record.
  const std::string readme = source_file("README.md");
  for (const NamedBuild& build : known) {
    const std::string record = "src/game/builds/build_" + build.stamp.substr(2) + ".hpp";
    EXPECT_NE(readme.find(record), std::string::npos) << "README.md does not name " << record;
  }
}

TEST(InstallAndUninstall, ReadTheSameInTheReadmeAndForPlayers) {
  const std::string readme = source_file("README.md");
  const std::string players = source_file(players_md);
  for (const char* heading : {"## Install", "## Uninstall"}) {
    const std::string in_players = section(players, heading);
    EXPECT_NE(in_players, "") << players_md << " has no " << heading;
    EXPECT_EQ(section(readme, heading), in_players) << heading;
  }
  EXPECT_NE(section(players, "## Uninstall").find("`README.txt`"), std::string::npos)
      << "uninstalling leaves README.txt behind";
}

// Words of the code that mean nothing to a player; the document says what they mean instead.
TEST(PlayersDocument, UsesNoWordsOfTheCode) {
  const std::string players = source_file(players_md);
  for (const char* word : {"focus object", "guarded read"}) {
    EXPECT_EQ(players.find(word), std::string::npos) << players_md << " says '" << word << "'";
  }
}

// What the players' guide once said that the plug-in does not do; each stays out of it.
TEST(PlayersDocument, SaysNothingThePluginDoesNot) {
  const struct {
    const char* words;
    const char* instead;
  } wrong[] = {
      {"out of `radius`, beyond",
       "doors beyond max_doors get their turn in the same pass's next scans"},
      {"first scan follows after",
       "the world-ready line comes after the start delay, right before the first scan"},
      {"stops after a few milliseconds", "a scan stops after a slice of 1 ms"},
      {"a few seconds after you", "a pass ends within a fraction of a second"},
  };
  // README.txt is made from the document, with its lines as they are.
  const std::string players = source_file(players_md);
  for (const auto& statement : wrong) {
    EXPECT_EQ(players.find(statement.words), std::string::npos)
        << "'" << statement.words << "': " << statement.instead;
  }
  // A player who sees nothing for a while on a long load learns why where the first lines are.
  EXPECT_NE(section(source_file(players_md), "## The first lines to look for")
                .find("nothing more comes for the first 30 seconds"),
            std::string::npos);
}

}  // namespace
}  // namespace ravelhatch::docs
