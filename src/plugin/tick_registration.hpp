#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "host/abi.hpp"

namespace ravelhatch::plugin {

// The handle of the plug-in's tick registration with the host, behind a small lock of its own
// that is never held together with the StateCell's lock. Nothing inside can throw while the
// lock is held.
class TickRegistration {
 public:
  // Keeps `handle`, replacing what the slot held.
  void store(host::TickHandle handle) {
    std::lock_guard guard(lock_);
    handle_ = handle;
  }

  // Takes the handle out and leaves the slot empty.
  [[nodiscard]] std::optional<host::TickHandle> take() {
    std::lock_guard guard(lock_);
    return std::exchange(handle_, std::nullopt);
  }

 private:
  std::mutex lock_;
  std::optional<host::TickHandle> handle_;
};

}  // namespace ravelhatch::plugin
