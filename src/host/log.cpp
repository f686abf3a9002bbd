#include "host/log.hpp"

#include <string>

#include "host/host_record.hpp"

namespace ravelhatch::host {
namespace {

// Appends `pattern` with its placeholders replaced by `values` to `out`.
void append_filled(std::string& out, std::string_view pattern,
                   std::span<const std::string_view> values) {
  std::size_t from = 0;
  for (const std::string_view value : values) {
    const std::size_t at = pattern.find(placeholder, from);
    out.append(pattern.substr(from, at - from)).append(value);
    from = at + placeholder.size();
  }
  out.append(pattern.substr(from));
}

std::size_t filled_size(std::string_view pattern, std::span<const std::string_view> values) {
  std::size_t size = pattern.size() - values.size() * placeholder.size();
  for (const std::string_view value : values) size += value.size();
  return size;
}

// Builds the line of `size` bytes after its prefix with `append_text`, and sends it; nothing is
// built while no host can take it.
template <typename AppendText>
void send(LogLevel level, std::size_t size, const AppendText& append_text) {
  const HostApi* host = host_api.load();
  if (host == nullptr) return;
  const LogService log = log_service(*host);
  if (log == nullptr) return;

  std::string line;
  line.reserve(line_prefix.size() + size);
  line.append(line_prefix);
  append_text(line);
  const TextView view{line.data(), line.size()};
  log(host->ctx, static_cast<std::int32_t>(level), &view);
}

}  // namespace

namespace detail {

std::string filled(std::string_view pattern, std::span<const std::string_view> values) {
  std::string text;
  text.reserve(filled_size(pattern, values));
  append_filled(text, pattern, values);
  return text;
}

void send_filled(LogLevel level, std::string_view pattern,
                 std::span<const std::string_view> values) {
  send(level, filled_size(pattern, values),
       [&](std::string& line) { append_filled(line, pattern, values); });
}

void send_text(LogLevel level, std::string_view text) {
  send(level, text.size(), [&](std::string& line) { line.append(text); });
}

}  // namespace detail

}  // namespace ravelhatch::host
