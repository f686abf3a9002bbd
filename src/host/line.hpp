#pragma once

// One line of the log as a value: the message of the table (host/messages.hpp) it is, and its
// text with the values in their places, without the "[ravelhatch] " before it. A step that hands
// its lines to another to log (a deferred line, the INI's warnings, the reason a game function
// failed) hands back Lines, so that the message travels with the words to where they are logged
// (host/log.hpp) and a test compares lines by message and values.
//   line<MessageId::unknown_ini_key>("radious")   {unknown_ini_key, "unknown ini key 'radious'"}

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "host/messages.hpp"

namespace ravelhatch::host {

struct Line {
  MessageId id = MessageId::loading;
  std::string text;

  friend bool operator==(const Line&, const Line&) = default;
};

namespace detail {

// `pattern` with its placeholders replaced by `values`, in order; a value's own "{}" stays.
[[nodiscard]] std::string filled(std::string_view pattern,
                                 std::span<const std::string_view> values);
// The same appended to `out`, and its size.
void append_filled(std::string& out, std::string_view pattern,
                   std::span<const std::string_view> values);
[[nodiscard]] std::size_t filled_size(std::string_view pattern,
                                      std::span<const std::string_view> values);

template <MessageId id>
inline constexpr std::string_view text_of = message_of(id).text;

// The values for a text of `count` placeholders, checked as the call compiles.
template <std::size_t count, typename... Values>
[[nodiscard]] std::array<std::string_view, count> values_for(const Values&... values) {
  static_assert(sizeof...(Values) == count, "one value for each placeholder of the message");
  return {std::string_view(values)...};
}

}  // namespace detail

// The line of message `id` with one value for each of its placeholders.
template <MessageId id, typename... Values>
[[nodiscard]] Line line(const Values&... values) {
  constexpr std::string_view text = detail::text_of<id>;
  return {id, detail::filled(text, detail::values_for<placeholder_count(text)>(values...))};
}

// The level `line` is logged at: its message's.
[[nodiscard]] constexpr LogLevel level_of(const Line& line) { return message_of(line.id).level; }

// The reason of a line with which the plug-in gives up the game build (its message's text ends
// in stays_inactive_ending): its text before that ending, the words the checker gives for the
// same finding. The whole text for a line of any other message.
[[nodiscard]] std::string_view reason_of(const Line& line);

}  // namespace ravelhatch::host
