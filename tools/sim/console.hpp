#pragma once

// The simulator's output, printed the way a real host prints its log: log lines, blocks of text
// such as the map, and the summary are only queued by the thread that has them (the plug-in's
// tick among them) and written by a printer thread of the console's own, each batch of queued
// text in one write, so that neither a slow terminal nor a pipe that is read slowly holds up the
// plug-in. In quiet mode only the summary is printed. Log lines and prose are broken to the width
// of the output: a terminal's, or 80 columns for a pipe or a file.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "standin/stand_in_host.hpp"
#include "text/output_width.hpp"

namespace ravelhatch::sim {

// "[   7.016] info  [ravelhatch] door found: ...": the host's time stamp, the level, the line.
[[nodiscard]] std::string format_log_line(const standin::LoggedLine& line);

// Writes text out whole; false once the output is gone (a closed pipe).
using OutputWriter = std::function<bool(std::string_view text)>;

// Writers to the standard output and the standard error stream.
[[nodiscard]] OutputWriter standard_output();
[[nodiscard]] OutputWriter standard_error();

class Console {
 public:
  // `columns`: the width to which log lines and prose are broken.
  explicit Console(bool quiet, OutputWriter out = standard_output(),
                   OutputWriter errors = standard_error(),
                   std::size_t columns = text::standard_columns);
  // Prints what is still queued.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Each of these queues the text and returns at once.
  void log_line(const standin::LoggedLine& line);
  // Text that is part of the run's story, such as the map; `text` ends in a newline. Broken to
  // the width like prose.
  void block(const std::string& text);
  // Text that belongs to the summary, printed also in quiet mode.
  void summary(const std::string& text);
  // Summary text of sentences, such as the verdict: broken to the width.
  void prose(const std::string& text);

  // A problem of the simulator itself: printed on the error stream after everything queued
  // before it, before the call returns; broken to the width like prose.
  void error(const std::string& text);
  // Waits until everything queued so far has been written.
  void flush();
  // True once a write failed: nobody reads the output any more.
  [[nodiscard]] bool output_lost() const;

 private:
  void queue(std::string_view text);
  void print_queued();

  const bool quiet_;
  const std::size_t columns_;
  const OutputWriter out_;
  const OutputWriter errors_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  // Counts of bytes queued and written so far, for flush.
  std::size_t queued_ = 0;
  std::size_t written_ = 0;
  bool lost_ = false;
  bool stopping_ = false;
  std::thread printer_;
};

}  // namespace ravelhatch::sim
