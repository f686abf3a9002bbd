#pragma once

// Where the checker reads a file's bytes: a file on disk, read piece by piece at offsets so that
// a file of any size costs only the pieces asked for, or bytes already in memory.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "vocab/result.hpp"

namespace ravelhatch::check {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual std::uint64_t size() const = 0;
  // Copies `destination.size()` bytes from `offset`; false when any of them cannot be read.
  [[nodiscard]] virtual bool read_at(std::uint64_t offset,
                                     std::span<std::uint8_t> destination) const = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] std::uint64_t size() const override { return bytes_.size(); }
  [[nodiscard]] bool read_at(std::uint64_t offset,
                             std::span<std::uint8_t> destination) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Another source, counting what is read from it, so that tests can bound the work done.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(const ByteSource& inner) : inner_(inner) {}
  [[nodiscard]] std::uint64_t size() const override { return inner_.size(); }
  [[nodiscard]] bool read_at(std::uint64_t offset,
                             std::span<std::uint8_t> destination) const override {
    ++reads_;
    bytes_read_ += destination.size();
    return inner_.read_at(offset, destination);
  }
  [[nodiscard]] std::uint64_t reads() const { return reads_; }
  [[nodiscard]] std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  const ByteSource& inner_;
  mutable std::uint64_t reads_ = 0;
  mutable std::uint64_t bytes_read_ = 0;
};

class FileSource final : public ByteSource {
 public:
  // Use open_file_source.
  FileSource(std::ifstream stream, std::uint64_t size);
  [[nodiscard]] std::uint64_t size() const override { return size_; }
  [[nodiscard]] bool read_at(std::uint64_t offset,
                             std::span<std::uint8_t> destination) const override;

 private:
  mutable std::ifstream stream_;
  std::uint64_t size_;
};

// "access denied" when the system refuses to show or open the file at `utf8_path`; nothing when
// it is not that (the file may be missing, or readable).
[[nodiscard]] std::optional<std::string> access_problem(const std::string& utf8_path);

// The file at `utf8_path` opened for reading, or why it cannot be: in words for a player.
[[nodiscard]] vocab::Result<FileSource> open_file_source(const std::string& utf8_path);

}  // namespace ravelhatch::check
