#include "console.hpp"

#include <cstdio>
#include <utility>

#include "host/log_format.hpp"
#include "text/line_wrap.hpp"

namespace ravelhatch::sim {

using text::wrapped;
using text::wrapped_prose;

namespace {

std::string level_name(std::int32_t level) {
  switch (level) {
    case 2:
      return "info ";
    case 3:
      return "warn ";
    case 4:
      return "error";
    default:
      return host::cat("level ", host::decimal(level));
  }
}

bool write_whole(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

}  // namespace

std::string format_log_line(const standin::LoggedLine& line) {
  std::string stamp = host::fixed(line.host_seconds, 3);
  if (stamp.size() < 8) stamp.insert(0, 8 - stamp.size(), ' ');
  return host::cat("[", stamp, "] ", level_name(line.level), " ", line.text, "\n");
}

OutputWriter standard_output() {
  // Fully buffered with room for a large batch, so that a batch leaves in one write: a terminal
  // under Wine is slow for every write it gets, and slower still for single characters.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return [](std::string_view text) { return write_whole(stdout, text); };
}

OutputWriter standard_error() {
  return [](std::string_view text) { return write_whole(stderr, text); };
}

Console::Console(bool quiet, OutputWriter out, OutputWriter errors, std::size_t columns)
    : quiet_(quiet), columns_(columns), out_(std::move(out)), errors_(std::move(errors)) {
  printer_ = std::thread([this] { print_queued(); });
}

Console::~Console() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  printer_.join();
}

void Console::log_line(const standin::LoggedLine& line) {
  if (quiet_) return;
  std::string text = format_log_line(line);
  // Broken lines start under the plug-in's text, clear of the time stamp and the level.
  queue(wrapped(text, columns_, text.find(line.text)));
}

void Console::block(const std::string& text) {
  if (!quiet_) prose(text);
}

void Console::summary(const std::string& text) { queue(text); }

void Console::prose(const std::string& text) { queue(wrapped_prose(text, columns_)); }

void Console::error(const std::string& text) {
  flush();
  errors_(wrapped_prose(text, columns_));
}

void Console::flush() {
  std::unique_lock lock(mutex_);
  const std::size_t target = queued_;
  changed_.wait(lock, [&] { return written_ >= target; });
}

bool Console::output_lost() const {
  std::lock_guard guard(mutex_);
  return lost_;
}

void Console::queue(std::string_view text) {
  if (text.empty()) return;
  {
    std::lock_guard guard(mutex_);
    pending_.append(text);
    queued_ += text.size();
  }
  changed_.notify_all();
}

void Console::print_queued() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;
    // Everything queued so far goes out in one write, outside the lock, so that queueing never
    // waits for the output.
    const std::string batch = std::exchange(pending_, {});
    lock.unlock();
    const bool written = lost_ || out_(batch);
    lock.lock();
    if (!written) lost_ = true;
    written_ += batch.size();
    changed_.notify_all();
  }
}

}  // namespace ravelhatch::sim
