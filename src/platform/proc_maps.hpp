#pragma once

// The Linux map of an address space (/proc/<pid>/maps) read as regions: the text format, the
// rule of which mappings form one allocation, and the walk from an address upwards. Standard C++
// only, so that it builds and is tested on every system; the POSIX side gives it the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.hpp"

namespace ravelhatch::platform::maps {

// The end of the user address space of x86-64 with four-level page tables.
inline constexpr std::uint64_t user_space_end = 0x800000000000;
inline constexpr std::uint64_t page_size = 4096;
// The part of a line that is read; the rest of a longer line (a very long file name) is skipped.
inline constexpr std::size_t longest_line = 16384;

// One line of the map: "start-end perms offset major:minor inode   name". The device and the
// name are kept as hashes, so that a mapping outlives the line it was read from.
struct Mapping {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool readable = false;
  bool writable = false;
  bool executable = false;
  std::uint64_t offset = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t name = 0;
};

// A stable hash of a device or a name (FNV-1a).
[[nodiscard]] std::uint64_t text_hash(std::string_view text);

// The mapping of one line; none for a line that is not one.
[[nodiscard]] std::optional<Mapping> parse_mapping(std::string_view line);

// Whether `after` is more of the allocation that `before` belongs to. Linux keeps no
// allocations; a mapping split by a change of protection is the same file at the following
// offset, or anonymous memory directly after anonymous memory of the same name.
[[nodiscard]] bool continues(const Mapping& before, const Mapping& after);

// Free address space from the page of `address` up to `next_start` (at most the end of the user
// address space).
[[nodiscard]] MemoryRegion free_region(std::uint64_t address, std::uint64_t next_start);
// A mapping as a region: one without any access counts as reserved.
[[nodiscard]] MemoryRegion mapped_region(const Mapping& mapping, std::uint64_t allocation_base);

// Where the text of the map comes from, a piece at a time.
class MapsSource {
 public:
  virtual ~MapsSource() = default;
  // Copies up to `capacity` more bytes into `into`; the count copied, 0 at the end or on an
  // error.
  [[nodiscard]] virtual std::size_t read(char* into, std::size_t capacity) = 0;
};

// The mappings of a source one line at a time, through a buffer of its own: no allocation, and
// reading stops where the caller stops asking (the kernel builds the text as it is read).
class MapsReader {
 public:
  explicit MapsReader(MapsSource& source) : source_(source) {}
  MapsReader(const MapsReader&) = delete;
  MapsReader& operator=(const MapsReader&) = delete;

  // The next mapping; none at the end of the text. Lines that are not mappings are passed over.
  [[nodiscard]] std::optional<Mapping> next();

 private:
  [[nodiscard]] bool next_line(std::string_view& line);
  // Reads more into the buffer behind what it holds; false at the end of the source.
  bool fill();

  MapsSource& source_;
  char buffer_[longest_line];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  // Set after the head of an overlong line, until the rest of it has been skipped.
  bool skipping_rest_of_line_ = false;
};

// The regions from one address upwards, from one pass over the map: a mapping without any
// access counts as reserved, a gap between mappings as free space, and nothing above the user
// address space (the vsyscall page) is a region.
class MapsWalk {
 public:
  MapsWalk(MapsSource& source, std::uint64_t from) : maps_(source), cursor_(from) {}

  // The next region; none at the end of the user address space.
  [[nodiscard]] std::optional<MemoryRegion> next();

 private:
  MapsReader maps_;
  std::optional<Mapping> previous_;
  std::uint64_t allocation_base_ = 0;
  std::optional<Mapping> after_gap_;
  std::uint64_t gap_allocation_base_ = 0;
  std::uint64_t cursor_;
  bool finished_ = false;
};

}  // namespace ravelhatch::platform::maps
