#pragma once

// For tests whose threads meet: waits for what another thread is to bring about.

#include <chrono>
#include <functional>
#include <thread>

namespace ravelhatch::testing {

// Polls `done` until it holds or `limit` has passed: a cap against a hang, not a measure of time.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

}  // namespace ravelhatch::testing
