#pragma once

// For tests of what happens while another thread is inside a region (holding a lock, running a
// tick): runs `work` on a thread of its own and returns once `work` calls the `hold` function it
// is handed; `work` stays inside `hold` until release() or until this object goes.

#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace ravelhatch::testing {

class HeldOnAnotherThread {
 public:
  using Hold = std::function<void()>;

  template <typename Work>
  explicit HeldOnAnotherThread(Work work)
      : release_(), released_(release_.get_future().share()), thread_([this, work] {
          work(Hold([this] {
            inside_.set_value();
            released_.wait();
          }));
        }) {
    inside_.get_future().wait();
  }
  ~HeldOnAnotherThread() {
    release();
    thread_.join();
  }
  HeldOnAnotherThread(const HeldOnAnotherThread&) = delete;
  HeldOnAnotherThread& operator=(const HeldOnAnotherThread&) = delete;

  void release() {
    std::call_once(released_once_, [this] { release_.set_value(); });
  }

 private:
  std::promise<void> inside_;
  std::promise<void> release_;
  std::shared_future<void> released_;
  std::once_flag released_once_;
  std::thread thread_;
};

}  // namespace ravelhatch::testing
