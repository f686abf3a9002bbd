#include <windows.h>

#include "platform/platform.hpp"

namespace ravelhatch::platform {
namespace {

class PerformanceCounterClock final : public MonotonicClock {
 public:
  Instant now() const override {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    const std::int64_t ticks_per_second = frequency.QuadPart;
    const std::int64_t whole = counter.QuadPart / ticks_per_second;
    const std::int64_t rest = counter.QuadPart % ticks_per_second;
    // rest < ticks_per_second, so rest * 1e9 stays far inside 64 bits for any real frequency.
    return Instant{whole, static_cast<std::uint32_t>(rest * 1'000'000'000 / ticks_per_second)};
  }
};

}  // namespace

const MonotonicClock& system_clock() {
  static const PerformanceCounterClock clock;
  return clock;
}

std::uint64_t current_thread_id() { return GetCurrentThreadId(); }

bool copy_from_own_process(std::uint64_t address, void* destination, std::size_t count,
                           std::size_t& copied) {
  SIZE_T done = 0;
  const BOOL succeeded = ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(address),
                                           destination, count, &done);
  copied = done;
  return succeeded != FALSE;
}

static_assert(sizeof(MEMORY_BASIC_INFORMATION) == 48);

std::optional<MemoryRegion> query_memory_region(std::uint64_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) == 0) {
    return std::nullopt;
  }
  return MemoryRegion{reinterpret_cast<std::uint64_t>(info.BaseAddress),
                      reinterpret_cast<std::uint64_t>(info.AllocationBase), info.RegionSize,
                      info.State == MEM_COMMIT};
}

}  // namespace ravelhatch::platform
