#pragma once

#include <atomic>
#include <thread>

namespace ravelhatch::plugin {

// What a thread that waits for the lock does between two looks at it, told how many looks came
// before in this wait.
using PauseBetweenLooks = void (*)(int looks);
// Yields for the first looks of a wait, then sleeps a little between them.
void pause_between_looks(int looks);

// The lock of the StateCell. Unlike std::mutex, its non-waiting try fails cleanly when the
// calling thread already holds the lock (a host whose log service calls back into the plug-in
// during a tick), it tells a thread whether another thread holds it, and it carries the
// `faulted` mark that a contained fault leaves behind for every later holder to see.
class StateLock {
 public:
  // `pause` runs between a waiting thread's looks at the lock; a test's counts them, and so sees
  // a thread waiting for it.
  explicit StateLock(PauseBetweenLooks pause = &pause_between_looks) : pause_(pause) {}

  // Takes the lock if it is free and no other thread waits for it; never waits.
  [[nodiscard]] bool try_acquire();
  // Takes the lock, waiting while another thread holds it. Throws std::logic_error instead of
  // deadlocking when the calling thread holds it already.
  void acquire();
  void release();

  // Waits while a thread other than the calling one holds the lock, asking `give_up()` after
  // each look at it; returns at once when the lock is free or the calling thread's own. True
  // when the other holder has left, false when `give_up()` ended the wait first. The look at
  // the lock comes after the caller's earlier stores in one order with every try_acquire, so a
  // holder that took the lock after such a store sees it.
  template <typename GiveUp>
  [[nodiscard]] bool wait_while_held_elsewhere(GiveUp give_up) const {
    for (int tries = 0; held_elsewhere(); ++tries) {
      if (give_up()) return false;
      pause_(tries);
    }
    return true;
  }

  void mark_faulted() { faulted_.store(true); }
  [[nodiscard]] bool faulted() const { return faulted_.load(); }

 private:
  [[nodiscard]] bool held_elsewhere() const;

  PauseBetweenLooks pause_;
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
