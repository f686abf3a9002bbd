#include "host/log.hpp"

#include <string>

#include "host/host_record.hpp"

namespace ravelhatch::host {
namespace {

constexpr std::string_view line_prefix = "[ravelhatch] ";

void send(LogLevel level, std::string_view message) {
  const HostApi* host = host_api.load();
  if (host == nullptr) return;
  const LogService log = log_service(*host);
  if (log == nullptr) return;

  std::string line;
  line.reserve(line_prefix.size() + message.size());
  line.append(line_prefix).append(message);
  const TextView view{line.data(), line.size()};
  log(host->ctx, static_cast<std::int32_t>(level), &view);
}

}  // namespace

void log_info(std::string_view message) { send(LogLevel::info, message); }
void log_warn(std::string_view message) { send(LogLevel::warn, message); }
void log_error(std::string_view message) { send(LogLevel::error, message); }

}  // namespace ravelhatch::host
