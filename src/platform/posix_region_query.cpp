#include "platform/posix_region_query.hpp"

#include <errno.h>
#include <sys/ioctl.h>

#include <atomic>
#include <string_view>

#include "platform/posix_file_descriptor.hpp"
#include "platform/proc_maps.hpp"

namespace ravelhatch::platform {
namespace {

// The kernel's direct query of one mapping on an open /proc/self/maps: a lookup instead of a
// read of the map up to the address.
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

Lookup look_up_mapping(int maps_file, std::uint64_t address, bool or_next, maps::Mapping& mapping) {
  char name[256] = {};
  ProcmapQuery query{};
  query.size = sizeof query;
  query.query_flags = or_next ? covering_or_next_vma : 0;
  query.query_addr = address;
  query.vma_name_size = sizeof name;
  query.vma_name_addr = reinterpret_cast<std::uint64_t>(name);
  if (ioctl(maps_file, procmap_query_request, &query) != 0) {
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
  mapping.name = maps::text_hash(std::string_view(name, name_length));
  return Lookup::found;
}

// The region at `address` by direct lookups; none when the kernel has no such query.
std::optional<std::optional<MemoryRegion>> looked_up_region(std::uint64_t address) {
  const OwnMapsFile maps_file;
  if (!maps_file.valid()) return std::nullopt;
  maps::Mapping mapping;
  const Lookup found = look_up_mapping(maps_file.descriptor(), address, true, mapping);
  if (found == Lookup::unsupported) return std::nullopt;
  if (found == Lookup::none || address < mapping.start) {
    if (address >= maps::user_space_end) return std::optional<MemoryRegion>{};
    return maps::free_region(address, found == Lookup::none ? maps::user_space_end : mapping.start);
  }
  // The allocation begins where the chain of mappings that continue each other begins.
  maps::Mapping first = mapping;
  for (int i = 0; i < longest_allocation_chain && first.start > 0; ++i) {
    maps::Mapping before;
    if (look_up_mapping(maps_file.descriptor(), first.start - 1, false, before) != Lookup::found ||
        !maps::continues(before, first)) {
      break;
    }
    first = before;
  }
  return maps::mapped_region(mapping, first.start);
}

std::optional<MemoryRegion> read_region(std::uint64_t address) {
  OwnMapsFile maps_file;
  return maps::MapsWalk(maps_file, address).next();
}

}  // namespace

std::optional<MemoryRegion> query_memory_region(std::uint64_t address, RegionLookup lookup) {
  // Once the kernel has refused the direct query, it is not asked again.
  static std::atomic<bool> lookups_work{true};
  if (lookup == RegionLookup::direct_where_offered &&
      lookups_work.load(std::memory_order_relaxed)) {
    if (const std::optional<std::optional<MemoryRegion>> region = looked_up_region(address)) {
      return *region;
    }
    lookups_work.store(false, std::memory_order_relaxed);
  }
  return read_region(address);
}

std::optional<MemoryRegion> query_memory_region(std::uint64_t address) {
  return query_memory_region(address, RegionLookup::direct_where_offered);
}

}  // namespace ravelhatch::platform
