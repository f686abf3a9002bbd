#pragma once

// What a host program needs from the operating system and the plug-in never does: loading a
// library and finding its exports, laying out memory the way a loaded game image looks, its
// command line and Ctrl+C. Used by the stand-in host of the tests, the simulator and the checker;
// nothing of it is linked into the plug-in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vocab/result.hpp"

namespace ravelhatch::standin {

// A loaded library's handle, or the reason loading failed: in words, without the library's path.
using LoadedLibrary = vocab::Result<void*>;

// Loads the library at `utf8_path` (LoadLibraryW, dlopen).
[[nodiscard]] LoadedLibrary load_library(const std::string& utf8_path);
void unload_library(void* handle);
// Whether the library at `utf8_path` is loaded in the process now, found by its path without
// loading it or changing its reference count.
[[nodiscard]] bool library_is_loaded(const std::string& utf8_path);

// The address of an export by name, or null.
[[nodiscard]] void* find_export(void* handle, const char* name);
// The address of an export by ordinal, or null; only Windows libraries have ordinals.
[[nodiscard]] void* find_export_by_ordinal(void* handle, std::uint16_t ordinal);
[[nodiscard]] bool exports_have_ordinals();

// The directory of the running program, as UTF-8, without a trailing separator.
[[nodiscard]] std::string executable_directory();

// The file-name suffix of a loadable library: ".dll" or ".so".
[[nodiscard]] const char* library_suffix();

// What a page of memory may be used for. A guarded page is read and written, but its first touch
// faults once and disarms the guard, as a thread's stack grows through its guard page: Windows
// alone has such pages (PAGE_GUARD).
enum class PageAccess { none, read, read_write, read_execute, guarded };

// The size of a page of memory: 4096.
[[nodiscard]] std::size_t memory_page_size();

// Reserves `size` bytes of address space with nothing committed; null on failure. Windows:
// VirtualAlloc with MEM_RESERVE. Linux: a mapping without any access of a memory file of its own,
// so that the region list shows the whole reservation as one allocation that starts at its first
// byte, apart from every other mapping. With `at`, exactly there or not at all.
[[nodiscard]] void* reserve_memory(std::size_t size, void* at = nullptr);
// Commits whole pages of a reservation with the given access; their contents start as zeros.
[[nodiscard]] bool commit_memory(void* address, std::size_t size, PageAccess access);
// Changes the access of committed pages (executable code, pages that cannot be read). False
// where the system has no pages of that access (guarded pages natively).
[[nodiscard]] bool protect_memory(void* address, std::size_t size, PageAccess access);
// Whether the page at `address` still has its guard (VirtualQuery's PAGE_GUARD); none where the
// system has no guarded pages.
[[nodiscard]] std::optional<bool> page_guard_armed(const void* address);
// Gives a reservation back, with everything committed in it.
void release_memory(void* base, std::size_t size);
// Whether the system's own copy of the own process's memory (ReadProcessMemory, process_vm_readv)
// copies the `count` bytes at `address` in full, asked of the system call itself rather than of
// the plug-in's guarded read, so that the tests of that read learn what the system does without
// asking the code they test. Never touches `address`.
[[nodiscard]] bool system_copies(const void* address, std::size_t count);

// What a library may leave behind in its host after it is unloaded, for the tests of reloading.
// The lowest thread-local storage slot that is free now (TlsAlloc, then TlsFree at once): it
// rises when a library loses a slot; none natively, where there are no such slots.
[[nodiscard]] std::optional<std::uint32_t> lowest_free_tls_slot();
// Raises an exception that only a vectored handler of this call takes, so that every vectored
// handler installed before it runs first: one left behind by an unloaded library faults. True
// when the call's own handler took it; none natively, where there are no vectored handlers.
[[nodiscard]] std::optional<bool> raise_through_vectored_handlers();
// The memory the process has committed for itself (Windows: PrivateUsage), in bytes.
[[nodiscard]] std::uint64_t private_memory_bytes();

// Makes a FIFO (a named pipe) at `path`; false where the system has none or it fails (Windows).
bool make_fifo(const std::string& path);

// Opens the file at `utf8_path` without sharing it, as an editor, a backup tool or a virus
// scanner may hold it: until let_go_of_file, no other opening of it succeeds, though its
// attributes can still be read (Windows: CreateFileW with no share mode). Null where the system
// has no such lock (a POSIX lock binds only those who ask for it) or the file cannot be opened.
[[nodiscard]] void* hold_file_unshared(const std::string& utf8_path);
void let_go_of_file(void* held);

// What the program runs on, for the figures a program reports: "Wine 10.0" (the version Wine
// gives), "Windows" or "Linux, natively". Tests ask the system what it does instead (how a
// guarded read of a no-access page ends), which differs between Wines.
[[nodiscard]] std::string system_name();

// The program's arguments after its name, as UTF-8 (Windows: from the wide command line, so that
// names outside the ANSI code page survive; natively: argv as given).
[[nodiscard]] std::vector<std::string> program_arguments(int argc, char** argv);

// The width in columns of the terminal (console) that the standard output goes to; none when it
// goes to a pipe or a file.
[[nodiscard]] std::optional<std::size_t> output_terminal_columns();

// Writes UTF-8 text to the standard output, all of it; false when it could not. A Windows
// console is given the text as UTF-16, which it shows whatever its code page, so that a path
// with letters outside ASCII reads right; a pipe or a file gets the UTF-8 bytes.
bool write_standard_output(std::string_view utf8);

// From now on, Ctrl+C (and a request to end the program: SIGTERM, closing its console) sets a
// flag instead of ending the program at once, so that it can shut down in order; and a write to
// a closed pipe fails instead of ending it (natively: SIGPIPE is ignored).
void catch_interrupts();
[[nodiscard]] bool interrupt_requested();

}  // namespace ravelhatch::standin
