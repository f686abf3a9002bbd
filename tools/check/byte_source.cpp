/*
 * Reads bytes at given offsets from memory or from a file on disk, with the same bounds test for
 * both. open_file_source looks for problems, takes the size and opens the stream, in that order,
 * and the FileSource it returns keeps that size for its later reads.
 */
#include "byte_source.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "check_paths.hpp"
#include "host/log_format.hpp"
#include "standin/file_problem.hpp"

namespace ravelhatch::check {
namespace {

namespace fs = std::filesystem;

using standin::access_denied_words;
using standin::is_access_denied;

}  // namespace

// Opens the file just to see how that fails, then drops it. The error is recognised by its text,
// so open_file_source must return access_denied_words with nothing added.
std::optional<std::string> access_problem(const std::string& utf8_path) {
  const vocab::Result<FileSource> opened = open_file_source(utf8_path);
  if (!opened && opened.error() == access_denied_words) return opened.error();
  return std::nullopt;
}

bool MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> destination) const {
  // Subtracting after the first test cannot wrap, whereas offset plus length could. With 10 bytes,
  // 4 wanted at offset 8 are refused because only 2 remain.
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
  // An earlier failed read leaves its error flags set, and the seek would then fail too.
  stream_.clear();
  stream_.seekg(static_cast<std::streamoff>(offset));
  stream_.read(reinterpret_cast<char*>(destination.data()),
               static_cast<std::streamsize>(destination.size()));
  // The count catches a file that has become shorter since its size was taken.
  return stream_.good() && static_cast<std::size_t>(stream_.gcount()) == destination.size();
}

vocab::Result<FileSource> open_file_source(const std::string& utf8_path) {
  const fs::path path = path_of_utf8(utf8_path);
  if (std::optional<std::string> problem = standin::file_problem(path)) {
    return vocab::Unexpected(std::move(*problem));
  }
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return vocab::Unexpected(host::cat("its size cannot be read (", error.message(), ")"));
  // Cleared so that a value left by an earlier call is not reported as the reason for this one.
  errno = 0;
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    const std::error_code open_error(errno, std::generic_category());
    if (is_access_denied(open_error)) return vocab::Unexpected(access_denied_words);
    return vocab::Unexpected(
        errno != 0 ? host::cat("it cannot be opened for reading (", open_error.message(), ")")
                   : std::string("it cannot be opened for reading"));
  }
  return FileSource(std::move(stream), static_cast<std::uint64_t>(size));
}

}  // namespace ravelhatch::check
