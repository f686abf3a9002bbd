#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace ravelhatch::platform {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  Instant now() const override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Instant{static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
  }
};

// The end of the user address space of x86-64 with four-level page tables.
constexpr std::uint64_t user_space_end = 0x800000000000;
constexpr std::uint64_t page_size = 4096;

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (valid()) close(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  bool valid() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// One line of /proc/self/maps: "start-end perms offset major:minor inode   name". The device and
// the name are kept as hashes, so that a mapping outlives the line it was read from.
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

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return hash;
}

// Takes the text up to the next blank (or the end) off the front of `rest`.
std::string_view next_field(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t blank = rest.find(' ');
  const std::string_view field = rest.substr(0, blank);
  rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
  return field;
}

bool parse_number(std::string_view text, std::uint64_t& value, int base) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc{} && end == text.data() + text.size();
}

std::optional<Mapping> parse_mapping(std::string_view line) {
  Mapping mapping;
  const std::string_view range = next_field(line);
  const std::string_view perms = next_field(line);
  const std::string_view offset = next_field(line);
  mapping.device = text_hash(next_field(line));
  const std::string_view inode = next_field(line);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos || perms.size() < 3 ||
      !parse_number(range.substr(0, dash), mapping.start, 16) ||
      !parse_number(range.substr(dash + 1), mapping.end, 16) ||
      !parse_number(offset, mapping.offset, 16) || !parse_number(inode, mapping.inode, 10) ||
      mapping.end <= mapping.start) {
    return std::nullopt;
  }
  mapping.readable = perms[0] == 'r';
  mapping.writable = perms[1] == 'w';
  mapping.executable = perms[2] == 'x';
  const std::size_t name_start = line.find_first_not_of(' ');
  mapping.name = text_hash(name_start == std::string_view::npos ? std::string_view{}
                                                                : line.substr(name_start));
  return mapping;
}

// Whether `after` is more of the allocation that `before` belongs to. Linux keeps no allocations;
// a mapping split by a change of protection is the same file at the following offset, or
// anonymous memory directly after anonymous memory of the same name.
bool continues(const Mapping& before, const Mapping& after) {
  if (before.end != after.start) return false;
  if (before.inode == 0 && after.inode == 0) {
    return before.device == after.device && before.name == after.name;
  }
  return before.inode == after.inode && before.device == after.device &&
         after.offset == before.offset + (before.end - before.start);
}

// /proc/self/maps, read line by line through a buffer of its own: no allocation, and reading
// stops where the caller stops asking (the kernel builds the text as it is read).
class MapsReader {
 public:
  MapsReader() : file_(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}

  // The next mapping; none at the end of the list.
  std::optional<Mapping> next() {
    std::string_view line;
    while (next_line(line)) {
      if (std::optional<Mapping> mapping = parse_mapping(line)) return mapping;
    }
    return std::nullopt;
  }

 private:
  bool next_line(std::string_view& line) {
    for (;;) {
      const std::string_view held(buffer_ + begin_, end_ - begin_);
      const std::size_t newline = held.find('\n');
      if (newline != std::string_view::npos) {
        line = held.substr(0, newline);
        begin_ += newline + 1;
        return true;
      }
      if (at_end_ || !file_.valid()) {
        line = held;
        begin_ = end_;
        return !held.empty();
      }
      if (begin_ == 0 && end_ == sizeof buffer_) {
        // A line longer than the buffer (a very long file name): its head is all that counts.
        line = held;
        begin_ = end_;
        return true;
      }
      std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      const ssize_t got = read(file_.get(), buffer_ + end_, sizeof buffer_ - end_);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        at_end_ = true;
      } else {
        end_ += static_cast<std::size_t>(got);
      }
    }
  }

  FileDescriptor file_;
  char buffer_[16384];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
};

MemoryRegion free_region(std::uint64_t address, std::uint64_t next_start) {
  const std::uint64_t base = address & ~(page_size - 1);
  const std::uint64_t end = next_start < user_space_end ? next_start : user_space_end;
  return MemoryRegion{base, 0, end - base, false};
}

MemoryRegion mapped_region(const Mapping& mapping, std::uint64_t allocation_base) {
  const bool accessible = mapping.readable || mapping.writable || mapping.executable;
  return MemoryRegion{mapping.start,    allocation_base,  mapping.end - mapping.start, accessible,
                      mapping.readable, mapping.writable, mapping.executable};
}

// The regions from one address upwards, from one pass over the map: a mapping without any
// access counts as reserved and a gap between mappings as free space.
class MapsWalk {
 public:
  explicit MapsWalk(std::uint64_t from) : cursor_(from) {}

  std::optional<MemoryRegion> next() {
    if (after_gap_.has_value()) {
      const Mapping mapping = *after_gap_;
      after_gap_.reset();
      cursor_ = mapping.end;
      return mapped_region(mapping, gap_allocation_base_);
    }
    if (finished_) return std::nullopt;
    while (const std::optional<Mapping> mapping = maps_.next()) {
      if (!previous_.has_value() || !continues(*previous_, *mapping)) {
        allocation_base_ = mapping->start;
      }
      previous_ = mapping;
      if (cursor_ >= mapping->end) continue;
      if (cursor_ < mapping->start) {
        if (cursor_ >= user_space_end) break;
        // The gap first, the mapping at the next call; nothing above the user address space
        // (the vsyscall page) follows a gap.
        if (mapping->start < user_space_end) {
          after_gap_ = mapping;
        } else {
          finished_ = true;
        }
        gap_allocation_base_ = allocation_base_;
        const MemoryRegion gap = free_region(cursor_, mapping->start);
        cursor_ = mapping->start;
        return gap;
      }
      cursor_ = mapping->end;
      return mapped_region(*mapping, allocation_base_);
    }
    finished_ = true;
    if (cursor_ >= user_space_end) return std::nullopt;
    const MemoryRegion rest = free_region(cursor_, user_space_end);
    cursor_ = user_space_end;
    return rest;
  }

