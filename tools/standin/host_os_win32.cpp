/*
 * Gives the host programs their Windows side on the Win32 API. Paths arrive as UTF-8 and pass
 * through widen to the wide system calls, and text from the system comes back through narrow.
 * Memory goes through the VirtualAlloc family in order: reserved, committed page by page with an
 * access, perhaps protected anew, then released as a whole. Failures end as null, false, none,
 * zero or a reason in words. The console handler and interrupt_requested share one atomic flag,
 * which stays unset until catch_interrupts has installed the handler.
 */
#include <windows.h>
// shellapi.h and psapi.h need the types of windows.h.
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/path_rules.hpp"
#include "platform/unicode.hpp"
#include "standin/host_os.hpp"

namespace ravelhatch::standin {
namespace {

// The host programs' paths and arguments are UTF-8 inside, as the plug-in's are.
std::wstring widen(const std::string& utf8) {
  const std::u16string utf16 = platform::utf16_from_utf8(utf8);
  // wchar_t is 16 bits wide on Windows, so the UTF-16 units carry over one for one.
  return std::wstring(utf16.begin(), utf16.end());
}

std::string narrow(const wchar_t* wide, std::size_t units) {
  return platform::utf8_from_utf16(std::u16string(wide, wide + units));
}

// Why LoadLibraryW failed, in words, for the errors that a player or packager meets.
std::string load_failure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "the file does not exist";
    case ERROR_ACCESS_DENIED:
      return "access to the file is denied";
    case ERROR_MOD_NOT_FOUND:
      return "a DLL that it needs is missing";
    case ERROR_PROC_NOT_FOUND:
      return "a function that it imports is missing from a DLL it needs";
    case ERROR_BAD_EXE_FORMAT:
      return "it is not a 64-bit Windows DLL";
    case ERROR_DLL_INIT_FAILED:
      return "its start-up code failed";
    default:
      return "Windows error " + std::to_string(error);
  }
}

}  // namespace

bool make_fifo(const std::string&) { return false; }

void* hold_file_unshared(const std::string& utf8_path) {
  HANDLE file = CreateFileW(widen(utf8_path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null; turning it into null
  // lets let_go_of_file tell that there is nothing to close.
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void let_go_of_file(void* held) {
  if (held != nullptr) CloseHandle(held);
}

std::optional<std::uint32_t> lowest_free_tls_slot() {
  const DWORD slot = TlsAlloc();
  if (slot == TLS_OUT_OF_INDEXES) return std::nullopt;
  // Freed at once, so that the probe takes no slot itself; the number is a reading, not a
  // reservation.
  TlsFree(slot);
  return slot;
}

namespace {

constexpr DWORD probe_exception_code = 0xE0AB5E01;

// Takes the probe's exception and passes on any other. The code is compared first because the
// exception's first argument is the address of the caller's flag only for the probe's own;
// continuing then resumes the program after RaiseException.
LONG CALLBACK take_probe_exception(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != probe_exception_code) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  static_cast<std::atomic<bool>*>(
      reinterpret_cast<void*>(exception->ExceptionRecord->ExceptionInformation[0]))
      ->store(true);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

std::optional<bool> raise_through_vectored_handlers() {
  std::atomic<bool> taken{false};
  // Last in the list: every handler installed before runs first.
  void* handler = AddVectoredExceptionHandler(0, &take_probe_exception);
  if (handler == nullptr) return false;
  const ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(&taken);
  // Flags of 0 make the exception continuable, which the handler's answer needs. The handlers run
  // on this thread before the call returns, so the address of the local flag stays valid.
  RaiseException(probe_exception_code, 0, 1, &argument);
  RemoveVectoredExceptionHandler(handler);
  return taken.load();
}

std::uint64_t private_memory_bytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  // The size tells the system that this is the extended structure, the one with PrivateUsage,
  // although it is passed as the shorter type.
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(),
                               reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters)) {
    return 0;
  }
  return counters.PrivateUsage;
}

LoadedLibrary load_library(const std::string& utf8_path) {
  HMODULE module = LoadLibraryW(widen(utf8_path).c_str());
  if (module == nullptr) {
    // Read before anything else, since later calls, even those made while building the message,
    // may replace the thread's last error. A file of the wrong format gives "it is not a 64-bit
    // Windows DLL (LoadLibraryW error 193)".
    const DWORD error = GetLastError();
    return vocab::Unexpected(load_failure(error) + " (LoadLibraryW error " + std::to_string(error) +
                             ")");
  }
  return reinterpret_cast<void*>(module);
}

void unload_library(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }

bool library_is_loaded(const std::string& utf8_path) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, widen(utf8_path).c_str(),
                            &module) != FALSE;
}

void* find_export(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}

void* find_export_by_ordinal(void* handle, std::uint16_t ordinal) {
  // An ordinal is passed in place of a name, as the low word of the pointer.
  const auto as_name = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal));
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), as_name));
}

bool exports_have_ordinals() { return true; }

