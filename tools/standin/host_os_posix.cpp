/*
 * Gives the host programs their Linux side: libraries through dlopen, facts about the process from
 * /proc, and memory laid out as a loaded image would be. A reservation is one shared mapping of a
 * memory file without access; committing or protecting pages later changes their rights, and
 * release unmaps the range. Calls for things that Linux lacks answer none, null or false.
 * catch_interrupts has to run before interrupt_requested can report anything, since the two meet
 * in one flag that the signal handler sets.
 */
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/path_rules.hpp"
#include "standin/host_os.hpp"

namespace ravelhatch::standin {

LoadedLibrary load_library(const std::string& utf8_path) {
  // RTLD_NOW binds every function at load, so a missing one is reported here and not at its first
  // call; RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded later.
  void* handle = dlopen(utf8_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror starts with the path; the caller names the library in its own words.
    std::string error = dlerror();  // NOLINT(concurrency-mt-unsafe): glibc keeps it per thread
    // rfind from position 0 matches at the very start or not at all: for x.so, "x.so: cannot open"
    // becomes "cannot open", while a message about another library stays whole.
    if (const std::string prefix = utf8_path + ": "; error.rfind(prefix, 0) == 0) {
      error.erase(0, prefix.size());
    }
    return vocab::Unexpected(std::move(error));
  }
  return handle;
}

void unload_library(void* handle) { dlclose(handle); }

bool library_is_loaded(const std::string& utf8_path) {
  // RTLD_NOLOAD loads nothing; the reference it takes on a loaded library is given back.
  void* handle = dlopen(utf8_path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

void* find_export(void* handle, const char* name) { return dlsym(handle, name); }

void* find_export_by_ordinal(void*, std::uint16_t) { return nullptr; }

bool exports_have_ordinals() { return false; }

std::string executable_directory() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the length it returns marks the end of the text.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  return platform::parent_path(std::string_view(path, static_cast<std::size_t>(length)),
                               platform::PathStyle::posix)
      .value_or(".");
}

const char* library_suffix() { return ".so"; }

namespace {

int protection_of(PageAccess access) {
  switch (access) {
    case PageAccess::none:
      return PROT_NONE;
    case PageAccess::read:
      return PROT_READ;
    case PageAccess::read_write:
      return PROT_READ | PROT_WRITE;
    case PageAccess::read_execute:
      return PROT_READ | PROT_EXEC;
    case PageAccess::guarded:
      break;
  }
  return PROT_NONE;
}

}  // namespace

std::size_t memory_page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void* reserve_memory(std::size_t size, void* at) {
  const int file = memfd_create("stand-in-reservation", MFD_CLOEXEC);
  if (file < 0) return nullptr;
  void* base = MAP_FAILED;
  // The file must be as long as the mapping, since touching a page past its end raises SIGBUS; its
  // unwritten parts read as zeros, which gives fresh pages their contents.
  if (ftruncate(file, static_cast<off_t>(size)) == 0) {
    const int placement = at == nullptr ? 0 : MAP_FIXED_NOREPLACE;
    base = mmap(at, size, PROT_NONE, MAP_SHARED | placement, file, 0);
  }
  // The mapping keeps the memory file alive.
  close(file);
  if (base == MAP_FAILED) return nullptr;
  // A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a mere hint and may map
  // elsewhere; that counts as failure.
  if (at != nullptr && base != at) {
    munmap(base, size);
    return nullptr;
  }
  return base;
}

bool commit_memory(void* address, std::size_t size, PageAccess access) {
  // The memory file already backs the whole reservation, so the access rights are what is left to
  // set.
  return protect_memory(address, size, access);
}

bool protect_memory(void* address, std::size_t size, PageAccess access) {
  // No page here faults once and then lets itself be touched.
  if (access == PageAccess::guarded) return false;
  return mprotect(address, size, protection_of(access)) == 0;
}

std::optional<bool> page_guard_armed(const void*) { return std::nullopt; }

void release_memory(void* base, std::size_t size) { munmap(base, size); }

bool system_copies(const void* address, std::size_t count) {
  std::vector<unsigned char> bytes(count);
  iovec local{bytes.data(), count};
  iovec remote{const_cast<void*>(address), count};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(count);
}

std::string system_name() { return "Linux, natively"; }

std::optional<std::uint32_t> lowest_free_tls_slot() { return std::nullopt; }

std::optional<bool> raise_through_vectored_handlers() { return std::nullopt; }

std::uint64_t private_memory_bytes() {
  // The second field of /proc/self/statm: resident pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool make_fifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

void* hold_file_unshared(const std::string&) { return nullptr; }
void let_go_of_file(void*) {}

std::vector<std::string> program_arguments(int argc, char** argv) {
  // With argc 0 both ends are argv and the list is empty; argv + 1 would put the start past the
  // end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void note_interrupt(int) { interrupted.store(true); }

}  // namespace

std::optional<std::size_t> output_terminal_columns() {
  winsize size{};
  if (isatty(STDOUT_FILENO) == 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    return std::nullopt;
  }
  if (size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

bool write_standard_output(std::string_view utf8) {
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size();
  // The flush stands first so that it runs even after a short write; buffered text may fail only
  // here.
  return std::fflush(stdout) == 0 && written;
}

void catch_interrupts() {
  struct sigaction action {};
  // sa_flags stays zero: without SA_RESTART, a blocking call that a signal breaks into can return
  // early and let the program look at the flag.
  action.sa_handler = &note_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A write to a closed pipe fails with EPIPE instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
}

bool interrupt_requested() { return interrupted.load(); }

}  // namespace ravelhatch::standin
