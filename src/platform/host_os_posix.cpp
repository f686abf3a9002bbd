/*
 * Loads libraries through dlopen and dlsym and finds the program's directory through
 * /proc/self/exe, which ties that part to Linux.
 */
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/host_os.hpp"

namespace ravelhatch::platform {

LoadedLibrary load_library(const std::string& utf8_path) {
  // RTLD_NOW resolves undefined functions here, so a missing one fails the load and not a later
  // call.
  void* handle = dlopen(utf8_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return {nullptr, dlerror()};
  return {handle, {}};
}

void unload_library(void* handle) { dlclose(handle); }

void* find_export(void* handle, const char* name) { return dlsym(handle, name); }

void* find_export_by_ordinal(void*, std::uint16_t) { return nullptr; }

bool exports_have_ordinals() { return false; }

std::string executable_directory() {
  char path[PATH_MAX];
  // readlink adds no terminating null, hence the explicit length; "/opt/sim/host" gives
  // "/opt/sim".
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string full(path, static_cast<std::size_t>(length));
  return full.substr(0, full.find_last_of('/'));
}

std::string join_path(const std::string& directory, const std::string& name) {
  return directory + '/' + name;
}

const char* library_suffix() { return ".so"; }

}  // namespace ravelhatch::platform
