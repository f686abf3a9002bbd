// Reading the messages out of source text: what counts as a message call and what does not.

#include "source_messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravelhatch::docs {
namespace {

// Runs messages_in over small source texts and compares the string literals it finds with the
// expected ones. The table test looks at the pieces alone, in the order of the calls; file and
// line have a test of their own. The last test gives covers a message built by hand, so it does
// not depend on the reading of source text.
struct Case {
  const char* name;
  const char* source;
  std::vector<std::vector<std::string>> pieces;
};

class SourceMessages : public ::testing::TestWithParam<Case> {};

TEST_P(SourceMessages, FindsTheLiteralsOfEachMessageCall) {
  std::vector<std::vector<std::string>> found;
  for (const SourceMessage& message : messages_in(GetParam().source, "x.cpp")) {
    found.push_back(message.pieces);
  }
  EXPECT_EQ(found, GetParam().pieces);
}

// Literals belong to the innermost message call: in nested_cat_is_its_own_message the log_warn has
// none of its own and yields no message. In character_literals_are_no_pieces a quote or
// parenthesis between single quotes must neither open a string nor end the call.
const Case cases[] = {
    {"plain_call", R"src(host::log_info("shutdown");)src", {{"shutdown"}}},
    {"nested_cat_is_its_own_message",
     R"src(log_warn(cat("scan took ", decimal(ms), " ms (", decimal(n), " slow so far)"));)src",
     {{"scan took ", " ms (", " slow so far)"}}},
    {"two_levels_of_cat",
     R"src(log_error(cat(reason, "; stays"), cat("a ", hex(x))))src",
     {{"; stays"}, {"a "}}},
    {"comments_are_not_calls",
     "// log_info(\"not a call\")\n/* cat(\"nor this\") */ log_info(\"real\");",
     {{"real"}}},
    {"escapes_and_parentheses_inside_a_literal",
     R"src(cat("say \"hi\" (", x, ")"))src",
     {{"say \"hi\" (", ")"}}},
    {"adjacent_literals_join", R"src(log_info("one " "two");)src", {{"one two"}}},
    {"character_literals_are_no_pieces", R"src(cat(std::string(1, '"'), "z", ')'))src", {{"z"}}},
    {"a_call_without_literals_is_none",
     "log_warn(warning); stay_inactive(verification.failure);",
     {}},
    {"other_functions_are_none", R"src(std::string s = make("x"); catalogue("y");)src", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SourceMessages, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SourceMessages, KnowsTheLineOfEachCall) {
  const std::vector<SourceMessage> messages =
      messages_in("int a;\n\nhost::log_warn(\n    \"x\");\n", "f.cpp");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].file, "f.cpp");
  EXPECT_EQ(messages[0].line, 3);
}

TEST(Covers, NeedsEveryPieceInOrderWithoutItsOuterSpaces) {
  const SourceMessage scan{"f.cpp", 1, {"scan took ", " ms (", " slow so far)"}};
  EXPECT_TRUE(covers("`scan took … ms (… slow so far)`", scan));
  EXPECT_FALSE(covers("`scan took … ms`", scan));
  // All three pieces occur in this text, but nothing after " ms (" holds "slow so far)".
  EXPECT_FALSE(covers("`… slow so far) scan took … ms (`", scan)) << "out of order";
}

}  // namespace
}  // namespace ravelhatch::docs
