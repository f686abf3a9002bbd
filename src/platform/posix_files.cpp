// The own module path and the file calls on POSIX.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix_file_descriptor.hpp"

namespace ravelhatch::platform {

PathStyle native_path_style() { return PathStyle::posix; }

std::optional<std::string> own_module_path() {
  Dl_info info{};
  // dladdr names the file as it was passed to dlopen; realpath makes it absolute.
  if (dladdr(reinterpret_cast<void*>(&own_module_path), &info) == 0 || info.dli_fname == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<char, decltype(&free)> resolved(realpath(info.dli_fname, nullptr), &free);
  if (resolved == nullptr) return std::nullopt;
  return std::string(resolved.get());
}

std::optional<FileStamp> file_stamp(const std::string& path) {
  struct stat attributes {};
  if (stat(path.c_str(), &attributes) != 0) return std::nullopt;  // stat follows links
  return FileStamp{static_cast<std::int64_t>(attributes.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<std::int64_t>(attributes.st_mtim.tv_nsec),
                   static_cast<std::uint64_t>(attributes.st_size)};
}

bool is_directory(const std::string& path) {
  struct stat attributes {};
  return stat(path.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode);
}

std::optional<std::string> read_file(const std::string& path, std::uint64_t max_bytes) {
  // Non-blocking, so that a FIFO of that name cannot stall the caller.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return std::nullopt;
  std::string content;
  char chunk[16384];
  for (;;) {
    const ssize_t read_now = read(file.get(), chunk, sizeof chunk);
    if (read_now < 0 && errno == EINTR) continue;
    if (read_now < 0) return std::nullopt;  // a directory fails here with EISDIR
    if (read_now == 0) return content;
    content.append(chunk, static_cast<std::size_t>(read_now));
    if (content.size() > max_bytes) return std::nullopt;
  }
}

}  // namespace ravelhatch::platform
