#pragma once

// How long one call of the scan may work, and whether shutdown has asked it to stop.

#include <atomic>
#include <chrono>

#include "platform/platform.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::doors {

// Whether the plug-in has begun to shut down, set from another thread. A scan asks it before
// every game call and at every test of its slice: once it is set, the scan calls the game no more
// and ends at once, so that shutdown waits for one game call at most. Made without a flag, it
// is never set.
class StopRequest {
 public:
  constexpr StopRequest() = default;
  explicit constexpr StopRequest(const std::atomic<bool>& requested) : requested_(&requested) {}
  [[nodiscard]] bool requested() const { return requested_ != nullptr && requested_->load(); }

 private:
  const std::atomic<bool>* requested_ = nullptr;
};

// The time one call may spend on the scan, counted from the call's start so that its fixed reads
// count against it: short enough that no frame carries much of a pass, long enough that a pass
// ends within a few frames even where every read is a round trip (docs/architecture.md).
inline constexpr std::chrono::microseconds slice_duration{1000};
inline constexpr std::chrono::microseconds longest_slice_duration{3000};

// The one place where a call of the scan decides whether it may start another unit of work: a
// piece of the flag words, a chunk read, or a slot within the radius. Until the call has done one
// unit the slice stops nothing, so that every call moves the pass on however slow its reads;
// from then on it stops the call once the slice is spent, or once the clock reads before the
// call's start (a clock that went back measures no time). A shutdown that has begun stops the
// call at its next test, work done or not.
class Slice {
 public:
  Slice(const platform::MonotonicClock& clock, vocab::MonotonicTime started, StopRequest stop)
      : clock_(clock), started_(started), stop_(stop) {}
  // The gate, the focus object and the descriptor are read: the slice is twice what they took,
  // within its bounds, so that the walk gets as long as they took.
  void fixed_reads_done();
  // A unit of work has been done.
  void worked() { worked_ = true; }
  // Whether the call may begin another unit. The clock is read only once a unit is done.
  [[nodiscard]] bool may_go_on() const;
  // Asked before every game call of the call.
  [[nodiscard]] bool stop_requested() const { return stop_.requested(); }

 private:
  const platform::MonotonicClock& clock_;
  vocab::MonotonicTime started_;
  StopRequest stop_;
  std::chrono::nanoseconds length_{slice_duration};
  bool worked_ = false;
};

}  // namespace ravelhatch::doors