 private:
  MapsReader maps_;
  std::optional<Mapping> previous_;
  std::uint64_t allocation_base_ = 0;
  std::optional<Mapping> after_gap_;
  std::uint64_t gap_allocation_base_ = 0;
  std::uint64_t cursor_;
  bool finished_ = false;
};

// The kernel's direct query of one mapping (PROCMAP_QUERY, Linux 6.11 and later) on an open
// /proc/self/maps: a lookup instead of a read of the map up to the address.
struct ProcmapQuery {
  std::uint64_t size;
  std::uint64_t query_flags;
  std::uint64_t query_addr;
  std::uint64_t vma_start;
  std::uint64_t vma_end;
  std::uint64_t vma_flags;
  std::uint64_t vma_page_size;
  std::uint64_t vma_offset;
  std::uint64_t inode;
  std::uint32_t dev_major;
  std::uint32_t dev_minor;
  std::uint32_t vma_name_size;
  std::uint32_t build_id_size;
  std::uint64_t vma_name_addr;
  std::uint64_t build_id_addr;
};
static_assert(sizeof(ProcmapQuery) == 104);
constexpr unsigned long procmap_query_request = 0xC0686611;  // _IOWR('f', 17, 104 bytes)
constexpr std::uint64_t vma_readable = 0x01;
constexpr std::uint64_t vma_writable = 0x02;
constexpr std::uint64_t vma_executable = 0x04;
constexpr std::uint64_t covering_or_next_vma = 0x10;
// A chain of mappings that continue each other longer than this ends the search for its start.
constexpr int longest_allocation_chain = 4096;

enum class Lookup { found, none, unsupported };

Lookup look_up_mapping(int maps, std::uint64_t address, bool or_next, Mapping& mapping) {
  char name[256] = {};
  ProcmapQuery query{};
  query.size = sizeof query;
  query.query_flags = or_next ? covering_or_next_vma : 0;
  query.query_addr = address;
  query.vma_name_size = sizeof name;
  query.vma_name_addr = reinterpret_cast<std::uint64_t>(name);
  if (ioctl(maps, procmap_query_request, &query) != 0) {
    return errno == ENOENT ? Lookup::none : Lookup::unsupported;
  }
  mapping.start = query.vma_start;
  mapping.end = query.vma_end;
  mapping.readable = (query.vma_flags & vma_readable) != 0;
  mapping.writable = (query.vma_flags & vma_writable) != 0;
  mapping.executable = (query.vma_flags & vma_executable) != 0;
  mapping.offset = query.vma_offset;
  mapping.device = (std::uint64_t{query.dev_major} << 32) | query.dev_minor;
  mapping.inode = query.inode;
  const std::size_t name_length = query.vma_name_size == 0 ? 0 : query.vma_name_size - 1;
  mapping.name = text_hash(std::string_view(name, name_length));
  return Lookup::found;
}

// The region at `address` by direct lookups; none when the kernel has no such query.
std::optional<std::optional<MemoryRegion>> looked_up_region(std::uint64_t address) {
  const FileDescriptor maps(open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
  if (!maps.valid()) return std::nullopt;
  Mapping mapping;
  const Lookup found = look_up_mapping(maps.get(), address, true, mapping);
  if (found == Lookup::unsupported) return std::nullopt;
  if (found == Lookup::none || address < mapping.start) {
    if (address >= user_space_end) return std::optional<MemoryRegion>{};
    return free_region(address, found == Lookup::none ? user_space_end : mapping.start);
  }
  // The allocation begins where the chain of mappings that continue each other begins.
  Mapping first = mapping;
  for (int i = 0; i < longest_allocation_chain && first.start > 0; ++i) {
    Mapping before;
    if (look_up_mapping(maps.get(), first.start - 1, false, before) != Lookup::found ||
        !continues(before, first)) {
      break;
    }
    first = before;
  }
  return mapped_region(mapping, first.start);
}

}  // namespace

const MonotonicClock& system_clock() {
  static const SteadyClock clock;
  return clock;
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(syscall(SYS_gettid)); }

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

std::optional<MemoryRegion> query_memory_region(std::uint64_t address) {
  // One lookup where the kernel offers it, else the map read up to the address.
  static std::atomic<bool> lookups_work{true};
  if (lookups_work.load(std::memory_order_relaxed)) {
    if (const std::optional<std::optional<MemoryRegion>> region = looked_up_region(address)) {
      return *region;
    }
    lookups_work.store(false, std::memory_order_relaxed);
  }
  return MapsWalk(address).next();
}

struct RegionWalk::State {
  explicit State(std::uint64_t from) : walk(from) {}
  MapsWalk walk;
};

RegionWalk::RegionWalk(std::uint64_t from) : state_(std::make_unique<State>(from)) {}
RegionWalk::~RegionWalk() = default;
RegionWalk::RegionWalk(RegionWalk&&) noexcept = default;
RegionWalk& RegionWalk::operator=(RegionWalk&&) noexcept = default;

std::optional<MemoryRegion> RegionWalk::next() { return state_->walk.next(); }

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

std::optional<std::uint64_t> file_size(const std::string& path) {
  struct stat attributes {};
  if (stat(path.c_str(), &attributes) != 0) return std::nullopt;  // stat follows links
  return static_cast<std::uint64_t>(attributes.st_size);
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
