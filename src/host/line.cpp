/*
 * Fills message patterns with values and cuts the shared ending off a line to leave its reason.
 */
#include "host/line.hpp"

namespace ravelhatch::host {

namespace detail {

void append_filled(std::string& out, std::string_view pattern,
                   std::span<const std::string_view> values) {
  std::size_t from = 0;
  for (const std::string_view value : values) {
    // A placeholder must be left for each value; values_for checks the counts at compile time.
    const std::size_t at = pattern.find(placeholder, from);
    out.append(pattern.substr(from, at - from)).append(value);
    from = at + placeholder.size();
  }
  out.append(pattern.substr(from));
}

std::size_t filled_size(std::string_view pattern, std::span<const std::string_view> values) {
  // "unknown ini key '{}'" with "radious": 20 - 2 + 7 = 25 bytes.
  std::size_t size = pattern.size() - values.size() * placeholder.size();
  for (const std::string_view value : values) size += value.size();
  return size;
}

std::string filled(std::string_view pattern, std::span<const std::string_view> values) {
  std::string text;
  text.reserve(filled_size(pattern, values));
  append_filled(text, pattern, values);
  return text;
}

}  // namespace detail

std::string_view reason_of(const Line& line) {
  const std::string_view text = line.text;
  // The message is tested too, since a value at the end of another message could itself end in
  // these words.
  if (!message_of(line.id).text.ends_with(stays_inactive_ending) ||
      !text.ends_with(stays_inactive_ending)) {
    return text;
  }
  return text.substr(0, text.size() - stays_inactive_ending.size());
}

}  // namespace ravelhatch::host
