#pragma once

// The operating system as the plug-in sees it: plain types and functions, with a Win32 and a
// POSIX implementation behind them. Nothing else in the plug-in includes a system header.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/path_rules.hpp"
#include "vocab/time.hpp"

namespace ravelhatch::platform {

// The source of monotonic readings. The plug-in takes it as a parameter wherever it measures
// time, so that tests can drive time exactly.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  [[nodiscard]] virtual vocab::MonotonicTime now() const = 0;
};

// The operating system's monotonic clock (QueryPerformanceCounter, CLOCK_MONOTONIC).
[[nodiscard]] const MonotonicClock& system_clock();

// The operating system's id of the calling thread (GetCurrentThreadId, gettid).
[[nodiscard]] std::uint64_t current_thread_id();

// Asks the system to copy `count` bytes from `address` in the own process into `destination`
// (ReadProcessMemory on GetCurrentProcess, process_vm_readv on the own pid). Returns whether the
// call succeeded and sets `copied` to the count of bytes it copied, which may be fewer than asked
// for. Never touches `address` itself, so an unreadable address is a failure, not a fault.
[[nodiscard]] bool copy_from_own_process(std::uint64_t address, void* destination,
                                         std::size_t count, std::size_t& copied);

// One region of the own address space: a run of pages that share their state.
struct MemoryRegion {
  std::uint64_t base = 0;
  // Where the allocation that holds the region begins; 0 for free address space.
  std::uint64_t allocation_base = 0;
  std::uint64_t size = 0;
  // True when the pages are committed (have storage and some access).
  bool committed = false;
  // What the pages allow, all false unless committed. Windows: from Protect, where guard and
  // no-access pages allow nothing and copy-on-write pages count as writable (a write to them
  // succeeds: the process gets a private copy). Linux: from the mapping's permissions.
  bool readable = false;
  bool writable = false;
  bool executable = false;
};

// The region that holds `address`, or none where the system has no answer (above the user
// address space). Windows: VirtualQuery. Linux: /proc/self/maps, where a mapping without any
// access counts as reserved, a gap between mappings as free space, and a mapping starts an
// allocation unless it continues the mapping right before it (the same file at the following
// offset, or anonymous memory after anonymous memory of the same name).
[[nodiscard]] std::optional<MemoryRegion> query_memory_region(std::uint64_t address);

// The regions of the own address space from the one that holds an address upwards, one at a
// time, each as query_memory_region would give it. Natively it keeps /proc/self/maps open and
// reads on where it stopped, so that a walk over the whole address space reads the map once,
// however far apart in time its steps are; on Windows each step is a VirtualQuery.
class RegionWalk {
 public:
  explicit RegionWalk(std::uint64_t from);
  ~RegionWalk();
  RegionWalk(RegionWalk&&) noexcept;
  RegionWalk& operator=(RegionWalk&&) noexcept;
  // The next region; none at the end of the user address space or where the system has no
  // answer.
  [[nodiscard]] std::optional<MemoryRegion> next();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The path rules of this operating system.
[[nodiscard]] PathStyle native_path_style();

// The full path, in UTF-8, of the library file that holds this code, found from an address
// inside it rather than from a file name; nothing when it cannot be found. Windows: a path of
// 1024 UTF-16 units or more counts as not found, since it may be cut off.
[[nodiscard]] std::optional<std::string> own_module_path();

// Keeps the library that holds this code loaded until the process ends, for code of it that may
// still run after its host has let it go: a later unload (FreeLibrary, dlclose) leaves it mapped
// and its static objects alive, and they are destroyed only when the process ends. True when the
// system agreed. Windows: GetModuleHandleExW with GET_MODULE_HANDLE_EX_FLAG_PIN, found from an
// address inside it; POSIX: dlopen with RTLD_NODELETE of the file dladdr names.
[[nodiscard]] bool keep_own_module_loaded();

// What the attributes of a file say of its contents: when it was last written, in the system's
// own units (100 ns on Windows, 1 ns on POSIX), and its size in bytes. Two stamps of one file
// differ when it was written in between or changed size, within the resolution of the file
// system's times.
struct FileStamp {
  std::int64_t last_write = 0;
  std::uint64_t size = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at `path` from its attributes alone, following symbolic links, without
// opening it; nothing when the query fails (no such file, access denied, a path that cannot be
// used). A directory has a stamp too. Windows: GetFileAttributesExW, or for a symbolic link the
// attributes of its target through a handle; POSIX: stat.
[[nodiscard]] std::optional<FileStamp> file_stamp(const std::string& path);

// True when `path` names a directory (following symbolic links).
[[nodiscard]] bool is_directory(const std::string& path);

// The whole content of the file at `path`, opened for reading while others may go on reading,
// writing and deleting it; nothing when it cannot be opened (a directory cannot) or read, or
// when it holds more than `max_bytes`.
[[nodiscard]] std::optional<std::string> read_file(const std::string& path,
                                                   std::uint64_t max_bytes);

}  // namespace ravelhatch::platform
