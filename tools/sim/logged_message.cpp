#include "logged_message.hpp"

#include "host/log.hpp"

namespace ravelhatch::sim {

bool is_line_of(const host::Message& message, std::string_view line) {
  if (!line.starts_with(host::line_prefix)) return false;
  line.remove_prefix(host::line_prefix.size());
  std::string_view pattern = message.text;
  // The text up to the first placeholder starts the line, the text after the last one ends it,
  // and the pieces between come in order: the leftmost place of each leaves the most room for
  // the rest.
  std::size_t at = pattern.find(host::placeholder);
  if (at == std::string_view::npos) return line == pattern;
  if (!line.starts_with(pattern.substr(0, at))) return false;
  line.remove_prefix(at);
  pattern.remove_prefix(at + host::placeholder.size());
  for (at = pattern.find(host::placeholder); at != std::string_view::npos;
       at = pattern.find(host::placeholder)) {
    const std::size_t found = line.find(pattern.substr(0, at));
    if (found == std::string_view::npos) return false;
    line.remove_prefix(found + at);
    pattern.remove_prefix(at + host::placeholder.size());
  }
  return line.ends_with(pattern);
}

}  // namespace ravelhatch::sim
