#pragma once

// The plug-in's only way to say something: one line of the message table (host/messages.hpp)
// per call, with its values, at the message's level, sent through the host's log service as
// "[ravelhatch] " followed by the text. Safe from any thread at any time; a line that no host can
// take is dropped without a report.
//   log<MessageId::slow_scan>(decimal(ms), decimal(count));   "scan took 16 ms (1 slow so far)"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "host/messages.hpp"

namespace ravelhatch::host {

inline constexpr std::string_view line_prefix = "[ravelhatch] ";

namespace detail {

// `pattern` with its placeholders replaced by `values`, in order; a value's own "{}" stays.
[[nodiscard]] std::string filled(std::string_view pattern,
                                 std::span<const std::string_view> values);
// Sends the line of `pattern` filled with `values`, built in one string with its prefix.
void send_filled(LogLevel level, std::string_view pattern,
                 std::span<const std::string_view> values);
// Sends `text` as it is.
void send_text(LogLevel level, std::string_view text);

template <MessageId id>
inline constexpr std::string_view text_of = message_of(id).text;

// The values for a text of `count` placeholders, checked as the call compiles.
template <std::size_t count, typename... Values>
[[nodiscard]] std::array<std::string_view, count> values_for(const Values&... values) {
  static_assert(sizeof...(Values) == count, "one value for each placeholder of the message");
  return {std::string_view(values)...};
}

}  // namespace detail

// Logs message `id` with one value for each of its placeholders.
template <MessageId id, typename... Values>
void log(const Values&... values) {
  constexpr LogLevel level = message_of(id).level;
  constexpr std::string_view text = detail::text_of<id>;
  detail::send_filled(level, text, detail::values_for<placeholder_count(text)>(values...));
}

// The text of message `id` with its values, for a step that hands its lines to another to log.
template <MessageId id, typename... Values>
[[nodiscard]] std::string message_text(const Values&... values) {
  constexpr std::string_view text = detail::text_of<id>;
  return detail::filled(text, detail::values_for<placeholder_count(text)>(values...));
}

// The reason of a line that ends in stays_inactive_ending, with its values: the words the
// checker gives for the same finding.
template <MessageId id, typename... Values>
[[nodiscard]] std::string reason_text(const Values&... values) {
  constexpr std::string_view text = detail::text_of<id>;
  static_assert(text.ends_with(stays_inactive_ending), "a line that ends the binding");
  constexpr std::string_view reason = text.substr(0, text.size() - stays_inactive_ending.size());
  return detail::filled(reason, detail::values_for<placeholder_count(reason)>(values...));
}

// Logs a text that message_text made of one of `ids`, all of one level.
template <MessageId first, MessageId... others>
void log_text(std::string_view text) {
  constexpr LogLevel level = message_of(first).level;
  static_assert(((message_of(others).level == level) && ...), "messages of one level");
  detail::send_text(level, text);
}

}  // namespace ravelhatch::host
