/*
 * Lets one thread at a time hold the state through an atomic flag: try_acquire gives up at once,
 * while acquire sleeps until release and, by counting itself as waiting, turns new tries away
 * meanwhile.
 */
#include "host/state_lock.hpp"

#include <stdexcept>

namespace ravelhatch::host {

bool StateLock::try_acquire() {
  if (waiting_.load(std::memory_order_acquire) > 0) return false;
  if (held_.exchange(true, std::memory_order_acquire)) return false;
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  return true;
}

void StateLock::acquire() {
  // Relaxed is enough, as only this thread ever stores its own id.
  if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    throw std::logic_error("state lock taken again by the thread that holds it");
  }
  waiting_.fetch_add(1, std::memory_order_acq_rel);
  while (held_.exchange(true, std::memory_order_acquire)) {
    held_.wait(true, std::memory_order_relaxed);
  }
  waiting_.fetch_sub(1, std::memory_order_acq_rel);
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void StateLock::release() {
  // Cleared before the flag; afterwards it could wipe the next holder's id.
  owner_.store(std::thread::id{}, std::memory_order_relaxed);
  held_.store(false, std::memory_order_release);
  held_.notify_all();
}

}  // namespace ravelhatch::host
