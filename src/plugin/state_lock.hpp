#pragma once

#include <atomic>
#include <thread>

namespace ravelhatch::plugin {

// The lock of the StateCell. Unlike std::mutex, its non-waiting try fails cleanly when the
// calling thread already holds the lock (a host whose log service calls back into the plug-in
// during a tick), and it carries the `faulted` mark that a contained fault leaves behind for
// every later holder to see.
class StateLock {
 public:
  // Takes the lock if it is free and no other thread waits for it; never waits.
  [[nodiscard]] bool try_acquire();
  // Takes the lock, waiting while another thread holds it. Throws std::logic_error instead of
  // deadlocking when the calling thread holds it already.
  void acquire();
  void release();

  void mark_faulted() { faulted_.store(true); }
  [[nodiscard]] bool faulted() const { return faulted_.load(); }

 private:
  std::atomic<bool> held_{false};
  // Threads waiting in acquire(); while there are any, try_acquire() fails, so that a thread
  // that ticks flat out cannot keep init waiting for ever.
  std::atomic<int> waiting_{0};
  std::atomic<std::thread::id> owner_{};
  std::atomic<bool> faulted_{false};
};

// Releases a StateLock that the scope holds.
class StateLockHold {
 public:
  explicit StateLockHold(StateLock& lock) : lock_(lock) {}
  ~StateLockHold() { lock_.release(); }
  StateLockHold(const StateLockHold&) = delete;
  StateLockHold& operator=(const StateLockHold&) = delete;

 private:
  StateLock& lock_;
};

}  // namespace ravelhatch::plugin
