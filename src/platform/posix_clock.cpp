// The monotonic clock and the thread id on POSIX.

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.hpp"

namespace ravelhatch::platform {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  vocab::MonotonicTime now() const override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Both parts are added as durations, so 2 s and 5 ns become 2,000,000,005 ns with no factor
    // written by hand.
    return vocab::MonotonicTime(std::chrono::seconds(now.tv_sec) +
                                std::chrono::nanoseconds(now.tv_nsec));
  }
};

}  // namespace

const MonotonicClock& system_clock() {
  // Built on the first call, once even when threads race; callers share this one object by
  // reference.
  static const SteadyClock clock;
  return clock;
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(syscall(SYS_gettid)); }

}  // namespace ravelhatch::platform
