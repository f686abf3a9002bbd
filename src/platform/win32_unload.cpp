// What the static runtime leaves behind when the plug-in is unloaded, given back.
//
// The runtime's thread library (winpthreads, linked in statically) takes a thread-local storage
// slot the first time a thread of the plug-in asks for its thread data, which the emulated
// thread-local storage (thread_local, and the exception support's per-thread state) does, and
// never frees it: every load of the plug-in lost a slot, and after about 1,080 loads the host
// had none left and ended. The link routes the runtime's TlsAlloc through this file
// (--wrap=__imp_TlsAlloc), and unloading gives back every slot it took. The vectored handler
// that the same library installs is removed by the library itself when it is unloaded.
//
// Linked into the Windows plug-in only.

#include <windows.h>

#include <array>
#include <atomic>

extern "C" {
// The import of TlsAlloc itself, and the one that the runtime's references resolve to.
extern decltype(&TlsAlloc) __real___imp_TlsAlloc;
DWORD WINAPI ravelhatch_tls_alloc_recorded();
decltype(&TlsAlloc) __wrap___imp_TlsAlloc = &ravelhatch_tls_alloc_recorded;
}

namespace {

// The runtime takes one slot; room for a few more in case a later runtime takes them. Each
// holds a slot plus one, so that the zero of static storage means empty.
std::array<std::atomic<DWORD>, 8> slots_taken{};

}  // namespace

extern "C" DWORD WINAPI ravelhatch_tls_alloc_recorded() {
  const DWORD slot = __real___imp_TlsAlloc();
  if (slot == TLS_OUT_OF_INDEXES) return slot;
  for (std::atomic<DWORD>& taken : slots_taken) {
    DWORD empty = 0;
    if (taken.compare_exchange_strong(empty, slot + 1)) break;
  }
  return slot;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // Only when the plug-in is unloaded (FreeLibrary passes no `reserved`): at the end of the
  // process nothing needs giving back.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    for (std::atomic<DWORD>& taken : slots_taken) {
      const DWORD slot_plus_one = taken.exchange(0);
      if (slot_plus_one != 0) TlsFree(slot_plus_one - 1);
    }
  }
  return TRUE;
}
