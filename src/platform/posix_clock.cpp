// The monotonic clock and the thread id on POSIX.

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.hpp"

namespace ravelhatch::platform {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  Instant now() const override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Instant{static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
  }
};

}  // namespace

const MonotonicClock& system_clock() {
  static const SteadyClock clock;
  return clock;
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(syscall(SYS_gettid)); }

}  // namespace ravelhatch::platform
