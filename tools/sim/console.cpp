#include "console.hpp"

#include <cstdio>

#include "host/log_format.hpp"

namespace ravelhatch::sim {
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

}  // namespace

std::string format_log_line(const testing::LoggedLine& line) {
  std::string stamp = host::fixed(line.host_seconds, 3);
  if (stamp.size() < 8) stamp.insert(0, 8 - stamp.size(), ' ');
  return host::cat("[", stamp, "] ", level_name(line.level), " ", line.text, "\n");
}

void Console::log_line(const testing::LoggedLine& line) {
  if (!quiet_) write(format_log_line(line));
}

void Console::block(const std::string& text) {
  if (!quiet_) write(text);
}

void Console::summary(const std::string& text) { write(text); }

void Console::error(const std::string& text) {
  std::lock_guard guard(mutex_);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void Console::write(const std::string& text) {
  std::lock_guard guard(mutex_);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace ravelhatch::sim