std::string executable_directory() {
  // Room for the longest path Windows can form, so that the name is not cut short.
  wchar_t path[32768];
  const DWORD units = GetModuleFileNameW(nullptr, path, 32768);
  return platform::parent_path(narrow(path, units), platform::PathStyle::windows).value_or(".");
}

const char* library_suffix() { return ".dll"; }

namespace {

DWORD protection_of(PageAccess access) {
  switch (access) {
    case PageAccess::none:
      return PAGE_NOACCESS;
    case PageAccess::read:
      return PAGE_READONLY;
    case PageAccess::read_write:
      return PAGE_READWRITE;
    case PageAccess::read_execute:
      return PAGE_EXECUTE_READ;
    case PageAccess::guarded:
      // PAGE_GUARD is a modifier and needs an access beside it; once the first touch has disarmed
      // it, the page stays readable and writable.
      return PAGE_READWRITE | PAGE_GUARD;
  }
  return PAGE_NOACCESS;
}

}  // namespace

std::size_t memory_page_size() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void* reserve_memory(std::size_t size, void* at) {
  // Nothing here can be touched until commit_memory gives pages their real access.
  return VirtualAlloc(at, size, MEM_RESERVE, PAGE_NOACCESS);
}

bool commit_memory(void* address, std::size_t size, PageAccess access) {
  return VirtualAlloc(address, size, MEM_COMMIT, protection_of(access)) != nullptr;
}

bool protect_memory(void* address, std::size_t size, PageAccess access) {
  // Never read, but VirtualProtect fails without a place to store the old access.
  DWORD before = 0;
  if (VirtualProtect(address, size, protection_of(access), &before) == FALSE) return false;
  // The bytes were written as data; the flush keeps the processor from running stale instructions
  // at these addresses.
  if (access == PageAccess::read_execute) FlushInstructionCache(GetCurrentProcess(), address, size);
  return true;
}

// MEM_RELEASE demands a size of 0 and the address that the reservation returned, and gives back
// the whole of it.
void release_memory(void* base, std::size_t) { VirtualFree(base, 0, MEM_RELEASE); }

bool system_copies(const void* address, std::size_t count) {
  std::vector<unsigned char> bytes(count);
  SIZE_T done = 0;
  return ReadProcessMemory(GetCurrentProcess(), address, bytes.data(), count, &done) != FALSE &&
         done == count;
}

std::optional<bool> page_guard_armed(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(address, &info, sizeof info) == 0) return std::nullopt;
  // VirtualQuery does not touch the page, so asking leaves the guard armed. The state is checked
  // first because Protect has no meaning for pages that are not committed; those read as false.
  return info.State == MEM_COMMIT && (info.Protect & PAGE_GUARD) != 0;
}

std::string system_name() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return "Windows";
  using VersionFunction = const char* (*)();
  // Through void*, as a library's symbol is taken everywhere here (FARPROC has no arguments).
  const auto version = reinterpret_cast<VersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
  // Wine's ntdll exports this function and that of Windows does not, so its absence is the answer.
  if (version == nullptr) return "Windows";
  const char* text = version();
  return std::string("Wine ") + (text != nullptr ? text : "(no version)");
}

std::vector<std::string> program_arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i)
    arguments.push_back(narrow(wide[i], static_cast<std::size_t>(lstrlenW(wide[i]))));
  // One block holds both the pointers and the strings, so it is freed once, after narrow has
  // copied each argument.
  LocalFree(wide);
  return arguments;
}

namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI note_interrupt(DWORD event) {
  // TRUE ends the search for handlers, so Ctrl+C and Ctrl+Break do not reach the default one,
  // which would end the program; FALSE leaves the other events to it.
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      interrupted.store(true);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::size_t> output_terminal_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return std::nullopt;
  // The window's edges are both inclusive: Left 0 and Right 119 make 120 columns. The visible
  // window counts, not the wider buffer that may lie behind it.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return static_cast<std::size_t>(columns);
}

bool write_standard_output(std::string_view utf8) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds for consoles alone, which makes it the test for a pipe or a file.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size();
    return std::fflush(stdout) == 0 && written;
  }
  // Text still waiting in stdio's buffer has to reach the console before this text, which bypasses
  // that buffer.
  std::fflush(stdout);
  const std::u16string utf16 = platform::utf16_from_utf8(utf8);
  for (std::size_t done = 0; done < utf16.size();) {
    constexpr std::size_t most_units = 8192;
    // Long text goes out in pieces: 20000 units as 8192, 8192 and 3616 when each call writes its
    // piece in full.
    const auto units = static_cast<DWORD>(std::min(most_units, utf16.size() - done));
    DWORD written = 0;
    // A call that succeeds but writes nothing counts as failure, or the loop would never end; a
    // partial write just moves `done` on by what was taken.
    if (!WriteConsoleW(handle, utf16.data() + done, units, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

void catch_interrupts() { SetConsoleCtrlHandler(&note_interrupt, TRUE); }

bool interrupt_requested() { return interrupted.load(); }

}  // namespace ravelhatch::standin
