#include <windows.h>

#include <string>

#include "platform/platform.hpp"
#include "platform/unicode.hpp"

namespace ravelhatch::platform {
namespace {

class PerformanceCounterClock final : public MonotonicClock {
 public:
  vocab::MonotonicTime now() const override {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    const std::int64_t ticks_per_second = frequency.QuadPart;
    const std::int64_t whole = counter.QuadPart / ticks_per_second;
    const std::int64_t rest = counter.QuadPart % ticks_per_second;
    // rest < ticks_per_second, so rest * 1e9 stays far inside 64 bits for any real frequency.
    return vocab::MonotonicTime(std::chrono::seconds(whole) +
                                std::chrono::nanoseconds(rest * 1'000'000'000 / ticks_per_second));
  }
};

// GetModuleFileNameW's buffer; a result that fills it may be cut off and counts as a failure.
constexpr DWORD module_path_units = 1024;

std::wstring wide_path(const std::string& utf8) {
  const std::u16string utf16 = utf16_from_utf8(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

constexpr DWORD share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

namespace {

constexpr DWORD readable_protections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                       PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                       PAGE_EXECUTE_WRITECOPY;
// Copy-on-write pages take writes: the first one gives the process a private copy of the page.
constexpr DWORD writable_protections =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD executable_protections =
    PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

MemoryRegion region_from(const MEMORY_BASIC_INFORMATION& info) {
  MemoryRegion region{reinterpret_cast<std::uint64_t>(info.BaseAddress),
                      reinterpret_cast<std::uint64_t>(info.AllocationBase), info.RegionSize,
                      info.State == MEM_COMMIT};
  // A guard page faults on its first touch and a no-access page on every one: neither counts.
  const DWORD protect = info.Protect;
  if (region.committed && (protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0) {
    region.readable = (protect & readable_protections) != 0;
    region.writable = (protect & writable_protections) != 0;
    region.executable = (protect & executable_protections) != 0;
  }
  return region;
}

}  // namespace

std::optional<MemoryRegion> query_memory_region(std::uint64_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) == 0) {
    return std::nullopt;
  }
  return region_from(info);
}

struct RegionWalk::State {
  std::uint64_t address;
  bool finished = false;
};

RegionWalk::RegionWalk(std::uint64_t from) : state_(std::make_unique<State>(State{from})) {}
RegionWalk::~RegionWalk() = default;
RegionWalk::RegionWalk(RegionWalk&&) noexcept = default;
RegionWalk& RegionWalk::operator=(RegionWalk&&) noexcept = default;

std::optional<MemoryRegion> RegionWalk::next() {
  if (state_->finished) return std::nullopt;
  const std::optional<MemoryRegion> region = query_memory_region(state_->address);
  if (!region.has_value()) {
    state_->finished = true;
    return std::nullopt;
  }
  const std::uint64_t next = region->base + region->size;
  // A region that does not move the walk forward ends it after this answer.
  if (next <= state_->address) state_->finished = true;
  state_->address = next;
  return region;
}

PathStyle native_path_style() { return PathStyle::windows; }

std::optional<std::string> own_module_path() {
  HMODULE module = nullptr;
  // Any address inside this library will do; the function's own is the one at hand. The
  // reference count stays unchanged, so nothing has to be released.
  const auto inside = reinterpret_cast<LPCWSTR>(&own_module_path);
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          inside, &module)) {
    return std::nullopt;
  }
  wchar_t buffer[module_path_units] = {};
  const DWORD units = GetModuleFileNameW(module, buffer, module_path_units);
  if (units == 0 || units >= module_path_units) return std::nullopt;
  return utf8_from_utf16(std::u16string(buffer, buffer + units));
}

bool keep_own_module_loaded() {
  HMODULE module = nullptr;
  // A pinned module stays until the process ends, whatever FreeLibrary is called on it later.
  const auto inside = reinterpret_cast<LPCWSTR>(&keep_own_module_loaded);
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            inside, &module) != FALSE;
}

namespace {

std::int64_t ticks_of(FILETIME time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

std::uint64_t bytes_of(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

// The stamp of a symbolic link's target: opening without access rights reads only the
// attributes; without FILE_FLAG_OPEN_REPARSE_POINT the link is followed to its target, and
// FILE_FLAG_BACKUP_SEMANTICS lets directories answer too.
std::optional<FileStamp> stamp_through_handle(const std::wstring& path) {
  const FileHandle file(CreateFileW(path.c_str(), 0, share_everything, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
  return FileStamp{ticks_of(information.ftLastWriteTime),
                   bytes_of(information.nFileSizeHigh, information.nFileSizeLow)};
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::string& path) {
  // One call that opens nothing; only a symbolic link (a reparse point) needs its target's.
  const std::wstring wide = wide_path(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return stamp_through_handle(wide);
  }
  return FileStamp{ticks_of(data.ftLastWriteTime), bytes_of(data.nFileSizeHigh, data.nFileSizeLow)};
}

bool is_directory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::string> read_file(const std::string& path, std::uint64_t max_bytes) {
  const FileHandle file(CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_everything,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  std::string content;
  char chunk[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr)) return std::nullopt;
    if (read == 0) return content;
    content.append(chunk, read);
    if (content.size() > max_bytes) return std::nullopt;
  }
}

}  // namespace ravelhatch::platform
