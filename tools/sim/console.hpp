#pragma once

// The simulator's output: log lines as they arrive from any thread, blocks of text such as the
// map, and the summary. Each piece reaches the terminal whole and at once (flushed), also when
// the output is a pipe. In quiet mode only the summary is printed.

#include <mutex>
#include <string>

#include "support/stand_in_host.hpp"

namespace ravelhatch::sim {

// "[   7.016] info  [ravelhatch] door found: ...": the host's time stamp, the level, the line.
std::string format_log_line(const testing::LoggedLine& line);

class Console {
 public:
  explicit Console(bool quiet) : quiet_(quiet) {}

  void log_line(const testing::LoggedLine& line);
  // Text that is part of the run's story; `text` ends in a newline.
  void block(const std::string& text);
  // Text that belongs to the summary, printed also in quiet mode.
  void summary(const std::string& text);
  // A problem of the simulator itself, on the error stream.
  void error(const std::string& text);

 private:
  void write(const std::string& text);

  const bool quiet_;
  std::mutex mutex_;
};

}  // namespace ravelhatch::sim
