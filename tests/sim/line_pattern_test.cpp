// The patterns of the plug-in's lines that the simulator's end-to-end tests look for match the
// line the plug-in logs, in full, and no other.

#include "line_pattern.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host/line.hpp"
#include "host/messages.hpp"

namespace ravelhatch::testing {
namespace {

using host::MessageId;

bool matches_whole(const std::string& pattern, const std::string& text) {
  return std::regex_match(text, std::regex(pattern, std::regex::extended));
}

TEST(LinePattern, MatchesTheLineWithItsValuesAndItsEndingAsOneExpression) {
  const std::string pattern =
      line_pattern<MessageId::not_the_expected_build>("0x[0-9a-f]+", "184995840", "0x6af783d4");
  EXPECT_TRUE(matches_whole(pattern, host::line<MessageId::not_the_expected_build>(
                                         "0x7ff6a0000", "184995840", "0x6af783d4")
                                         .text));
  EXPECT_FALSE(matches_whole(pattern, host::line<MessageId::not_the_expected_build>(
                                          "0x7ff6a0000", "184995840", "0x6af783d5")
                                          .text));
  EXPECT_FALSE(matches_whole(
      pattern,
      host::line<MessageId::not_the_expected_build>("7ff6a0000", "184995840", "0x6af783d4").text));
  // The whole line, its "; plugin stays inactive" included, is one expression.
  const std::string cut =
      host::line<MessageId::not_the_expected_build>("0x1", "184995840", "0x6af783d4").text;
  EXPECT_FALSE(matches_whole(pattern, cut.substr(0, cut.find(';'))));
}

TEST(LinePattern, TakesEveryOperatorOfTheTextLiterally) {
  const std::string operators = "\\.*+?^$()[]{}|";
  EXPECT_TRUE(matches_whole(escaped_for_pattern(operators), operators));
  EXPECT_FALSE(matches_whole(escaped_for_pattern("a.c"), "abc"));
  // A message whose text holds parentheses: without them the text is not matched.
  const std::string registered = line_pattern<MessageId::tick_registered>();
  const std::string text = host::line<MessageId::tick_registered>().text;
  ASSERT_NE(text.find('('), std::string::npos);
  std::string without_parentheses = text;
  std::erase_if(without_parentheses, [](char c) { return c == '(' || c == ')'; });
  EXPECT_TRUE(matches_whole(registered, text));
  EXPECT_FALSE(matches_whole(registered, without_parentheses));
}

}  // namespace
}  // namespace ravelhatch::testing
