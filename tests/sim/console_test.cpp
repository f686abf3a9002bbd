// The simulator's console: the thread that logs only queues, a printer thread writes batches;
// long lines are broken to the output's width.

#include "console.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "host/log_format.hpp"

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

// At 40 columns: log lines break under the plug-in's text, prose and errors under the first word of
// their line, and the tables of the summary stay whole; at a width wider than every line
// (COLUMNS=1000), every line stays whole.
TEST(Console, LogLinesAndProseAreBrokenToTheWidthAndTablesAreNot) {
  const standin::LoggedLine line{2, "[ravelhatch] door found: entity 0x1234 model 0x88f8", 7.0163};
  const std::string table = "door  where             kind                    ratio\n";
  const std::string prose = "  - door a (hall, north) waited 3.00 s in range\n";
  const std::string error = "ravelhatch-sim: cannot read the INI my.ini: not found\n";
  for (const std::size_t columns : {std::size_t{40}, std::size_t{1000}}) {
    HeldOutput output;
    output.release();
    {
      Console console(false, output.writer("out"), output.writer("err"), columns);
      console.log_line(line);
      console.prose(prose);
      console.summary(table);
      console.error(error);
    }
    if (columns == 40) {
      EXPECT_EQ(joined(output.writes()),
                "[   7.016] info  [ravelhatch] door\n"
                "                 found: entity 0x1234\n"
                "                 model 0x88f8\n"
                "  - door a (hall, north) waited 3.00 s\n"
                "    in range\n" +
                    table +
                    "ravelhatch-sim: cannot read the INI\n"
                    "  my.ini: not found\n");
    } else {
      EXPECT_EQ(joined(output.writes()), host::cat(format_log_line(line), prose, table, error));
    }
  }
}

}  // namespace
}  // namespace ravelhatch::sim
