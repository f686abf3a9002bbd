#pragma once

// A pattern of a line of the plug-in's log, for the tests that look for it in a program's output:
// the message's text from the table of messages, as an extended regular expression (POSIX ERE,
// which CMake's `MATCHES`, `grep -E` and std::regex::extended read alike), with each placeholder
// replaced by an expression for its value. One value for each placeholder, checked as the call
// compiles.
//   line_pattern<MessageId::slow_scan>("[0-9]+", "1")   "scan took [0-9]+ ms \(1 slow so far\)"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/line.hpp"
#include "host/messages.hpp"

namespace ravelhatch::testing {

// `text` with every character that an extended regular expression reads as an operator escaped
// ("]" and "}" are operators only after the "[" and "{" that are escaped too; escaping them is
// undefined).
inline std::string escaped_for_pattern(std::string_view text) {
  constexpr std::string_view operators = "\\.*+?^$()[{|";
  std::string escaped;
  for (const char c : text) {
    if (operators.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

template <host::MessageId id, typename... Values>
[[nodiscard]] std::string line_pattern(const Values&... value_patterns) {
  // The line with a mark in each value's place (host::line checks the count), escaped, and then
  // the marks replaced by the value expressions.
  constexpr std::string_view mark = "\x1e";
  const host::Line marked = host::line<id>(((void)value_patterns, mark)...);
  const std::array<std::string_view, sizeof...(Values)> values{value_patterns...};
  std::string pattern;
  std::size_t next = 0;
  for (const char c : escaped_for_pattern(marked.text)) {
    if (c == mark.front()) {
      pattern += values[next++];
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace ravelhatch::testing
