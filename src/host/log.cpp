#include "host/log.hpp"

#include <string>

#include "host/host_record.hpp"

namespace ravelhatch::host {
namespace {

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

void send_filled(LogLevel level, std::string_view pattern,
                 std::span<const std::string_view> values) {
  send(level, filled_size(pattern, values),
       [&](std::string& line) { append_filled(line, pattern, values); });
}

}  // namespace detail

void log(const Line& line) {
  send(level_of(line), line.text.size(), [&](std::string& sent) { sent.append(line.text); });
}

}  // namespace ravelhatch::host
