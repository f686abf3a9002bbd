#pragma once

// For in-process tests of code that logs: points the plug-in's remembered host record at one
// whose log service keeps every line, for as long as the object lives, and then gives the record
// that was there before back (so that a capture can live inside another).

#include <mutex>
#include <string>
#include <vector>

#include "host/host_record.hpp"
#include "host/log.hpp"
#include "standin/stand_in_host.hpp"

namespace ravelhatch::testing {

// Points the plug-in's remembered host record at one whose log service is `log`, given `ctx`,
// for as long as the object lives, and then gives the record that was there before back.
class InstalledLogService {
 public:
  InstalledLogService(void* ctx, host::LogService log) {
    record_.size = sizeof record_;
    record_.abi_major = 1;
    record_.abi_minor = 2;
    record_.ctx = ctx;
    record_.log = log;
    previous_ = host::host_api.exchange(&record_);
  }
  ~InstalledLogService() { host::host_api.store(previous_); }
  InstalledLogService(const InstalledLogService&) = delete;
  InstalledLogService& operator=(const InstalledLogService&) = delete;

 private:
  host::HostApi record_{};
  const host::HostApi* previous_ = nullptr;
};

class CapturedLog {
 public:
  CapturedLog() = default;
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  [[nodiscard]] std::vector<standin::LoggedLine> lines() const {
    std::lock_guard guard(mutex_);
    return lines_;
  }
  // The lines as the host received them, prefix included.
  [[nodiscard]] std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const standin::LoggedLine& line : lines()) texts.push_back(line.text);
    return texts;
  }
  // The messages without the "[ravelhatch] " prefix.
  [[nodiscard]] std::vector<std::string> messages() const {
    std::vector<std::string> messages;
    for (const standin::LoggedLine& line : lines())
      messages.push_back(line.text.substr(host::line_prefix.size()));
    return messages;
  }
  void clear() {
    std::lock_guard guard(mutex_);
    lines_.clear();
  }

 private:
  static void keep(void* ctx, std::int32_t level, const host::TextView* line) {
    auto* self = static_cast<CapturedLog*>(ctx);
    std::lock_guard guard(self->mutex_);
    self->lines_.push_back({level, std::string(line->data, static_cast<std::size_t>(line->size))});
  }

  mutable std::mutex mutex_;
  std::vector<standin::LoggedLine> lines_;
  // Last: it goes first, before the lines it keeps.
  InstalledLogService service_{this, &keep};
};

}  // namespace ravelhatch::testing
