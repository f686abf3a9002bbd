#include "doors/slice.hpp"

#include <algorithm>
#include <optional>

namespace ravelhatch::doors {

bool Slice::may_go_on() const {
  if (stop_.requested()) return false;
  if (!worked_) return true;
  // A clock that reads before the call began measures nothing: it ends the call as a spent slice
  // does, so that the bound on a call does not rest on the clock going forward.
  const std::optional<std::chrono::nanoseconds> elapsed =
      vocab::elapsed_forward(started_, clock_.now());
  return elapsed.has_value() && *elapsed <= length_;
}

void Slice::fixed_reads_done() {
  const std::chrono::nanoseconds fixed = vocab::elapsed_between(started_, clock_.now());
  length_ = std::clamp<std::chrono::nanoseconds>(2 * fixed, slice_duration, longest_slice_duration);
}

}  // namespace ravelhatch::doors
