#pragma once

// What a host program needs from the operating system and the plug-in never does: loading a
// library and finding its exports. Used by the stand-in host of the tests and the simulator;
// nothing of it is linked into the plug-in.

#include <cstdint>
#include <string>

namespace ravelhatch::platform {

// A loaded library; empty when loading failed, with the reason in `error`.
struct LoadedLibrary {
  void* handle = nullptr;
  std::string error;
};

// Loads the library at `utf8_path` (LoadLibraryW, dlopen).
LoadedLibrary load_library(const std::string& utf8_path);
void unload_library(void* handle);

// The address of an export by name, or null.
void* find_export(void* handle, const char* name);
// The address of an export by ordinal, or null; only Windows libraries have ordinals.
void* find_export_by_ordinal(void* handle, std::uint16_t ordinal);
bool exports_have_ordinals();

// The directory of the running program, as UTF-8, without a trailing separator.
std::string executable_directory();

// `directory` and `name` joined with the platform's separator.
std::string join_path(const std::string& directory, const std::string& name);

// The file-name suffix of a loadable library: ".dll" or ".so".
const char* library_suffix();

}  // namespace ravelhatch::platform
