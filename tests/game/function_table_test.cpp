// The function table against the supported build's data sheet in the test data.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/builds/known_builds.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::game {
namespace {

// Each byte becomes two lowercase digits, high half first and with no separator, so 0x0F gives
// "0f"; an empty span gives an empty string.
std::string as_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

TEST(FunctionTable, MatchesTheDataSheetOfTheSupportedBuild) {
  std::ifstream sheet(RAVELHATCH_FUNCTIONS_SHEET);
  ASSERT_TRUE(sheet) << "cannot read the data sheet " << RAVELHATCH_FUNCTIONS_SHEET;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(sheet, line)) {
    // Without this, a sheet with CRLF endings would leave '\r' in the last field and fail the byte
    // comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    // A trailing tab adds no empty last field, so such a row comes out one field short.
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  // Fatal, because the loop uses a sheet row's index for game_functions too; the sheet must
  // therefore keep that order.
  ASSERT_EQ(rows.size(), game_functions.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string_view name = name_of(game_functions[i]);
    const GameFunctionRow& row = supported_build.row(game_functions[i]);
    // Also fatal: fields 0 to 3 are indexed below.
    ASSERT_EQ(rows[i].size(), 4u) << "row " << i;
    EXPECT_EQ(rows[i][0], name);
    EXPECT_EQ(rows[i][1], host::hex(row.rva)) << name;
    EXPECT_EQ(rows[i][2], std::to_string(row.expected_bytes.size())) << name;
    EXPECT_EQ(rows[i][3], as_hex(row.expected_bytes)) << name;
  }
}

}  // namespace
}  // namespace ravelhatch::game
