#pragma once

// What the system's copy of the own process's memory does with memory that cannot be read, asked
// of the system call itself rather than of the system's name, so that each test that needs such
// memory runs wherever it can be made. Natively, on Windows and under Wine 10 the copy fails on
// a page with no access, on a reserved page and on released memory; Wine 8's ReadProcessMemory
// asks the wineserver instead, which copies a no-access page and gives zeros for reserved and
// released memory. The probes call the system directly, not the guarded read: a guarded read
// that wrongly succeeds then fails the tests that need such memory instead of skipping them.

#include <cstdint>

#include "game/test_pages.hpp"
#include "standin/host_os.hpp"

namespace ravelhatch::testing {

// Whether the system's copy fails on each kind of memory, probed once per test program.
struct UnreadableMemory {
  bool no_access_page = false;   // committed, then given no access
  bool reserved_page = false;    // reserved and never committed
  bool released_memory = false;  // given back
};

[[nodiscard]] inline const UnreadableMemory& unreadable_memory() {
  static const UnreadableMemory probed = [] {
    UnreadableMemory found;
    game::fakes::TestPages pages(2);
    pages.commit(0, standin::PageAccess::none);
    const auto fails = [](std::uint64_t address) {
      return !standin::system_copies(reinterpret_cast<const void*>(address), 1);
    };
    found.no_access_page = fails(pages.address(0));
    found.reserved_page = fails(pages.address(1));
    const std::uint64_t gone = pages.address(0);
    pages.release();
    found.released_memory = fails(gone);
    return found;
  }();
  return probed;
}

// Whether a no-access page can be made here: the system's copy of one fails.
[[nodiscard]] inline bool no_access_pages_fail() { return unreadable_memory().no_access_page; }
// Whether the system's copy of reserved and released memory fails here.
[[nodiscard]] inline bool unmapped_memory_fails() {
  return unreadable_memory().reserved_page && unreadable_memory().released_memory;
}

// What the system's copy of the own process's memory does with a guard page, probed once per
// test program: whether one can be made here (Windows has them, and so has Wine; natively there
// are none), and whether the system's copy disarms it. Windows and Wine 10 copy in the process as
// a touch does, so the copy fails and clears the guard; Wine 8 asks the wineserver, which copies
// the page and leaves the guard.
struct GuardPageBehaviour {
  bool made = false;
  bool disarmed_by_system_copy = false;
};

[[nodiscard]] inline const GuardPageBehaviour& guard_page_behaviour() {
  static const GuardPageBehaviour probed = [] {
    GuardPageBehaviour found;
    game::fakes::TestPages pages(1);
    pages.commit(0);
    if (!standin::protect_memory(pages.bytes(0), game::fakes::page, standin::PageAccess::guarded) ||
        standin::page_guard_armed(pages.bytes(0)) != true) {
      return found;
    }
    found.made = true;
    (void)standin::system_copies(pages.bytes(0) + 8, 8);
    found.disarmed_by_system_copy = standin::page_guard_armed(pages.bytes(0)) != true;
    return found;
  }();
  return probed;
}

inline const char* const no_guard_pages =
    "no guard page can be made on this system (only Windows has them, and Wine)";

inline const char* const no_access_pages_read =
    "the system's copy of a PAGE_NOACCESS page succeeds on this system (Wine 8 copies it through "
    "the wineserver), so no page that cannot be read can be made here";
inline const char* const unmapped_memory_reads =
    "the system's copy of reserved or released memory succeeds on this system (Wine 8 gives zeros "
    "for it), so no hole that cannot be read can be made here";

}  // namespace ravelhatch::testing
