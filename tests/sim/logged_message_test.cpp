// Telling a line of the log by the message it is: the verdict's way to find the lines it needs.

#include "logged_message.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ravelhatch::sim {
namespace {

using host::MessageId;

// Both strings are plain pointers, so a row must point at text that outlives the tests, as the
// string literals below do.
struct Case {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  MessageId message;
  const char* line;
  bool is_line;
};

class LoggedMessage : public ::testing::TestWithParam<Case> {};

// The expected answer is compared with the result, so a line wrongly accepted fails just as one
// wrongly refused.
TEST_P(LoggedMessage, MatchesTheTextWithAnyValueAtEachPlaceholder) {
  EXPECT_EQ(is_line_of(host::message_of(GetParam().message), GetParam().line), GetParam().is_line);
}

// The hard rows put fixed text inside a value. In "scan took  slow so far) ms (1 slow so far)" the
// ending occurs twice; a match that settled for the first would leave " ms (1 slow so far)" over
// and refuse a good line.
const Case cases[] = {
    {"a_line_without_values", MessageId::shutdown, "[ravelhatch] shutdown", true},
    {"more_after_a_line_without_values", MessageId::shutdown, "[ravelhatch] shutdown now", false},
    {"without_the_prefix", MessageId::shutdown, "shutdown", false},
    {"values_in_their_places", MessageId::slow_scan, "[ravelhatch] scan took 16 ms (1 slow so far)",
     true},
    {"an_empty_value", MessageId::config_file, "[ravelhatch] config: ", true},
    {"the_ending_missing", MessageId::slow_scan, "[ravelhatch] scan took 16 ms (1 slow", false},
    {"the_start_differs", MessageId::slow_scan, "[ravelhatch] a scan took 16 ms (1 slow so far)",
     false},
    {"a_value_that_holds_the_next_piece", MessageId::not_the_expected_build,
     "[ravelhatch] module at is not the expected build (need SizeOfImage  is not the expected "
     "build (need SizeOfImage 1 and TimeDateStamp 0x2); plugin stays inactive",
     true},
    {"a_piece_missing", MessageId::not_the_expected_build,
     "[ravelhatch] module at 0x1 is not the expected build (need SizeOfImage 1); plugin stays "
     "inactive",
     false},
    {"every_value_empty", MessageId::world_ready,
     "[ravelhatch] world ready (gate values ); tick thread id ", true},
    {"a_value_that_holds_the_ending", MessageId::slow_scan,
     "[ravelhatch] scan took  slow so far) ms (1 slow so far)", true},
    {"a_piece_shared_by_the_start_and_the_end", MessageId::world_ready,
     "[ravelhatch] world ready (gate values ", false},
};

// Names each test after its row; without this a failure would show only the row's index.
INSTANTIATE_TEST_SUITE_P(Cases, LoggedMessage, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace ravelhatch::sim
