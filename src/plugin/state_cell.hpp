#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "plugin/state_lock.hpp"

namespace ravelhatch::plugin {

// The one place where the plug-in's mutable state lives between ticks, behind the StateLock.
// Init exchanges the state, waiting for the lock; a tick only tries the lock and skips when it
// is busy, faulted or when there is no state yet.
template <typename State>
class StateCell {
 public:
  enum class Entry {
    ran,              // the body ran and returned
    busy,             // another holder had the lock; nothing ran
    faulted,          // an earlier fault marked the lock; nothing ran
    empty,            // no state installed yet; nothing ran
    fault_contained,  // the body raised a fault; the lock is now marked faulted
  };

  // Puts `next` in the cell, waiting while a tick holds the lock, and releases the state it
  // replaces. Throws, leaving the cell as it was, once a fault has marked the lock.
  void install(std::unique_ptr<State> next) {
    lock_.acquire();
    StateLockHold hold(lock_);
    if (lock_.faulted()) throw std::runtime_error("state lock marked faulted by a tick");
    state_.swap(next);
    // `next` now holds the replaced state and is released on return, after the lock.
  }

  // Runs body(State&) with the lock held, unless the lock is busy or faulted or no state is
  // installed. A fault leaving the body is contained here: the lock is marked faulted and
  // released, and the result says so; the state keeps what the body changed before the fault.
  template <typename Body>
  [[nodiscard]] Entry run(Body&& body) {
    if (!lock_.try_acquire()) return Entry::busy;
    StateLockHold hold(lock_);
    if (lock_.faulted()) return Entry::faulted;
    if (state_ == nullptr) return Entry::empty;
    try {
      std::forward<Body>(body)(*state_);
    } catch (...) {
      lock_.mark_faulted();
      return Entry::fault_contained;
    }
    return Entry::ran;
  }

 private:
  StateLock lock_;
  std::unique_ptr<State> state_;
};

}  // namespace ravelhatch::plugin
