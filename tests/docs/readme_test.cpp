// The README against the sources: its troubleshooting table explains every line that the
// plug-in's sources can log, and the supported game build is named where players read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "game/pe_header.hpp"
#include "host/log_format.hpp"
#include "source_messages.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::docs {
namespace {

const std::string source_dir = RAVELHATCH_SOURCE_DIR;

std::string file_text(const std::string& relative) {
  const std::optional<std::string> text =
      testing::read_bytes(testing::path_of_utf8(source_dir + "/" + relative));
  return text.value_or("");
}

// The cells of each row of the table under the "## Troubleshooting" heading, without the
// heading row and the rule below it.
std::vector<std::vector<std::string>> troubleshooting_rows() {
  const std::string readme = file_text("README.md");
  const std::size_t start = readme.find("\n## Troubleshooting");
  if (start == std::string::npos) return {};
  const std::size_t end = readme.find("\n## ", start + 1);
  const std::string section = readme.substr(start, end - start);
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while ((at = section.find("\n|", at)) != std::string::npos) {
    const std::size_t line_end = section.find('\n', at + 1);
    const std::string line = section.substr(at + 2, line_end - at - 2);
    at = line_end;
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1) {
      cells.push_back(line.substr(from, bar - from));
    }
    if (!cells.empty() && cells[0].find("---") == std::string::npos) rows.push_back(cells);
  }
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// Files whose cat() calls build values that go inside other lines rather than lines.
const std::vector<std::string> value_formatters = {
    "game/world_gate.cpp",  // "Some((0, 1, 0, 0, 0))" in the world gate's lines
};

TEST(TroubleshootingTable, ExplainsEveryLineThePluginCanLog) {
  const std::vector<std::vector<std::string>> rows = troubleshooting_rows();
  ASSERT_FALSE(rows.empty()) << "README.md has no table under '## Troubleshooting'";
  const std::vector<SourceMessage> messages = messages_under(source_dir + "/src", value_formatters);
  ASSERT_FALSE(messages.empty()) << "no log call found under src/";
  for (const SourceMessage& message : messages) {
    bool covered = false;
    for (const std::vector<std::string>& row : rows) covered = covered || covers(row[0], message);
    std::string pieces;
    for (const std::string& piece : message.pieces) pieces += "\"" + piece + "\" … ";
    EXPECT_TRUE(covered) << "src/" << message.file << ":" << message.line
                         << ": no row of the troubleshooting table holds " << pieces;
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

TEST(SupportedBuild, IsNamedInTheReadmeAndInThePlayersReadme) {
  const std::string stamp = host::hex(game::supported_build.identity.time_date_stamp);
  const std::string size = host::decimal(game::supported_build.identity.size_of_image);
  for (const char* file : {"README.md", "packaging/README.txt.in"}) {
    const std::string text = file_text(file);
    EXPECT_NE(text.find("TimeDateStamp " + stamp), std::string::npos) << file;
    EXPECT_NE(text.find("SizeOfImage " + size), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace ravelhatch::docs
