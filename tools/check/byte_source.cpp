#include "byte_source.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/log_format.hpp"

namespace ravelhatch::check {
namespace {

namespace fs = std::filesystem;

fs::path path_of_utf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

bool MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> destination) const {
  if (offset > bytes_.size() || destination.size() > bytes_.size() - offset) return false;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), destination.size(),
              destination.begin());
  return true;
}

FileSource::FileSource(std::ifstream stream, std::uint64_t size)
    : stream_(std::move(stream)), size_(size) {}

bool FileSource::read_at(std::uint64_t offset, std::span<std::uint8_t> destination) const {
  if (offset > size_ || destination.size() > size_ - offset) return false;
  if (destination.empty()) return true;
  stream_.clear();
  stream_.seekg(static_cast<std::streamoff>(offset));
  stream_.read(reinterpret_cast<char*>(destination.data()),
               static_cast<std::streamsize>(destination.size()));
  return stream_.good() && static_cast<std::size_t>(stream_.gcount()) == destination.size();
}

std::variant<FileSource, std::string> open_file_source(const std::string& utf8_path) {
  const fs::path path = path_of_utf8(utf8_path);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return std::string("no such file");
  if (fs::is_directory(status)) return std::string("it is a folder, not a file");
  if (!fs::is_regular_file(status)) return std::string("it is not a regular file");
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return host::cat("its size cannot be read (", error.message(), ")");
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return std::string("it cannot be opened for reading");
  return FileSource(std::move(stream), static_cast<std::uint64_t>(size));
}

}  // namespace ravelhatch::check
