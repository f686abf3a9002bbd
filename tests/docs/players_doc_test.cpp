// The players' document against the sources: its troubleshooting table explains every line that
// the plug-in's sources can log, the zip's README.txt made from it does too, and both name the
// supported game build; install and uninstall read the same in the README.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "game/pe_header.hpp"
#include "host/log_format.hpp"
#include "markdown.hpp"
#include "source_messages.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::docs {
namespace {

const std::string players_md = "docs/players.md";

std::vector<std::vector<std::string>> troubleshooting_rows() {
  return table_rows(section(source_file(players_md), "## Troubleshooting"));
}

// The zip's README.txt as this build made it from the players' document, without its CRs.
std::string players_text() {
  std::string text =
      testing::read_bytes(testing::path_of_utf8(RAVELHATCH_PLAYERS_TEXT)).value_or("");
  std::erase(text, '\r');
  return text;
}

// Files whose cat() calls build values that go inside other lines rather than lines.
const std::vector<std::string> value_formatters = {
    "game/world_gate.cpp",  // "Some((0, 1, 0, 0, 0))" in the world gate's lines
};

std::vector<SourceMessage> plugin_messages() {
  return messages_under(std::string(RAVELHATCH_SOURCE_DIR) + "/src", value_formatters);
}

std::string described(const SourceMessage& message) {
  std::string pieces;
  for (const std::string& piece : message.pieces) pieces += "\"" + piece + "\" … ";
  return "src/" + message.file + ":" + std::to_string(message.line) + ": " + pieces;
}

TEST(TroubleshootingTable, ExplainsEveryLineThePluginCanLog) {
  const std::vector<std::vector<std::string>> rows = troubleshooting_rows();
  ASSERT_FALSE(rows.empty()) << players_md << " has no table under '## Troubleshooting'";
  const std::vector<SourceMessage> messages = plugin_messages();
  ASSERT_FALSE(messages.empty()) << "no log call found under src/";
  for (const SourceMessage& message : messages) {
    bool covered = false;
    for (const std::vector<std::string>& row : rows) covered = covered || covers(row[0], message);
    EXPECT_TRUE(covered) << described(message) << "is in no row of the troubleshooting table";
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

// The zip's text keeps each logged line whole on one line of its own, so that a player who
// searches README.txt for a line of the log finds it.
TEST(PlayersText, HoldsEveryLineThePluginCanLogOnOneLine) {
  const std::string text = players_text();
  ASSERT_NE(text.find("Troubleshooting\n---------------\n"), std::string::npos)
      << RAVELHATCH_PLAYERS_TEXT << " has no troubleshooting section";
  for (const SourceMessage& message : plugin_messages()) {
    bool covered = false;
    for (std::size_t at = 0; at < text.size() && !covered;) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      covered = covers(std::string_view(text).substr(at, end - at), message);
      at = end + 1;
    }
    EXPECT_TRUE(covered) << described(message) << "is on no line of README.txt";
  }
}

TEST(SupportedBuild, IsNamedInTheReadmeAndInThePlayersDocuments) {
  const std::string stamp = host::hex(game::supported_build.identity.time_date_stamp);
  const std::string size = host::decimal(game::supported_build.identity.size_of_image);
  const struct {
    const char* name;
    std::string text;
  } documents[] = {{"README.md", source_file("README.md")},
                   {"docs/players.md", source_file(players_md)},
                   {"README.txt", players_text()}};
  for (const auto& document : documents) {
    EXPECT_NE(document.text.find("TimeDateStamp " + stamp), std::string::npos) << document.name;
    EXPECT_NE(document.text.find("SizeOfImage " + size), std::string::npos) << document.name;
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

}  // namespace
}  // namespace ravelhatch::docs
