#include "plugin/state_lock.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace ravelhatch::plugin {

// The exchange that takes the lock and the look of held_elsewhere() are sequentially
// consistent: with a flag stored before the look and read after the exchange, either the
// holder sees the flag or the looking thread sees the holder.
bool StateLock::try_acquire() {
  if (waiting_.load(std::memory_order_acquire) > 0) return false;
  if (held_.exchange(true, std::memory_order_seq_cst)) return false;
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  return true;
}

void StateLock::acquire() {
  if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    throw std::logic_error("state lock taken again by the thread that holds it");
  }
  waiting_.fetch_add(1, std::memory_order_acq_rel);
  // Polls rather than sleeping in atomic::wait: with ticks kept out while init waits, a wake-up
  // that the library's wait misses (its emulation without futexes can) would never come again.
  // Init is rare and a tick short, so the poll costs little.
  for (int tries = 0; held_.exchange(true, std::memory_order_seq_cst); ++tries) {
    pause_(tries);
  }
  waiting_.fetch_sub(1, std::memory_order_acq_rel);
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void StateLock::release() {
  owner_.store(std::thread::id{}, std::memory_order_relaxed);
  held_.store(false, std::memory_order_release);
}

// The owner is stored after the lock is taken and cleared before it is released, so a holder
// whose owner does not show yet is another thread: only the calling thread stores its own id.
bool StateLock::held_elsewhere() const {
  return held_.load(std::memory_order_seq_cst) &&
         owner_.load(std::memory_order_relaxed) != std::this_thread::get_id();
}

void pause_between_looks(int looks) {
  if (looks < 1000) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace ravelhatch::plugin
