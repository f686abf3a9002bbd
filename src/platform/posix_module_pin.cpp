// Keeping the own shared library loaded, on POSIX.

#include <dlfcn.h>

#include "platform/platform.hpp"

namespace ravelhatch::platform {

bool keep_own_module_loaded() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&keep_own_module_loaded), &info) == 0 ||
      info.dli_fname == nullptr) {
    return false;
  }
  // RTLD_NOLOAD finds the library already loaded and loads nothing; RTLD_NODELETE marks it to
  // stay until the process ends. The reference the call took is given back; the mark stays.
  void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace ravelhatch::platform
