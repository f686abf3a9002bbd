// Reading the own process's memory through the kernel, on POSIX.

#include <sys/uio.h>
#include <unistd.h>

#include "platform/platform.hpp"

namespace ravelhatch::platform {

bool copy_from_own_process(std::uint64_t address, void* destination, std::size_t count,
                           std::size_t& copied) {
  iovec local{destination, count};
  // The remote side is only an address for the kernel to check and copy from.
  iovec remote{reinterpret_cast<void*>(address), count};
  const ssize_t done = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (done < 0) return false;
  copied = static_cast<std::size_t>(done);
  return true;
}

}  // namespace ravelhatch::platform
