#pragma once

// Real files for tests: a fresh folder under the system's temporary directory, removed with
// everything in it when the test is done, and conversions between std::filesystem paths and
// the UTF-8 strings that the plug-in uses for paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace ravelhatch::testing {

// The path as UTF-8, in the form the operating system gives it.
std::string utf8_of(const std::filesystem::path& path);
// A path from UTF-8 text.
std::filesystem::path path_of_utf8(std::string_view utf8);

// Writes `bytes` to `path` exactly as given, replacing what was there.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, as the operating system resolves it (no symbolic links, absolute).
  const std::filesystem::path& path() const { return path_; }
  // A subfolder, created with every folder on the way; `relative` is UTF-8 with `/` between
  // its parts.
  std::filesystem::path make_folder(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ravelhatch::testing
