// The simulator's console: the thread that logs only queues, a printer thread writes batches; on
// a terminal, long lines are broken to its width.

#include "console.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standin/line_wrap.hpp"

namespace ravelhatch::sim {
namespace {

// An output that records each write and, while held, makes every write wait: a terminal or a
// pipe that nobody reads for a while.
class HeldOutput {
 public:
  OutputWriter writer(const std::string& name) {
    return [this, name](std::string_view text) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [&] { return !held_; });
      writes_.push_back(name + ":" + std::string(text));
      return accept_;
    };
  }
  void release() {
    {
      std::lock_guard guard(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  void refuse() {
    std::lock_guard guard(mutex_);
    accept_ = false;
  }
  std::vector<std::string> writes() const {
    std::lock_guard guard(mutex_);
    return writes_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = true;
  bool accept_ = true;
  std::vector<std::string> writes_;
};

std::string joined(const std::vector<std::string>& writes) {
  std::string text;
  for (const std::string& write : writes) text += write.substr(write.find(':') + 1);
  return text;
}

TEST(Console, LoggingNeverWaitsForTheOutputAndEverythingArrivesInOrderInBatches) {
  HeldOutput output;
  Console console(false, output.writer("out"), output.writer("err"));
  std::string expected;
  // The printer is stuck in its first write; every further line only joins the queue.
  for (int i = 0; i < 500; ++i) {
    const standin::LoggedLine line{2, "[ravelhatch] line " + std::to_string(i), i * 0.001};
    console.log_line(line);
    expected += format_log_line(line);
  }
  console.block("map\n");
  expected += "map\n";
  output.release();
  console.flush();
  const std::vector<std::string> writes = output.writes();
  EXPECT_EQ(joined(writes), expected);
  EXPECT_LE(writes.size(), 3u) << "the lines queued while the output was held go out together";
}

TEST(Console, QuietPrintsOnlyTheSummaryAndAnErrorComesAfterWhatWasQueuedBefore) {
  HeldOutput output;
  output.release();
  Console console(true, output.writer("out"), output.writer("err"));
  console.log_line({2, "[ravelhatch] hidden", 1});
  console.block("hidden block\n");
  console.summary("door table\n");
  console.error("problem\n");
  EXPECT_EQ(output.writes(), (std::vector<std::string>{"out:door table\n", "err:problem\n"}));
}

TEST(Console, AFailedWriteMarksTheOutputLostAndFlushStillReturns) {
  HeldOutput output;
  output.refuse();
  output.release();
  Console console(false, output.writer("out"), output.writer("err"));
  EXPECT_FALSE(console.output_lost());
  console.block("first\n");
  console.flush();
  EXPECT_TRUE(console.output_lost());
  console.block("second\n");
  console.flush();
  EXPECT_EQ(output.writes().size(), 1u) << "nothing more is written to a lost output";
}

// On a terminal of 40 columns: log lines break under the plug-in's text, prose under the first
// word of its line, and the tables of the summary stay whole; a pipe gets every line whole.
TEST(Console, OnATerminalLogLinesAndProseAreBrokenToItsWidthAndTablesAreNot) {
  const standin::LoggedLine line{2, "[ravelhatch] door found: entity 0x1234 model 0x88f8", 7.0163};
  const std::string table = "door  where             kind                    ratio\n";
  for (const std::optional<std::size_t> columns :
       {std::optional<std::size_t>(40), std::optional<std::size_t>()}) {
    HeldOutput output;
    output.release();
    Console console(false, output.writer("out"), output.writer("err"), columns);
    console.log_line(line);
    console.prose("  - door a (hall, north) waited 3.00 s in range\n");
    console.summary(table);
    console.flush();
    if (columns.has_value()) {
      EXPECT_EQ(joined(output.writes()),
                "[   7.016] info  [ravelhatch] door\n"
                "                 found: entity 0x1234\n"
                "                 model 0x88f8\n"
                "  - door a (hall, north) waited 3.00 s\n"
                "    in range\n" +
                    table);
    } else {
      EXPECT_EQ(
          joined(output.writes()),
          format_log_line(line) + "  - door a (hall, north) waited 3.00 s in range\n" + table);
    }
  }
}

struct WrapCase {
  const char* name;
  std::string text;
  std::size_t columns;
  std::size_t hang;
  std::string expected;
};

class Wrapped : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapped, BreaksLongLinesAtSpacesAndKeepsTheLastColumnFree) {
  EXPECT_EQ(standin::wrapped(GetParam().text, GetParam().columns, GetParam().hang),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Wrapped,
    ::testing::Values(
        WrapCase{"a_line_that_fits_stays", "aaaa bbbb cccc dddd eeee ffff\n", 30, 2,
                 "aaaa bbbb cccc dddd eeee ffff\n"},
        // 29 characters in 29 columns would fill the last one.
        WrapCase{"a_full_line_breaks", "aaaa bbbb cccc dddd eeee ffff\n", 29, 2,
                 "aaaa bbbb cccc dddd eeee\n  ffff\n"},
        WrapCase{"each_line_on_its_own", "aaa bbb ccc ddd eee fff ggg hhh\nshort\n\n", 28, 4,
                 "aaa bbb ccc ddd eee fff ggg\n    hhh\nshort\n\n"},
        WrapCase{"spaces_at_a_break_go", "alpha beta gamma    delta epsilon", 24, 0,
                 "alpha beta gamma\ndelta epsilon"},
        WrapCase{"a_long_word_is_cut", "abcdefghijklmnopqrstuvwxyz0123456789", 31, 4,
                 "abcdefghijklmnopqrstuvwxyz0123\n    456789"},
        // Too little room after the hang: broken lines start at the margin.
        WrapCase{"a_hang_too_deep_for_the_width", "aaaa bbbb cccc dddd eeee ffff", 25, 10,
                 "aaaa bbbb cccc dddd eeee\nffff"},
        // The cut moves back to the start of the character: "\xc3\xa9" is one, an e acute.
        WrapCase{"a_cut_never_splits_a_character", "abcdefghijklmnopqrstuvw\xc3\xa9xyz", 25, 0,
                 "abcdefghijklmnopqrstuvw\n\xc3\xa9xyz"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WrappedProse, HangsUnderTheFirstWordOfAListItem) {
  EXPECT_EQ(
      standin::wrapped_prose("  - door a (hall, north) waited 3.00 s in range\nresult: ok\n", 30),
      "  - door a (hall, north)\n    waited 3.00 s in range\nresult: ok\n");
}

}  // namespace
}  // namespace ravelhatch::sim
