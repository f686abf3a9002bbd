#pragma once

// A file descriptor closed when it goes out of scope, and the open map of the own process as a
// source of text. POSIX only.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>

#include "platform/proc_maps.hpp"

namespace ravelhatch::platform {

class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (valid()) close(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] bool valid() const { return descriptor_ >= 0; }
  [[nodiscard]] int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// /proc/self/maps, open for as long as this lives.
class OwnMapsFile final : public maps::MapsSource {
 public:
  OwnMapsFile() : file_(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
  [[nodiscard]] bool valid() const { return file_.valid(); }
  [[nodiscard]] int descriptor() const { return file_.get(); }

  std::size_t read(char* into, std::size_t capacity) override {
    if (!file_.valid()) return 0;
    for (;;) {
      const ssize_t got = ::read(file_.get(), into, capacity);
      if (got < 0 && errno == EINTR) continue;
      return got < 0 ? 0 : static_cast<std::size_t>(got);
    }
  }

 private:
  FileDescriptor file_;
};

}  // namespace ravelhatch::platform
