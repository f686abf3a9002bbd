#pragma once

// The operating system as the plug-in sees it: plain types and functions, with a Win32 and a
// POSIX implementation behind them. Nothing else in the plug-in includes a system header.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/instant.hpp"

namespace ravelhatch::platform {

// The source of monotonic instants. The plug-in takes it as a parameter wherever it measures
// time, so that tests can drive time exactly.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual Instant now() const = 0;
};

// The operating system's monotonic clock (QueryPerformanceCounter, CLOCK_MONOTONIC).
const MonotonicClock& system_clock();

// The operating system's id of the calling thread (GetCurrentThreadId, gettid).
std::uint64_t current_thread_id();

// Asks the system to copy `count` bytes from `address` in the own process into `destination`
// (ReadProcessMemory on GetCurrentProcess, process_vm_readv on the own pid). Returns whether the
// call succeeded and sets `copied` to the count of bytes it copied, which may be fewer than asked
// for. Never touches `address` itself, so an unreadable address is a failure, not a fault.
bool copy_from_own_process(std::uint64_t address, void* destination, std::size_t count,
                           std::size_t& copied);

// One region of the own address space: a run of pages that share their state.
struct MemoryRegion {
  std::uint64_t base = 0;
  // Where the allocation that holds the region begins; 0 for free address space.
  std::uint64_t allocation_base = 0;
  std::uint64_t size = 0;
  // True when the pages are committed (have storage and some access).
  bool committed = false;
};

// The region that holds `address`, or none where the system has no answer (above the user
// address space). Windows: VirtualQuery. Linux: /proc/self/maps, where a mapping without any
// access counts as reserved, a gap between mappings as free space, and a mapping starts an
// allocation unless it continues the mapping right before it (the same file at the following
// offset, or anonymous memory after anonymous memory of the same name).
std::optional<MemoryRegion> query_memory_region(std::uint64_t address);

}  // namespace ravelhatch::platform
