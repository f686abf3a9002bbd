#include "tick/slow_scans.hpp"

#include <chrono>
#include <optional>

#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::tick {
namespace {

// A scan over this many whole milliseconds counts as slow, and this many slow scans end all
// scanning until the next init.
constexpr std::chrono::milliseconds scan_budget{15};
constexpr std::uint32_t slow_scans_allowed = 3;

}  // namespace

void SlowScans::judge(vocab::MonotonicTime began, vocab::MonotonicTime ended) {
  // A clock that went back during the scan measured no length of it: no slow scan.
  const std::optional<std::chrono::nanoseconds> elapsed = vocab::elapsed_forward(began, ended);
  if (!elapsed) return;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*elapsed);
  if (took <= scan_budget) return;

  ++slow_scan_count;
  host::log<host::MessageId::slow_scan>(host::decimal(took.count()),
                                        host::decimal(slow_scan_count));
  if (slow_scan_count < slow_scans_allowed) return;
  switched_off = true;
  host::log<host::MessageId::scan_too_slow>();
}

}  // namespace ravelhatch::tick
