#pragma once

// The plug-in's only way to say something: one line of the message table (host/messages.hpp)
// per call, at the message's level, sent through the host's log service as "[ravelhatch] "
// followed by the text. Safe from any thread at any time; a line that no host can take is
// dropped without a report.
//   log<MessageId::slow_scan>(decimal(ms), decimal(count));   "scan took 16 ms (1 slow so far)"
//   log(line);                                                 a Line another step made

#include <span>
#include <string>
#include <string_view>

#include "host/line.hpp"
#include "host/messages.hpp"

namespace ravelhatch::host {

inline constexpr std::string_view line_prefix = "[ravelhatch] ";

namespace detail {

// Sends the line of `pattern` filled with `values`, built in one string with its prefix.
void send_filled(LogLevel level, std::string_view pattern,
                 std::span<const std::string_view> values);

}  // namespace detail

// Logs message `id` with one value for each of its placeholders: the line<id>(values...), built
// straight into the line that is sent.
template <MessageId id, typename... Values>
void log(const Values&... values) {
  constexpr LogLevel level = message_of(id).level;
  constexpr std::string_view text = detail::text_of<id>;
  detail::send_filled(level, text, detail::values_for<placeholder_count(text)>(values...));
}

// Logs `line` at its message's level.
void log(const Line& line);

}  // namespace ravelhatch::host
