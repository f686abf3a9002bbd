// Telling a line of the log by the message it is: the verdict's way to find the lines it needs.
// The lines are made from the table of messages, so that each row stays what it says whatever
// the words.

#include "logged_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/line.hpp"
#include "host/log.hpp"
#include "support/logged_lines.hpp"

namespace ravelhatch::sim {
namespace {

using host::line;
using host::MessageId;
using testing::logged_text;

// The words of a message between its placeholders, in order.
std::vector<std::string> pieces(MessageId id) {
  std::vector<std::string> found;
  std::string_view text = host::message_of(id).text;
  for (std::size_t at = text.find(host::placeholder); at != std::string_view::npos;
       at = text.find(host::placeholder)) {
    found.emplace_back(text.substr(0, at));
    text.remove_prefix(at + host::placeholder.size());
  }
  found.emplace_back(text);
  return found;
}

struct Case {
  const char* name;
  MessageId message;
  std::string (*line)();
  bool is_line;
};

class LoggedMessage : public ::testing::TestWithParam<Case> {};

TEST_P(LoggedMessage, MatchesTheTextWithAnyValueAtEachPlaceholder) {
  const std::string text = GetParam().line();
  EXPECT_EQ(is_line_of(host::message_of(GetParam().message), text), GetParam().is_line) << text;
}

const Case cases[] = {
    {"a_line_without_values", MessageId::shutdown,
     [] { return logged_text(line<MessageId::shutdown>()); }, true},
    {"more_after_a_line_without_values", MessageId::shutdown,
     [] { return logged_text(line<MessageId::shutdown>()) + " now"; }, false},
    {"without_the_prefix", MessageId::shutdown, [] { return line<MessageId::shutdown>().text; },
     false},
    {"values_in_their_places", MessageId::slow_scan,
     [] { return logged_text(line<MessageId::slow_scan>("16", "1")); }, true},
    {"an_empty_value", MessageId::config_file,
     [] { return logged_text(line<MessageId::config_file>("")); }, true},
    {"the_ending_missing", MessageId::slow_scan,
     [] {
       const std::string whole = logged_text(line<MessageId::slow_scan>("16", "1"));
       return whole.substr(0, whole.size() - 4);
     },
     false},
    {"the_start_differs", MessageId::slow_scan,
     [] {
       return std::string(host::line_prefix) + "a " + line<MessageId::slow_scan>("16", "1").text;
     },
     false},
    // The second value holds the words that follow the first.
    {"a_value_that_holds_the_next_piece", MessageId::not_the_expected_build,
     [] {
       return logged_text(line<MessageId::not_the_expected_build>(
           "", pieces(MessageId::not_the_expected_build)[1] + "1", "0x2"));
     },
     true},
    // The words between the second value and the third, and the third, left out.
    {"a_piece_missing", MessageId::not_the_expected_build,
     [] {
       const std::vector<std::string> words = pieces(MessageId::not_the_expected_build);
       return std::string(host::line_prefix) + words[0] + "0x1" + words[1] + "1" + words[3];
     },
     false},
    {"every_value_empty", MessageId::world_ready,
     [] { return logged_text(line<MessageId::world_ready>("", "")); }, true},
    // The first value holds the words the line ends with.
    {"a_value_that_holds_the_ending", MessageId::slow_scan,
     [] { return logged_text(line<MessageId::slow_scan>(pieces(MessageId::slow_scan)[2], "1")); },
     true},
    {"a_piece_shared_by_the_start_and_the_end", MessageId::world_ready,
     [] { return std::string(host::line_prefix) + pieces(MessageId::world_ready)[0]; }, false},
};

// Names each test after its row; without this a failure would show only the row's index.
INSTANTIATE_TEST_SUITE_P(Cases, LoggedMessage, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace ravelhatch::sim
