#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "plugin/state_lock.hpp"

namespace ravelhatch::plugin {

// The one place where the plug-in's mutable state lives between ticks, behind the StateLock.
// Init holds the cell, waiting for the lock, while it starts a session and exchanges the state;
// a tick only tries the lock and skips when it is busy, faulted or when there is no state yet.
template <typename State>
class StateCell {
 public:
  // `pause` runs between the looks at the lock of a thread that waits for it (StateLock).
  explicit StateCell(PauseBetweenLooks pause = &pause_between_looks) : lock_(pause) {}

  enum class Entry {
    ran,              // the body ran and returned
    busy,             // another holder had the lock; nothing ran
    faulted,          // an earlier fault marked the lock; nothing ran
    empty,            // no state installed yet; nothing ran
    fault_contained,  // the body raised a fault; the lock is now marked faulted
  };

  // The cell held by one thread: no tick runs until it goes. Made by hold().
  class Hold {
   public:
    ~Hold() { cell_.lock_.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Puts `next` in the cell and releases the state it replaces. Throws, leaving the cell as it
    // was, once a fault has marked the lock.
    void install(std::unique_ptr<State> next) {
      if (cell_.lock_.faulted()) throw std::runtime_error("state lock marked faulted by a tick");
      cell_.state_.swap(next);
      // `next` now holds the replaced state and is released on return, before the lock.
    }

   private:
    friend class StateCell;
    explicit Hold(StateCell& cell) : cell_(cell) {}
    StateCell& cell_;
  };

  // Takes the lock, waiting while a tick holds it. Throws std::logic_error instead of
  // deadlocking when the calling thread holds it already (from inside a tick).
  [[nodiscard]] Hold hold() {
    lock_.acquire();
    return Hold(*this);
  }

  // Runs body(State&) with the lock held, unless the lock is busy or faulted or no state is
  // installed. A fault leaving the body is contained here: the lock is marked faulted, then
  // report() runs, the lock still held, and the lock is released; the result says so. The state
  // keeps what the body changed before the fault. A fault that leaves report() is dropped.
  template <typename Body, typename Report>
  [[nodiscard]] Entry run(Body&& body, Report&& report) {
    if (!lock_.try_acquire()) return Entry::busy;
    StateLockHold hold(lock_);
    if (lock_.faulted()) return Entry::faulted;
    if (state_ == nullptr) return Entry::empty;
    try {
      std::forward<Body>(body)(*state_);
    } catch (...) {
      lock_.mark_faulted();
      try {
        std::forward<Report>(report)();
      } catch (...) {
      }
      return Entry::fault_contained;
    }
    return Entry::ran;
  }

  // Waits while another thread holds the cell (a tick in progress there), until give_up() says
  // so; never for the calling thread's own hold. StateLock::wait_while_held_elsewhere.
  template <typename GiveUp>
  [[nodiscard]] bool wait_while_held_elsewhere(GiveUp&& give_up) const {
    return lock_.wait_while_held_elsewhere(std::forward<GiveUp>(give_up));
  }

 private:
  StateLock lock_;
  std::unique_ptr<State> state_;
};

}  // namespace ravelhatch::plugin
